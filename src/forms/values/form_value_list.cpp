/*
 * Keeps a SELECT's selection as an internal attribute on its OPTION elements, and derives from it
 * the selected indexes, the submitted values and the items of the bound widget. Script changes and
 * resets write the options first and then call SyncWidget, which builds the wanted items afresh
 * and replaces the widget's only where they differ. A change made by the user takes the other way,
 * through CopySelectionFromWidget. The object itself holds little more than the scroll offset and
 * emptied_, which tells a drop-down that was deselected on purpose from one in which nothing has
 * been chosen yet.
 */
#include "forms/values/form_value_list.h"

#include <algorithm>
#include <optional>
#include <span>

#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/tree/element_range.h"
#include "forms/objects/form_object_select.h"
#include "widgets/lists/item_list_widget.h"

namespace torvi {
namespace {

using enum ElementType;

bool IsOptionDisabled(const HtmlElement& option) { return option.HasAttr(HtmlAttr::Disabled); }

/// What a drop-down without a selected option answers for and sends: its first option, disabled or not.
std::optional<size_t> ShownWithoutSelection(std::span<HtmlElement* const> options) {
  if (options.empty()) return std::nullopt;
  return 0;
}

/// What the widget of a drop-down without a selected option shows: its first option that can be chosen.
std::optional<size_t> FirstEnabledOption(std::span<HtmlElement* const> options) {
  const auto shown =
      std::ranges::find_if(options, [](const HtmlElement* option) { return !IsOptionDisabled(*option); });
  // When every option is disabled there is nothing to show, and the caller selects no row.
  if (shown == options.end()) return std::nullopt;
  return static_cast<size_t>(shown - options.begin());
}

/// The options of a disabled group cannot be chosen either.
bool IsItemDisabled(const HtmlElement& option) {
  const HtmlElement* group = option.FindAncestor(Optgroup);
  return IsOptionDisabled(option) || (group && group->HasAttr(HtmlAttr::Disabled));
}

/// An empty label counts as none.
WideString ItemTextOf(const HtmlElement& option) {
  const std::optional<WideView> label = option.FindTextAttr(HtmlAttr::Label);
  return label && !label->empty() ? WideString(*label) : option.GetNormalizedText();
}

/// A WML deck names its groups by their titles.
WideView GroupLabelOf(const HtmlElement& group) {
  // Unlike an option's label, a group's label counts even when it is empty; the title is looked at
  // only when the attribute is absent.
  if (const std::optional<WideView> label = group.FindTextAttr(HtmlAttr::Label)) return *label;
  const LogicalDocument* tree = group.GetRootDocument();
  return tree && tree->IsWml() ? group.GetTitle() : WideView();
}

/// The items that the options call for, with a label and an end for each OPTGROUP.
ListItemList BuildItems(const HtmlElement& select, bool multiple) {
  ListItemList items(multiple);
  std::vector<const HtmlElement*> open_groups;
  const auto close_groups_before = [&](const HtmlElement* node) {
    // The open groups form a stack with the innermost on top. Each group that does not contain the
    // next node is ended before that node is added, so an option following a group's end tag does
    // not land inside it. A null node ends all that are left.
    while (!open_groups.empty() && (!node || !open_groups.back()->IsAncestorOf(node))) {
      items.EndGroup();
      open_groups.pop_back();
    }
  };
  for (const HtmlElement& node : ActualSubtree(select)) {
    if (&node == &select || !node.IsAnyOf(Option, Optgroup)) continue;
    close_groups_before(&node);
    if (node.IsMatchingType(Optgroup)) {
      items.BeginGroup(GroupLabelOf(node));
      open_groups.push_back(&node);
      continue;
    }
    ListItem item;
    item.text.Set(ItemTextOf(node));
    item.enabled = !IsItemDisabled(node);
    item.selected = FormValueList::OptionSelectedness(node);
    items.InsertItem(std::move(item));
  }
  close_groups_before(nullptr);
  return items;
}

// Compares what SetItems would change, colours included. The selected flag counts for options
// only, not for the entries that begin or end a group.
bool SameItems(const ListItemList& a, const ListItemList& b) {
  return std::ranges::equal(a.AllItems(), b.AllItems(), [](const ListItem& x, const ListItem& y) {
    return x.kind == y.kind && x.text.GetText() == y.text.GetText() && x.enabled == y.enabled &&
           x.text_color == y.text_color && x.background_color == y.background_color &&
           (x.kind != ListItem::Kind::Option || x.selected == y.selected);
  });
}

void PaintOptions(ListItemList& items, const std::vector<FormObjectSelect::OptionColors>& colors) {
  for (size_t i = 0; i < colors.size(); ++i) {
    // An index for which the list has no item is skipped.
    if (ListItem* item = items.EditItem(static_cast<int>(i))) {
      item->text_color = colors[i].text;
      item->background_color = colors[i].background;
    }
  }
}

// Leaves out colours and selection, so that SyncWidget can tell items made anew from a mere change
// of colour or choice.
bool SameStructure(const ListItemList& a, const ListItemList& b) {
  return std::ranges::equal(a.AllItems(), b.AllItems(), [](const ListItem& x, const ListItem& y) {
    return x.kind == y.kind && x.text.GetText() == y.text.GetText() && x.enabled == y.enabled;
  });
}

}  // namespace

// The position in this vector is the option index that the other methods take and return. The
// vector is built anew at each call, so an index is valid only until options are added or removed.
std::vector<HtmlElement*> FormValueList::Options(const HtmlElement& select) {
  std::vector<HtmlElement*> options;
  for (HtmlElement& node : ActualSubtree(select))
    if (&node != &select && node.IsMatchingType(Option)) options.push_back(&node);
  return options;
}

bool FormValueList::IsDropDown(const HtmlElement& select) {
  return !select.IsMultipleSelect() && select.GetInputSize() < 2;
}

bool FormValueList::OptionSelectedness(const HtmlElement& option) {
  // Once set, the internal state wins over the selected attribute. Changing that attribute
  // afterwards has no effect until ApplySelection runs from the defaults.
  if (const HtmlAttrEntry* current = option.FindAttr(InternalAttr::OptionSelected)) return current->value.number() != 0;
  return option.HasAttr(HtmlAttr::Selected);
}

void FormValueList::SetOptionSelectedness(HtmlElement& option, bool selected) {
  // False is stored too instead of removing the attribute, because without it OptionSelectedness
  // would fall back to the selected attribute.
  option.SetAttr(InternalAttr::OptionSelected, AttrValue::Bool(selected));
}

WideString FormValueList::OptionValue(const HtmlElement& option) {
  // A value attribute that is present but empty gives an empty value; only an absent one falls
  // back to the text.
  if (const std::optional<WideView> value = option.FindTextAttr(HtmlAttr::Value)) return WideString(*value);
  return option.GetNormalizedText();
}

std::vector<int> FormValueList::GetSelectedIndexes(const HtmlElement& select) const {
  std::vector<int> indexes;
  const std::vector<HtmlElement*> options = Options(select);
  for (size_t i = 0; i < options.size(); ++i)
    if (OptionSelectedness(*options[i])) indexes.push_back(static_cast<int>(i));
  // The index added here belongs to an option that is not marked as selected. SyncWidget relies on
  // that to recognise the fallback.
  if (indexes.empty() && IsDropDown(select) && !emptied_)
    if (const std::optional<size_t> shown = ShownWithoutSelection(options)) indexes.push_back(static_cast<int>(*shown));
  return indexes;
}

Status FormValueList::SelectIndex(HtmlElement& select, int index, bool selected) {
  const std::vector<HtmlElement*> options = Options(select);
  if (index < 0 || static_cast<size_t>(index) >= options.size()) return STATUS_BAD_ARGUMENT;
  // Selecting in a single-choice select rewrites every option, which clears the previous choice.
  // Deselecting, or any change in a multiple select, touches only the given option.
  if (selected && !select.IsMultipleSelect()) {
    for (size_t i = 0; i < options.size(); ++i) SetOptionSelectedness(*options[i], static_cast<int>(i) == index);
  } else {
    SetOptionSelectedness(*options[index], selected);
  }
  // Must come before the sync, which reads the flag. If the only selected option of a drop-down
  // has just been turned off, it counts as not yet chosen, and GetSelectedIndexes answers 0 again.
  emptied_ = false;
  SyncIfBound(select);
  return STATUS_OK;
}

void FormValueList::DeselectAll(HtmlElement& select) {
  for (HtmlElement* option : Options(select)) SetOptionSelectedness(*option, false);
  // Set before the sync, so that SyncWidget clears the widget's row instead of showing the first
  // enabled option.
  emptied_ = true;
  SyncIfBound(select);
}

void FormValueList::ApplySelection(HtmlElement& select, bool from_default) {
  const bool drop_down = IsDropDown(select);
  HtmlElement* last_selected = nullptr;
  HtmlElement* first_enabled = nullptr;
  for (HtmlElement* option : Options(select)) {
    const bool selected = from_default ? option->HasAttr(HtmlAttr::Selected) : OptionSelectedness(*option);
    // Each option gets an explicit state here, even when it only repeats what its attribute says.
    SetOptionSelectedness(*option, selected);
    if (!first_enabled && !IsOptionDisabled(*option)) first_enabled = option;
    if (!selected) continue;
    // A drop-down keeps the last of several selected options.
    if (drop_down && last_selected) SetOptionSelectedness(*last_selected, false);
    // With options A and C selected in a drop-down, A is remembered first and then cleared when C
    // is reached, so C remains.
    last_selected = option;
  }
  // If all options are disabled, none gets selected here.
  if (!last_selected && drop_down && first_enabled) SetOptionSelectedness(*first_enabled, true);
  if (from_default) emptied_ = false;
  // Without a bound object the cast gives null and nothing is synced. SyncWidget returns true only
  // for items made anew, so a change of selection alone does not mark the select dirty.
  if (auto* object = dynamic_cast<FormObjectSelect*>(bound_object()); object && SyncWidget(select, *object, false))
    select.MarkDirty(DocumentContext(&object->GetDocument()).rendering);
}

std::vector<WideString> FormValueList::CollectValues(const HtmlElement& select, bool all) const {
  std::vector<WideString> values;
  const std::vector<HtmlElement*> options = Options(select);
  bool any_selected = false;
  for (const HtmlElement* option : options) {
    const bool selected = OptionSelectedness(*option);
    // Noted before the disabled check, so that an option that is selected but disabled still keeps
    // the fallback below from sending the first option in its place.
    any_selected |= selected;
    if (all || (selected && !IsOptionDisabled(*option))) values.push_back(OptionValue(*option));
  }
  // A drop-down without any choice sends its first option; a disabled choice sends nothing.
  if (!all && !any_selected && IsDropDown(select) && !emptied_)
    if (const std::optional<size_t> shown = ShownWithoutSelection(options))
      values.push_back(OptionValue(*options[*shown]));
  return values;
}

void FormValueList::CopySelectionFromWidget(HtmlElement& select, const FormObjectSelect& object) {
  const ListItemList& items = object.GetList().Items();
  const std::vector<HtmlElement*> options = Options(select);
  // Item i is taken to be option i, which holds as long as the items were built from the present
  // options. Nothing is synced back, since the widget is the source here.
  for (size_t i = 0; i < options.size(); ++i) SetOptionSelectedness(*options[i], items.IsSelected(static_cast<int>(i)));
  emptied_ = false;
}

bool FormValueList::SyncWidget(HtmlElement& select, FormObjectSelect& object, bool first_binding) {
  ItemListWidget& list = object.GetList();
  // The widget's own multiple setting is carried over to the new list, not read from the select.
  ListItemList wanted = BuildItems(select, list.Items().IsMultiple());
  // Colours are applied before the comparison. Otherwise a widget with coloured options would seem
  // different at every sync and have its items replaced each time.
  PaintOptions(wanted, object.GetOptionColors());
  // Worked out before wanted is moved into the widget, because its contents cannot be relied on
  // afterwards.
  const bool rebuilt = !SameStructure(wanted, list.Items());
  if (rebuilt || !SameItems(wanted, list.Items())) list.SetItems(std::move(wanted));

  const std::vector<HtmlElement*> options = Options(select);
  std::vector<int> selected = GetSelectedIndexes(select);
  // The front index points to an unselected option only when GetSelectedIndexes fell back to the
  // first one. The widget shows the first enabled option instead: with option 0 disabled and
  // option 1 enabled, the index changes from 0 to 1.
  if (!selected.empty() && !OptionSelectedness(*options[selected.front()])) {
    selected.clear();
    if (const std::optional<size_t> shown = FirstEnabledOption(options)) selected.push_back(static_cast<int>(*shown));
  }
  if (emptied_) {
    list.SelectOption(-1);
  } else if (!selected.empty() && !list.Items().IsSelected(selected.front())) {
    list.SelectOption(selected.front());
    // The drop-down shows its first enabled option: once the select is complete, that option is the selected one.
    if (select.IsClosed() && !OptionSelectedness(*options[selected.front()]))
      SetOptionSelectedness(*options[selected.front()], true);
  }
  // At the first binding the items are always new to the widget, so only later rebuilds ask for a
  // restyle.
  if (rebuilt && !first_binding) select.MarkSiblingsForRestyle(DocumentContext(&object.GetDocument()).rendering);
  return rebuilt;
}

void FormValueList::SyncIfBound(HtmlElement& select) {
  if (auto* object = dynamic_cast<FormObjectSelect*>(bound_object())) SyncWidget(select, *object, false);
}

void FormValueList::WriteToWidget(FormObject& object) {
  // The cast is unchecked, so a list value must only be bound to a FormObjectSelect.
  auto& select = static_cast<FormObjectSelect&>(object);
  SyncWidget(object.GetElement(), select, true);
  object.SetScrollPosition({0, list_scroll_});
}

// Only the scroll offset is kept here, for the next WriteToWidget. The selection already lives in
// the options, where CopySelectionFromWidget puts it.
void FormValueList::ReadFromWidget(const FormObject& object) { list_scroll_ = object.GetScrollPosition().y; }

}  // namespace torvi
