/*
 * Brings the box tree in line with the document, walking elements depth first and passing a Level
 * down with the box, style and force that children must follow. An element enters the cascade,
 * then keeps, restyles or replaces its box. Unmarked elements under an unchanged parent are mostly
 * skipped with all that is below them. Once the children have boxes, list numbers, run-ins, table
 * wrappers, first line and first letter follow in that order, and the flags are summarized last.
 * Changes are noted box by box until one counts as wide, after which no more are listed.
 */
#include "layout/cascade/box_builder.h"

#include <algorithm>

#include "display/text/word_scanner.h"
#include "document/document_profile.h"
#include "document/html_element.h"
#include "layout/boxes/list_item_marker.h"
#include "layout/cascade/box_factory.h"
#include "layout/cascade/style_cache.h"
#include "layout/cascade/table_wrappers.h"
#include "layout/content/container.h"
#include "layout/layout_context.h"
#include "layout/layout_workplace.h"
#include "layout/paint/style_images.h"
#include "layout/replaced/replaced_content_factory.h"
#include "layout/text/text_box.h"
#include "style/layout_cascade_entry.h"
#include "style/layout_properties.h"

namespace torvi {
namespace {

/// Deeper elements, which only scripts and XML can make, get no boxes: layout and painting recurse.
constexpr int kMaxBoxDepth = 300;
// The list holds up to 32 boxes; one more change makes the whole run count as wide.
constexpr size_t kMaxChangedBoxes = 32;
// Clamping item numbers to this range keeps number + 1 from overflowing.
constexpr int kMaxItemNumber = 0x1FFFFFFF;
constexpr ElementFlags kAllDirtyFlags{ElementFlag::NeedsLayout, ElementFlag::PropsDirty, ElementFlag::BoxDirty,
                                      ElementFlag::ContentDirty};

/// Marks left below an element without boxes would stop later marks from reaching the root.
void ClearDirtyFlags(HtmlElement& top) {
  for (HtmlElement *element = &top, *end = top.NextSibling(); element != end;) {
    // Nothing is marked below an unmarked element, so its subtree is passed over. The top is
    // entered even without a mark.
    const bool was_dirty = element == &top || element->HasFlag(kAllDirtyFlags);
    element->ClearFlag(kAllDirtyFlags);
    element = was_dirty ? element->Next() : element->NextSibling();
  }
}

bool IsInlineLevelBox(const LayoutBox& box) {
  return box.IsTextBox() || box.IsInlineContentBox() || box.IsInlineBlockBox() || box.IsLineBreakBox();
}

bool IsOutOfFlow(const LayoutBox& box) { return box.IsFloatingBox() || box.IsAbsolutePositionedBox(); }

bool HoldsBlock(const LayoutBox& box) {
  for (const LayoutBox* child = box.FirstChildBox(); child; child = child->NextSiblingBox()) {
    // Blocks inside inline boxes count too, at any depth.
    if (child->kind() == BoxKind::Block || (child->IsInlineContentBox() && HoldsBlock(*child))) return true;
  }
  return false;
}

/// Run-in and compact boxes both start the block that follows them when they can, and are blocks otherwise.
bool MayRunIn(Display display) { return display == Display::RunIn || display == Display::Compact; }

/// The block that a run-in box would start (CSS 2.1 §9.2.3), or null.
LayoutBox* FindRunInBlock(const LayoutBox& run_in) {
  // Only boxes out of flow are passed over: the first box in flow is either the block or ends the
  // search.
  LayoutBox* next = run_in.NextSiblingBox();
  while (next && IsOutOfFlow(*next)) next = next->NextSiblingBox();
  const bool takes_it = next && next->kind() == BoxKind::Block && next->GetContainer() &&
                        !MayRunIn(next->style().display) && !HoldsBlock(run_in);
  return takes_it ? next : nullptr;
}

/// The HTML inside a foreignObject flows in a block of the element's size.
void MakeForeignContentRoot(LayoutProperties& props) {
  props.display = Display::Block;
  props.position = Position::Static;
  props.float_side = Float::None;
}

}  // namespace

// Reads only the children's own flags, so they must be up to date first: the tree is summarized
// from the bottom up.
void SummarizeChildren(LayoutBox& box) {
  bool has_z = false;
  bool has_float = false;
  for (const LayoutBox* child = box.FirstChildBox(); child; child = child->NextSiblingBox()) {
    has_z |= child->IsZElement() || child->tree_flags().has_z_descendants;
    has_float |= child->IsFloatingBox() || child->tree_flags().has_float_descendants;
  }
  box.tree_flags().has_z_descendants = has_z;
  // The run-in's boxes are not among the children here, so floats in it would go unnoticed and the
  // Floats pass would skip the block. A run-in therefore counts as a float.
  box.tree_flags().has_float_descendants = has_float || box.tree_flags().has_run_in;
}

void BoxBuilder::Run(HtmlElement& root) {
  LayoutCascadeChain chain;
  // This level has neither box nor style, and UpdateText reads both, so the root must not be a
  // text.
  Level top{LayoutCascadeEntry::StartChain(chain, *context_.profile), nullptr, {}, Force::None, 0, false};
  UpdateElement(root, top);
}

void BoxBuilder::Update(HtmlElement& element, Level& parent) {
  if (element.IsText()) {
    UpdateText(element, parent);
  } else if (element.IsElement() || element.IsTextOrGroup()) {
    const LayoutBox* box = element.layout_box();
    // An element that got no box last time stays without one until it is marked or its parent changes.
    const bool is_current = !element.HasFlag(kAllDirtyFlags) && parent.force == Force::None && !parent.is_misnested &&
                            (!box || !box->tree_flags().on_first_line);
    // Passing over a current element passes over its whole subtree. A generated element without a
    // box is tried again each time.
    if (!is_current || (!box && element.IsGenerated())) UpdateElement(element, parent);
  } else {
    element.ClearFlag(kAllDirtyFlags);
  }

  // Boxes out of flow leave after_inline as it was: in a word, a float and a space, the space
  // still follows inline content and keeps its box.
  if (const LayoutBox* box = element.layout_box(); box && !IsOutOfFlow(*box))
    parent.after_inline = IsInlineLevelBox(*box);
  // Comes after the element's own update, for it still inherits from the ancestors that end with
  // it.
  if (element.HasFlag(ElementFlag::MisnestMark)) EndMisnestedAncestors(element, parent);
}

void BoxBuilder::UpdateText(HtmlElement& text, Level& parent) {
  // The marks must be read before the next line clears them.
  const bool is_dirty = text.HasFlag(kAllDirtyFlags) || parent.force == Force::Rebuild;
  text.ClearFlag(kAllDirtyFlags);
  const bool keeps_spaces = PreservesNewlines(parent.style->white_space) && !TakesOnlyTableParts(*parent.box);
  // Collapsible space counts only after inline content; between two blocks it gets no box.
  const bool matters = parent.after_inline || keeps_spaces || !IsCollapsibleSpaceOnly(text.GetText());
  if (text.GetText().empty() || !matters) return DropBoxes(text);

  if (!text.layout_box()) {
    text.SetElementBox(std::make_unique<TextBox>(text, parent.style));
    changed_widely_ = true;
    return;
  }
  TextBox& box = *text.layout_box()->AsTextBox();
  if (is_dirty) box.ForgetWords();
  if (box.style_ref() != parent.style) box.SetStyle(parent.style);
  if (is_dirty) NoteChanged(box);
}

void BoxBuilder::UpdateElement(HtmlElement& element, Level& parent) {
  LayoutCascadeEntry& entry = parent.entry.EnterChild(*context_.profile, element);
  // These adjustments must precede Share, which makes the box's style out of the properties.
  if (element.IsTextOrGroup()) entry.props().InheritFrom(*parent.style);
  if (IsForeignContentRoot(element)) MakeForeignContentRoot(entry.props());
  const LayoutProperties& props = entry.props();
  // In a single column a hidden element gives up its box, except for the root.
  const bool is_hidden = context_.IsSingleColumn() && !props.IsVisible() && !element.IsRoot();
  if (props.display == Display::None || is_hidden || parent.depth >= kMaxBoxDepth) return DropBoxes(element);

  const StyleRef style = context_.workplace->styles().Share(props);
  // Read before the marks are cleared below; the early return, the noting of changes and the
  // parent's child_changed all depend on it.
  const bool was_dirty = element.HasFlag(kAllDirtyFlags);
  const Force force = UpdateBox(element, style, element.IsPropsDirty() ? Force::Rebuild : parent.force);
  LayoutBox* box = element.layout_box();
  if (!box) return DropBoxes(element);
  const bool is_misnested = parent.is_misnested || element.GetAuxLink();
  // A restyle from above ends here when the element's style comes out the same, so it spreads no
  // further than it has an effect.
  if (force == Force::None && !was_dirty && !is_misnested && !box->tree_flags().on_first_line) return;

  element.ClearFlag(kAllDirtyFlags);
  box->tree_flags().on_first_line = false;
  box->SetNeedsLayout();

  // Inside an inline box after_inline starts as true, for there may be text before the box that a
  // leading space has to be kept apart from.
  Level level{entry, box, style, force, parent.depth + 1, is_misnested, box->IsInlineContentBox()};
  if (box->IsReplacedContent() && element.IsMatchingType(SvgElementType::Svg)) {
    UpdateForeignObjects(element, level);
  } else if (box->IsReplacedContent()) {
    for (HtmlElement* child = element.first_child(); child; child = child->next()) DropBoxes(*child);
  } else if (!box->IsLineBreakBox()) {
    UpdateChildren(element, level);
  }
  // If a child element was marked too, the change is left to be noted further down, which can keep
  // the repainted area small.
  if (force != Force::None || (was_dirty && !level.child_changed)) NoteChanged(*box);
  parent.child_changed |= was_dirty;
}

/// A drawing paints its own elements: only the HTML inside its foreignObjects has boxes, a tree for each.
void BoxBuilder::UpdateForeignObjects(HtmlElement& svg, Level& level) {
  const HtmlElement* const end = svg.NextSibling();
  for (HtmlElement* element = svg.Next(); element && element != end;) {
    if (!IsForeignContentRoot(*element)) {
      if (element->layout_box()) {
        changed_widely_ = true;
        element->DetachLayoutBox(context_.frames_doc);
      }
      element->ClearFlag(kAllDirtyFlags);
      element = element->Next();
      continue;
    }
    // The drawing's elements were stepped over without entering the cascade, so the entries down
    // to the parent are made up for here. Box and style are still those of the svg.
    Level inside{level.entry.DescendTo(*context_.profile, *element->parent()),
                 level.box,
                 level.style,
                 level.force,
                 level.depth + 1,
                 false};
    Update(*element, inside);
    // Update has dealt with everything inside, so the walk goes on behind the subtree.
    element = element->NextSibling();
  }
}

/// Gives the element a box for `style`, and returns what that asks of its children.
BoxBuilder::Force BoxBuilder::UpdateBox(HtmlElement& element, const StyleRef& style, Force force) {
  LayoutBox* box = element.layout_box();
  const bool keeps_box = box && force != Force::Rebuild && CanKeepBox(box->style(), *style);
  if (keeps_box && box->style_ref() == style) return Force::None;
  if (keeps_box) {
    box->SetStyle(style);
  } else {
    RemoveStaleGeneratedElements(element, true);
    // Without a box the returned value does not matter: UpdateElement finds none and calls
    // DropBoxes.
    if (!ReplaceBox(element, style, false)) return Force::None;
    for (const CssValue& key : style->access_keys.items())
      context_.profile->access_keys().AddForBox(key.text(), element);
    if (style->HasContent()) FillWithContent(element);
  }
  LoadStyleImages(*context_.rendering, element, *style);
  // A new box forces new boxes on the child elements. A new style only makes them compare theirs,
  // and they may keep their boxes.
  return keeps_box ? Force::Restyle : Force::Rebuild;
}

LayoutBox* BoxBuilder::ReplaceBox(HtmlElement& element, const StyleRef& style, bool runs_in) {
  changed_widely_ = true;
  // The old box stays until the end, for a content that is kept still points at it.
  const std::unique_ptr<ElementBox> old_box = element.SetElementBox(nullptr);
  LayoutBox* const old = static_cast<LayoutBox*>(old_box.get());
  std::unique_ptr<LayoutContent> previous;
  if (old && old->IsReplacedContent()) previous = old->AsVerticalBox()->TakeContent();
  if (old) {
    old->Remove(context_.rendering);
    context_.profile->access_keys().RemoveOfElement(element, true);
  }
  element.SetElementBox(CreateLayoutBox(context_, element, style, previous, runs_in));
  // If `previous` is still set, the new box did not take the content over, and it must not stay on
  // screen.
  if (previous) previous->Hide(*context_.rendering, element);
  return element.layout_box();
}

void BoxBuilder::DropBoxes(HtmlElement& element) {
  if (element.layout_box()) {
    changed_widely_ = true;
    element.DetachLayoutBox(context_.frames_doc);
  }
  for (HtmlElement* child = element.first_child(); child; child = child->next()) {
    if (child->layout_box()) child->DetachLayoutBox(context_.frames_doc);
  }
  ClearDirtyFlags(element);
}

void BoxBuilder::UpdateChildren(HtmlElement& element, Level& level) {
  LayoutBox& box = *level.box;
  const LayoutProperties& style = box.style();
  // The wrappers of the last run go first, so that the loop meets the children without them;
  // WrapTableParts adds what is needed again afterwards.
  changed_widely_ |= UnwrapTableParts(context_, element);
  RemoveStaleGeneratedElements(element, false);
  // Both pseudo-elements must be settled before the loop, which visits them as children.
  UpdatePseudoElement(element, GeneratedRole::Before, style.has_before);
  UpdatePseudoElement(element, GeneratedRole::After, style.has_after);

  int ends_seen = misnested_ends_;
  for (HtmlElement* child = element.first_child(); child; child = child->next()) {
    // Generated content stands in place of the element's own children, which lose their boxes.
    if (style.HasContent() && !child->IsGenerated()) {
      DropBoxes(*child);
      continue;
    }
    const Force force = level.force;
    // The rules of a pseudo-element can change while its owner's style stays the same.
    if (child->IsGenerated()) level.force = std::max(force, Force::Restyle);
    Update(*child, level);
    level.force = force;
    // The counter moves when a misnested element ended inside the child. What follows must then
    // take its style from the nearest entry still active, not from the one this level began with.
    if (std::exchange(ends_seen, misnested_ends_) != misnested_ends_) {
      const LayoutCascadeEntry* real = level.entry.IsInactive() ? level.entry.FindPreviousReal() : &level.entry;
      level.style = context_.workplace->styles().Share(real->props());
    }
  }

  // Inline boxes are left out because the block around them numbers their items; doing it here as
  // well would start again at 1.
  if (!box.IsInlineContentBox()) {
    const int start = element.IsMatchingType(ElementType::Ol) ? element.GetNumberAttr(HtmlAttr::Start, 1) : 1;
    // The count is passed as the number before the first: start 5 passes 4, and the first item
    // adds 1. The bound keeps the subtraction from overflowing.
    NumberListItems(box, std::max(start, -kMaxItemNumber) - 1);
  }
  UpdateRunIns(level);
  changed_widely_ |= WrapTableParts(context_, box);
  if (box.GetContainer()) {
    ApplyFirstLine(box);
    if (style.has_first_letter) ApplyFirstLetter(box, level);
  }
  // Has to be last, for the steps above can replace and wrap boxes.
  SummarizeChildren(box);
}

/// What follows `last` inside the elements that ended there no longer inherits from them.
void BoxBuilder::EndMisnestedAncestors(const HtmlElement& last, Level& level) {
  LayoutCascadeEntry* outermost = nullptr;
  for (LayoutCascadeEntry* entry = &level.entry; entry && entry->element(); entry = entry->Previous()) {
    if (entry->element()->GetAuxLink() != &last) continue;
    entry->SetInactive();
    outermost = entry;
  }
  if (!outermost) return;
  // Tells the UpdateChildren calls further up that the styles they hold may be out of date.
  ++misnested_ends_;
  // The entries inside the outermost ended one inherited from it. Those still active are computed
  // again from the outside in, so that each finds its parent's properties ready.
  for (LayoutCascadeEntry* entry = outermost; entry != &level.entry;) {
    entry = entry->Next();
    if (!entry->IsInactive()) entry->ComputeProperties(*context_.profile);
  }
}

/// Numbers the items among the children of `parent` and in its inline elements, from after `number`; returns the last.
int BoxBuilder::NumberListItems(const LayoutBox& parent, int number) {
  for (LayoutBox* box = parent.FirstChildBox(); box; box = box->NextSiblingBox()) {
    if (box->IsInlineContentBox()) number = NumberListItems(*box, number);
    ListItemMarker* marker = box->IsVerticalBox() ? box->AsVerticalBox()->GetListItemMarker() : nullptr;
    if (!marker) continue;
    const HtmlElement& element = *box->GetElement();
    // A value restarts the count: after items 1 and 2, a value of 10 gives 10, and the next item
    // gets 11.
    number = element.IsMatchingType(ElementType::Li) ? element.GetNumberAttr(HtmlAttr::Value, number + 1) : number + 1;
    number = std::clamp(number, -kMaxItemNumber, kMaxItemNumber);
    // An unchanged number costs neither layout nor repainting.
    if (marker->number() == number) continue;
    marker->set_number(number);
    box->SetNeedsLayout();
    NoteChanged(*box);
  }
  return number;
}

void BoxBuilder::UpdateRunIns(Level& parent) {
  LayoutBox* started = nullptr;
  for (LayoutBox* box = parent.box->FirstChildBox(); box; box = box->NextSiblingBox()) {
    // Catches both the block that a run-in has just been found for and one still flagged from the
    // last run. Either way its first line changes, and so may its float flag.
    if (box->tree_flags().has_run_in || box == started) {
      box->tree_flags().has_run_in = box == started;
      box->SetNeedsLayout();
      SummarizeChildren(*box);
    }
    if (box->IsTextBox() || !MayRunIn(box->style().display) || box->IsReplacedContent()) continue;
    started = FindRunInBlock(*box);
    // A box whose role is the same as last time is kept.
    if (box->tree_flags().runs_in == (started != nullptr)) continue;
    // The old box is destroyed in the call, so the loop must go on from the new one.
    box = ReplaceBox(*box->GetElement(), StyleRef(box->style_ref()), started != nullptr);
    box->tree_flags().runs_in = started != nullptr;
    // Only a block has a first line and a first letter.
    Level inside{parent.entry.EnterChild(*context_.profile, *box->GetElement()),
                 box,
                 box->style_ref(),
                 Force::None,
                 parent.depth + 1,
                 parent.is_misnested,
                 box->IsInlineContentBox()};
    UpdateChildren(*box->GetElement(), inside);
  }
}

void BoxBuilder::NoteChanged(const LayoutBox& box) {
  // The backgrounds of these two may be the canvas's.
  const bool is_outermost = box.GetElement()->IsAnyOf(ElementType::Root, ElementType::Html, ElementType::Body);
  changed_widely_ |= is_outermost || box.tree_flags().has_z_descendants || changed_boxes_.size() == kMaxChangedBoxes;
  if (changed_widely_) return;
  box.Invalidate(*context_.rendering);
  // These are plain pointers. ReplaceBox sets changed_widely_ when it destroys a box, so the list
  // is to be relied on only while that is unset.
  changed_boxes_.push_back(&box);
}

}  // namespace torvi
