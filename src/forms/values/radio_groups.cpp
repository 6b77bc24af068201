// Radio buttons in groups: checking one unchecks the others of its form that have its name, in any case. Radios
// without a name are one group of the empty name.

#include "forms/values/radio_groups.h"

#include <algorithm>

#include "document/document_context.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/tree/element_range.h"
#include "forms/document_forms.h"
#include "forms/form_elements.h"
#include "forms/values/form_value_radio_check.h"
#include "foundation/strings/ascii.h"

namespace torvi {
namespace {

FormValueRadioCheck* RadioValueOf(const HtmlElement& radio) {
  return ElementIsInput(radio, {InputType::Radio}) ? dynamic_cast<FormValueRadioCheck*>(radio.GetFormValue()) : nullptr;
}

bool IsCheckedRadio(const HtmlElement& radio) {
  const FormValueRadioCheck* value = RadioValueOf(radio);
  return value && value->IsChecked(radio);
}

bool IsInDocumentTree(const HtmlElement& element) { return element.GetTop()->IsRoot(); }

/// Gives a member the group's state and restyles it when that changes.
void SetMemberHasChecked(DocumentParts* document, HtmlElement& member, bool has_checked) {
  FormValueRadioCheck* value = RadioValueOf(member);
  if (!value || value->GroupHasChecked() == has_checked) return;
  value->SetGroupHasChecked(has_checked);
  FormValueRestyle(document, member);
}

/// The group that the radio belongs in, joining it on the way; null for a radio outside the document's tree.
RadioGroup* JoinGroup(DocumentParts& document, HtmlElement& radio) {
  RadioGroupTables& tables = GetRadioGroups(document);
  if (RadioGroup* group = tables.GroupOf(radio)) return group;
  const HtmlElement* form = FindFormOfElement(&document, radio);
  if (!form && !IsInDocumentTree(radio)) return nullptr;
  RadioGroup& group = tables.GetGroup(form, radio.GetNameAttr());
  tables.Add(group, radio);
  return &group;
}

}  // namespace

DocumentFormMarks::DocumentFormMarks() = default;
DocumentFormMarks::~DocumentFormMarks() = default;
DocumentFormMarks& DocumentFormMarks::operator=(DocumentFormMarks&&) = default;

RadioGroupTables& GetRadioGroups(DocumentParts& document) {
  std::unique_ptr<RadioGroupTables>& tables = DocumentContext(&document).forms->GetMarks().radio_groups;
  if (!tables) tables = std::make_unique<RadioGroupTables>();
  return *tables;
}

// The tables.

RadioGroup* RadioGroupTables::GroupOf(const HtmlElement& radio) const {
  const auto found = group_of_.find(&radio);
  return found == group_of_.end() ? nullptr : found->second;
}

RadioGroup& RadioGroupTables::GetGroup(const HtmlElement* form, WideView name) {
  std::unique_ptr<RadioGroup>& group = forms_[form][ToLowerAscii(name)];
  if (!group) group = std::make_unique<RadioGroup>(RadioGroup{.form = form});
  return *group;
}

void RadioGroupTables::Add(RadioGroup& group, HtmlElement& radio) {
  if (RadioGroup* old = GroupOf(radio); old == &group) return;
  Remove(radio);
  group.members.push_back(&radio);
  group_of_[&radio] = &group;
}

RadioGroup* RadioGroupTables::Remove(const HtmlElement& radio) {
  RadioGroup* group = GroupOf(radio);
  if (!group) return nullptr;
  std::erase(group->members, &radio);
  group_of_.erase(&radio);
  return group;
}

void RadioGroupTables::RemoveForm(const HtmlElement& form) {
  const auto found = forms_.find(&form);
  if (found == forms_.end()) return;
  for (const auto& [name, group] : found->second)
    for (const HtmlElement* member : group->members) group_of_.erase(member);
  forms_.erase(found);
}

// What the rest of the forms code does with groups.

void RadioUncheckOthersInGroup(DocumentParts& document, HtmlElement& radio) {
  RadioGroup* group = JoinGroup(document, radio);
  if (!group) return;
  group->has_checked = true;
  // A change handler may take members away meanwhile.
  const std::vector<HtmlElement*> members = group->members;
  for (HtmlElement* member : members) {
    if (member == &radio) continue;
    SetMemberHasChecked(&document, *member, true);
    if (!IsCheckedRadio(*member)) continue;
    // With the document, so that the member that goes out also stops matching :checked.
    RadioValueOf(*member)->SetChecked(*member, false, &document);
    FormValueChanged(document, *member);
  }
}

bool RadioGroupHasOtherChecked(DocumentParts& document, const HtmlElement& radio) {
  const RadioGroup* group = GetRadioGroups(document).GroupOf(radio);
  return group && std::ranges::any_of(group->members, [&radio](const HtmlElement* member) {
           return member != &radio && IsCheckedRadio(*member);
         });
}

void RadioGroupSetHasChecked(DocumentParts* document, RadioGroup& group, bool has_checked) {
  group.has_checked = has_checked;
  for (HtmlElement* member : group.members) SetMemberHasChecked(document, *member, has_checked);
}

void RadioGroupRecomputeForForm(DocumentParts& document, const HtmlElement& form) {
  RadioGroupTables& tables = GetRadioGroups(document);
  std::vector<RadioGroup*> groups;
  for (const HtmlElement& element : Subtree(*DocumentContext(&document).logical_document->root()))
    if (RadioGroup* group = ElementIsInput(element, {InputType::Radio}) ? tables.GroupOf(element) : nullptr;
        group && group->form == &form)
      if (std::ranges::find(groups, group) == groups.end()) groups.push_back(group);
  for (RadioGroup* group : groups)
    RadioGroupSetHasChecked(&document, *group, std::ranges::any_of(group->members, [](const HtmlElement* member) {
      return IsCheckedRadio(*member);
    }));
}

// The registry's entries, called as elements come and go.

void RadioGroupRegistry::AddRadio(DocumentParts& document, HtmlElement& radio) {
  FormValueRadioCheck* value = RadioValueOf(radio);
  if (!value) return;
  RadioGroup* group = JoinGroup(document, radio);
  if (!group) return;
  if (value->IsChecked(radio)) {
    RadioUncheckOthersInGroup(document, radio);
    RadioGroupSetHasChecked(&document, *group, true);
  } else {
    SetMemberHasChecked(&document, radio, group->has_checked);
  }
}

void RadioGroupRegistry::RemoveRadio(DocumentParts& document, HtmlElement& radio) {
  RadioGroup* group = GetRadioGroups(document).Remove(radio);
  if (!group || !IsCheckedRadio(radio)) return;
  if (std::ranges::none_of(group->members, [](const HtmlElement* member) { return IsCheckedRadio(*member); }))
    RadioGroupSetHasChecked(&document, *group, false);
}

/// A form that gains an id can gain radios elsewhere in the document that name it, and lose some that named the id it
/// had. Every radio whose form is not the one of its group moves.
void RadioGroupRegistry::AddRadiosForForm(DocumentParts& document, HtmlElement& /*form*/) {
  LogicalDocument* tree = DocumentContext(&document).logical_document;
  if (!tree) return;
  RadioGroupTables& tables = GetRadioGroups(document);
  for (HtmlElement& element : Subtree(*tree->root())) {
    if (!RadioValueOf(element)) continue;
    const RadioGroup* group = tables.GroupOf(element);
    if (group && group->form == FindFormOfElement(&document, element)) continue;
    RemoveRadio(document, element);
    AddRadio(document, element);
  }
}

void RadioGroupRegistry::RemoveForm(DocumentParts& document, HtmlElement& form) {
  GetRadioGroups(document).RemoveForm(form);
}

bool RadioIsGroupTabStop(DocumentParts& document, const HtmlElement& radio) {
  if (IsCheckedRadio(radio) || !FindFormOfElement(&document, radio)) return true;
  const RadioGroup* group = GetRadioGroups(document).GroupOf(radio);
  const WideView name = radio.GetNameAttr();
  return !group || std::ranges::none_of(group->members, [&](const HtmlElement* member) {
    return member != &radio && member->GetNameAttr() == name && IsCheckedRadio(*member);
  });
}

}  // namespace torvi
