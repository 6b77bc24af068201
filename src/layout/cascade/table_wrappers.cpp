/*
 * Gives stray table parts the parents they lack by generating elements and moving the parts into
 * them. WrapTableParts walks the child boxes of one parent, drops those that do not count, gathers
 * each run of siblings that needs the same wrapper, and recurses into the new wrapper, where the
 * next level may be absent too. UnwrapTableParts works on the element tree instead and lifts the
 * contents of generated wrappers back to where the wrapper stood.
 */
#include "layout/cascade/table_wrappers.h"

#include <optional>

#include "display/text/word_scanner.h"
#include "document/html_element.h"
#include "layout/cascade/box_builder.h"
#include "layout/cascade/box_factory.h"
#include "layout/cascade/style_cache.h"
#include "layout/content/layout_content.h"
#include "layout/layout_context.h"
#include "layout/layout_workplace.h"
#include "style/layout_properties.h"

namespace torvi {
namespace {

// Relies on the order of BoxKind: every kind from TableCaption on counts as a part, so a kind
// added after it would as well.
bool IsInternalPart(const LayoutBox& box) { return box.kind() >= BoxKind::TableCaption || box.IsTableColumnBox(); }

bool IsBlankText(const LayoutBox& box) {
  return box.IsTextBox() && IsCollapsibleSpaceOnly(box.GetElement()->GetText());
}

bool IsWrapper(const HtmlElement& element) {
  return element.IsGenerated() &&
         element.IsAnyOf(ElementType::Table, ElementType::Tbody, ElementType::Tr, ElementType::Td);
}

/// The wrapper that `child` needs inside `parent`, if any.
std::optional<Display> WrapperFor(const LayoutBox& parent, const LayoutBox& child) {
  // Each step asks only for the level directly below the parent. A cell straight inside a table
  // first gets a row group; the recursion in WrapTableParts then finds that the row is missing.
  if (parent.GetTableContent()) {
    const bool fits = child.IsTableRowGroupBox() || child.IsTableCaptionBox() || child.IsTableColumnBox();
    return fits ? std::nullopt : std::optional(Display::TableRowGroup);
  }
  if (parent.IsTableRowGroupBox()) return child.IsTableRowBox() ? std::nullopt : std::optional(Display::TableRow);
  if (parent.IsTableRowBox()) return child.IsTableCellBox() ? std::nullopt : std::optional(Display::TableCell);
  if (!IsInternalPart(child)) return std::nullopt;
  return parent.IsInlineContentBox() ? Display::InlineTable : Display::Table;
}

ElementType TypeFor(Display display) {
  if (IsTable(display)) return ElementType::Table;
  if (display == Display::TableRowGroup) return ElementType::Tbody;
  return display == Display::TableRow ? ElementType::Tr : ElementType::Td;
}

/// The last of the siblings from `first` on that share a wrapper. White space between them goes along.
LayoutBox& FindEndOfRun(const LayoutBox& parent, LayoutBox& first, Display wrapper) {
  // `last` moves only to boxes that need the wrapper, so outside a table the run of cell, space,
  // cell, space, paragraph ends at the second cell.
  LayoutBox* last = &first;
  for (LayoutBox* box = first.NextSiblingBox(); box; box = box->NextSiblingBox()) {
    if (WrapperFor(parent, *box) == wrapper) {
      last = box;
    } else if (!IsBlankText(*box)) {
      break;
    }
  }
  return *last;
}

LayoutBox& Wrap(LayoutContext& context, const LayoutBox& parent, HtmlElement& first, HtmlElement& last,
                Display display) {
  LayoutProperties props;
  props.InheritFrom(parent.style(), display);
  StyleRef style = context.workplace->styles().Share(props);
  // Ownership passes to the element tree here; UnwrapTableParts frees the wrapper later.
  HtmlElement& wrapper = *MakeGeneratedElement(*context.profile, TypeFor(display)).release();
  wrapper.InsertBefore(first);
  // The wrapper stands directly before `first`, so its next sibling is the one to move until
  // `last` has gone in. `last` must be `first` or a later sibling. Elements without a box that lie
  // between them move along.
  for (HtmlElement* moved = nullptr; moved != &last;) {
    moved = wrapper.next();
    moved->Unlink();
    moved->AppendTo(wrapper);
  }
  std::unique_ptr<LayoutContent> no_content;
  wrapper.SetElementBox(CreateLayoutBox(context, wrapper, std::move(style), no_content, false));
  return *wrapper.layout_box();
}

/// Columns hold nothing but, in a group, columns; and white space between the parts of a table is not shown.
bool IsIgnored(const LayoutBox& parent, const LayoutBox& child, const LayoutBox* previous) {
  if (parent.IsTableColumnBox()) {
    return parent.style().display != Display::TableColumnGroup || !child.IsTableColumnBox() ||
           child.style().display != Display::TableColumn;
  }
  // Space next to other content stays, since it may separate words that end up in one wrapper.
  if (!TakesOnlyTableParts(parent) || !IsBlankText(child)) return false;
  const LayoutBox* next = child.NextSiblingBox();
  return (!previous || IsInternalPart(*previous)) && (!next || IsInternalPart(*next));
}

}  // namespace

std::unique_ptr<HtmlElement> MakeGeneratedElement(DocumentProfile& profile, ElementType type) {
  std::unique_ptr<HtmlElement> element =
      HtmlElement::Construct(&profile, NamespaceIndex::Html, type, {}, InsertionKind::Generated);
  element->SetFlag(ElementFlag::Closed);
  return element;
}

bool TakesOnlyTableParts(const LayoutBox& box) {
  return box.IsTableRowGroupBox() || box.IsTableRowBox() || box.IsTableColumnBox() || box.GetTableContent();
}

bool WrapTableParts(LayoutContext& context, LayoutBox& parent) {
  bool wrapped = false;
  const LayoutBox* previous = nullptr;
  for (LayoutBox* child = parent.FirstChildBox(); child;) {
    if (IsIgnored(parent, *child, previous)) {
      HtmlElement& ignored = *child->GetElement();
      // Step on before detaching, while the box can still name its sibling.
      child = child->NextSiblingBox();
      ignored.DetachLayoutBox(context.frames_doc);
      continue;
    }
    if (const auto display = parent.IsTableColumnBox() ? std::nullopt : WrapperFor(parent, *child)) {
      HtmlElement& last = *FindEndOfRun(parent, *child, *display).GetElement();
      // The wrapper takes the place of the run, so the walk goes on behind it. Its own children
      // are settled before they are summarized.
      child = &Wrap(context, parent, *child->GetElement(), last, *display);
      WrapTableParts(context, *child);
      SummarizeChildren(*child);
      wrapped = true;
    }
    previous = child;
    child = child->NextSiblingBox();
  }
  return wrapped;
}

bool UnwrapTableParts(LayoutContext& context, HtmlElement& parent) {
  bool unwrapped = false;
  for (HtmlElement* child = parent.first_child(); child;) {
    if (!IsWrapper(*child)) {
      child = child->next();
      continue;
    }
    HtmlElement& wrapper = *child;
    // Taking the last child first keeps the order: of A and B, B goes behind the wrapper, then A
    // goes between the two.
    while (HtmlElement* held = wrapper.last_child()) {
      held->Unlink();
      held->InsertAfter(wrapper);
    }
    // Read only after emptying, so the former contents come next and nested wrappers are undone in
    // the same walk.
    child = wrapper.next();
    wrapper.DetachLayoutBox(context.frames_doc);
    wrapper.RemoveAndFree(context.frames_doc);
    unwrapped = true;
  }
  return unwrapped;
}

}  // namespace torvi
