/*
 * Builds and runs the widget of a select: Create picks a list box or a drop-down from the
 * element's state, and that choice then decides how the object reads, writes, sizes and hit-tests
 * its list. The selection travels as text, a comma-separated list of item indexes, with empty text
 * for no selection. Each styling recomputes the option colours and then, if the element's value is
 * bound to this object, has the value synchronise the widget. Item indexes and option indexes are
 * taken to run in parallel.
 */
#include "forms/objects/form_object_select.h"

#include "document/document_context.h"
#include "document/document_profile.h"
#include "document/html_element.h"
#include "forms/objects/form_object_metrics.h"
#include "forms/values/form_value_list.h"
#include "foundation/numbers/integer_text.h"
#include "foundation/strings/ascii.h"
#include "style/layout_properties.h"
#include "widgets/lists/dropdown_widget.h"
#include "widgets/lists/listbox_widget.h"

namespace torvi {
namespace {

constexpr size_t kSelectObjectCharge = 104;
/// The width of a select whose widget has no preference, before the widget adds the width of its items.
constexpr int kBaseSelectWidth = 25;

// A KEYGEN fails the first test, so it gets the drop-down.
bool ShowsListBox(const HtmlElement& element) {
  return element.IsMatchingType(ElementType::Select) && !FormValueList::IsDropDown(element);
}

/// The indexes that a text such as "1,3" lists; what is no number is left out.
std::vector<int> ParseIndexes(WideView text) {
  std::vector<int> indexes;
  // Parts are trimmed before the digit test, so "1, x,3" gives 1 and 3. A sign is no digit, so
  // "-1" is dropped and no negative index comes out.
  for (WideView part : Split(text, u',')) {
    part = TrimAsciiSpace(part);
    if (!part.empty() && std::ranges::all_of(part, [](char16_t c) { return IsAsciiDigit(c); }))
      indexes.push_back(UniAtoi(part));
  }
  return indexes;
}

}  // namespace

// Both flags are fixed here because the widget is chosen from them once; FitsElement compares them
// with the element's present state.
FormObjectSelect::FormObjectSelect(DocumentParts& document, HtmlElement& element)
    : FormObject(document, element), is_list_box_(ShowsListBox(element)), multiple_(element.IsMultipleSelect()) {}

std::unique_ptr<FormObjectSelect> FormObjectSelect::Create(DocumentParts& document, HtmlElement& element,
                                                           const LayoutProperties& style) {
  auto object = std::make_unique<FormObjectSelect>(document, element);
  object->ChargeMemory(kSelectObjectCharge);
  // The cast gives both branches of the conditional a common pointer type.
  OwnedWidget widget(object->is_list_box_ ? static_cast<Widget*>(new ListboxWidget(object->multiple_))
                                          : new DropdownWidget());
  object->InstallWidget(std::move(widget), style);
  return object;
}

ItemListWidget& FormObjectSelect::GetList() const { return static_cast<ItemListWidget&>(GetWidget()); }

bool FormObjectSelect::FitsElement() const {
  return ShowsListBox(GetElement()) == is_list_box_ && GetElement().IsMultipleSelect() == multiple_;
}

WideString FormObjectSelect::GetFormWidgetValue(bool) const {
  const ListItemList& items = GetList().Items();
  if (!is_list_box_) return items.GetSelectedIndex() < 0 ? WideString() : ToWideString(items.GetSelectedIndex());
  WideString text;
  for (int i = 0; i < items.Count(); ++i)
    if (items.IsSelected(i)) text += Concat(text.empty() ? u"" : u",", ToWideString(i));
  return text;
}

void FormObjectSelect::SetFormWidgetValue(WideView text) {
  ItemListWidget& list = GetList();
  const std::vector<int> indexes = ParseIndexes(text);
  if (indexes.empty()) {
    list.SelectOption(-1);
  } else if (!multiple_) {
    list.SelectOption(indexes.front());
  } else {
    // The numbers are taken as the items pass, so only an increasing list selects all that it names.
    size_t next = 0;
    for (int i = 0; i < list.Items().Count(); ++i) {
      // With five items, "1,3" selects item 1, moves on to 3 and selects that. "3,1" selects just
      // item 3, as 1 has passed by then, and in "1,1,3" the second 1 is never met, so 3 stays
      // unselected.
      const bool wanted = next < indexes.size() && indexes[next] == i;
      if (wanted) ++next;
      list.SelectOption(i, wanted);
    }
  }
  Repaint();
}

HtmlElement& FormObjectSelect::GetElementAtPoint(Point position) {
  if (!is_list_box_) return GetElement();
  auto& list = static_cast<ListboxWidget&>(GetWidget());
  // The list box expects a point relative to itself, so its place in the document is taken off. A
  // point on no option, or an index past the options, yields the select.
  const int index = list.OptionAt(position - list.GetDocumentPosition());
  const std::vector<HtmlElement*> options = FormValueList::Options(GetElement());
  return index >= 0 && static_cast<size_t>(index) < options.size() ? *options[index] : GetElement();
}

void FormObjectSelect::UpdateSize() { GetElement().MarkDirty(DocumentContext(&GetDocument()).rendering); }

void FormObjectSelect::ComputeOptionColors(const LayoutProperties& style) {
  option_colors_.clear();
  DocumentProfile* const profile = DocumentContext(&GetDocument()).profile;
  // Without a profile the colours stay empty, so a reader must not count on one entry for each
  // option.
  if (!profile) return;
  const auto background_of = [](const LayoutProperties& props) {
    return props.background.color.IsTransparent() ? std::nullopt : std::optional(props.background.color);
  };
  // Only the options' own levels are computed: the select's style is at hand, and a group lies between at most.
  HtmlElement* styled_group = nullptr;
  LayoutProperties group;
  for (HtmlElement* option : FormValueList::Options(GetElement())) {
    HtmlElement* const parent = option->parent();
    const bool in_group = parent && parent != &GetElement() && parent->IsMatchingType(ElementType::Optgroup);
    // Neighbouring options of one group share its computed style: three options in an OPTGROUP
    // compute it once. It is reset first so that nothing of the previous group remains.
    if (in_group && parent != styled_group) {
      group = LayoutProperties();
      group.Compute(*parent, style, *profile);
      styled_group = parent;
    }
    const LayoutProperties& above = in_group ? group : style;
    LayoutProperties own;
    own.Compute(*option, above, *profile);
    OptionColors colors;
    // The comparison is with the select, not the group, so a colour inherited from the group
    // counts as the option's own.
    if (own.color != style.color) colors.text = own.color;
    colors.background = background_of(own);
    // Backgrounds do not inherit in CSS, so the group's is fetched by hand when the option's is
    // transparent.
    if (!colors.background && in_group) colors.background = background_of(group);
    option_colors_.push_back(colors);
  }
}

void FormObjectSelect::ApplyKindStyle(const LayoutProperties& style) {
  ComputeOptionColors(style);
  auto* value = dynamic_cast<FormValueList*>(GetElement().GetFormValue());
  // A value that is not yet bound to this object, or is bound to another, must not write into this
  // widget.
  if (value && value->bound_object() == this) value->SyncWidget(GetElement(), *this, false);
}

Size FormObjectSelect::GetBaseSize(const LayoutProperties&) {
  return {kBaseSelectWidth, LineHeightOf(GetWidget()) * GetWidgetGrid().height};
}

Size FormObjectSelect::GetWidgetGrid() const {
  return {0, is_list_box_ ? std::max(GetElement().GetInputSize(), 1) : 1};
}

}  // namespace torvi
