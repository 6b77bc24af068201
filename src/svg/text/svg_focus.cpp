/*
 * Finds focusable elements of an SVG tree by walking it, and resolves explicit navigation
 * attributes. Next and Prev choose a starting node for Walk, which lets Test judge it and steps on
 * with After or Before until a node is focusable or the tree ends. Init must succeed first, since
 * the walk dereferences document_. Apart from that walk, SvgNavDirectionTarget turns an angle into
 * an attribute and SvgNavTarget turns an attribute into an element.
 */
#include "svg/text/svg_focus.h"

#include "browsing/frames_document.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "style/layout_cascade_entry.h"
#include "style/layout_properties.h"
#include "svg/render/svg_document_context.h"
#include "svg/render/svg_element_context.h"
#include "svg/svg_engine.h"
#include "svg/values/svg_attribute.h"
#include "svg/values/svg_value_classes.h"

namespace torvi {

namespace {

using T = SvgElementType;

}  // namespace

// `start` becomes current without being tested, so the first Next looks at what follows it,
// children first, and the first Prev at what precedes it.
Status SvgFocusIterator::Init(FramesDocument* document, HtmlElement& start, const std::optional<Rect>& filter) {
  document_ = SvgDocumentContext::Find(start);
  if (!document_) return STATUS_ERROR;
  frames_ = document;
  current_ = &start;
  found_backward_ = found_forward_ = false;
  filter_ = filter.value_or(Rect());
  return STATUS_OK;
}

bool SvgFocusIterator::SkipsSubtree(const HtmlElement& node) const {
  if (node.IsTextOrGroup()) return false;
  if (!node.IsSvg()) return true;
  if (node.IsAnyOf(T::Defs, T::Font, T::Marker, T::Desc, T::Style, T::Title, T::Filter, T::Script, T::LinearGradient,
                   T::RadialGradient))
    return true;
  SvgElementContext* context = SvgElementContext::Get(node);
  if (!context) return false;
  if (context->IsExcluded(node)) return true;
  // The filter prunes whole subtrees: a group without a valid screen rectangle, or with one that
  // misses the filter, hides its children too.
  if (filter_.width >= 1 && filter_.height >= 1 &&
      (!context->IsScreenRectValid() || !context->screen_rect().SharesPixel(filter_)))
    return true;
  // Style decides what is displayed: a class or a style attribute as much as the presentation attribute.
  LogicalDocument* document = node.GetRootDocument();
  if (!document) return false;
  LayoutCascadeChain chain;
  return LayoutCascadeInit(const_cast<HtmlElement&>(node), chain, document->profile()).props().display == Display::None;
}

// Under a skipped ancestor the verdict is not Focusable, so a backward walk rejects that subtree
// node by node until it has climbed past it.
SvgFocusIterator::Verdict SvgFocusIterator::Test(HtmlElement& node) const {
  if (SkipsSubtree(node)) return Verdict::SkipSubtree;
  // A backward walk comes into a subtree from its end, past the ancestors that leave it out.
  for (const HtmlElement* above = node.parent(); above && above != &document_->root(); above = above->parent())
    if (SkipsSubtree(*above)) return Verdict::Descend;
  if (node.IsTextOrGroup() || !SvgElementContext::Get(node)) return Verdict::Descend;
  return SvgEngine::Get().IsFocusable(frames_, node) ? Verdict::Focusable : Verdict::Descend;
}

// The next node in document order. With root(a(b), c), After(b) finds no sibling, climbs to a and
// answers c; stopping at the root keeps the walk inside the SVG.
HtmlElement* SvgFocusIterator::After(HtmlElement& node, bool skip_subtree) const {
  HtmlElement& root = document_->root();
  if (!skip_subtree && node.first_child()) return node.first_child();
  for (HtmlElement* at = &node; at && at != &root; at = at->parent())
    if (at->next()) return at->next();
  return nullptr;
}

// The mirror of After. With root(a(b), c), Before(c) is b, Before(b) is a and Before(a) is null,
// as the root is not offered backward.
HtmlElement* SvgFocusIterator::Before(HtmlElement& node) const {
  HtmlElement& root = document_->root();
  if (&node == &root) return nullptr;
  if (HtmlElement* previous = node.previous()) {
    while (previous->last_child()) previous = previous->last_child();
    return previous;
  }
  HtmlElement* parent = node.parent();
  return parent && parent != &root ? parent : nullptr;
}

// Tests `from` itself, so callers pass the neighbour of the current element.
HtmlElement* SvgFocusIterator::Walk(HtmlElement* from, bool forward) {
  for (HtmlElement* node = from; node;) {
    const Verdict verdict = Test(*node);
    if (verdict == Verdict::Focusable) return current_ = node;
    const bool skip = verdict == Verdict::SkipSubtree;
    // Backward, a node's own subtree lies after it already.
    node = forward ? After(*node, skip) : Before(*node);
  }
  current_ = nullptr;
  return nullptr;
}

// With current_ null, found_backward_ means that Prev found an element and Next has since run off
// the end, so Next stays null. Otherwise Next starts over at the root, so a loop must stop at the
// first null.
HtmlElement* SvgFocusIterator::Next() {
  HtmlElement* from = nullptr;
  if (current_) {
    from = After(*current_, false);
  } else if (found_backward_) {
    return nullptr;
  } else {
    from = &document_->root();
  }
  HtmlElement* found = from ? Walk(from, true) : (current_ = nullptr);
  found_forward_ = found != nullptr;
  return found;
}

// Mirrors Next, but starts over from the root's deepest last descendant.
HtmlElement* SvgFocusIterator::Prev() {
  HtmlElement* from = nullptr;
  if (current_) {
    from = Before(*current_);
  } else if (found_forward_) {
    return nullptr;
  } else {
    from = document_->root().last_child();
    while (from && from->last_child()) from = from->last_child();
  }
  HtmlElement* found = from ? Walk(from, false) : (current_ = nullptr);
  found_backward_ = found != nullptr;
  return found;
}

HtmlElement* SvgNavDirectionTarget(const HtmlElement& element, int angle, int count) {
  if (count == 2) return SvgNavTarget(element, angle / 180 != 0 ? SvgAttr::NavNext : SvgAttr::NavPrev);
  if (count <= 0) return nullptr;
  const int step = 360 / count;
  // More than 360 directions give a step of 0, which would divide by zero below.
  if (step == 0) return nullptr;
  // Rounded to the nearest direction, with C's truncating division and remainder.
  const int direction = (angle + step / 2) / step % count * step;
  SvgAttr attribute = SvgAttr::NavDown;
  switch (direction) {
    case 0: attribute = SvgAttr::NavRight; break;
    case 45: attribute = SvgAttr::NavUpRight; break;
    case 90: attribute = SvgAttr::NavUp; break;
    case 135: attribute = SvgAttr::NavUpLeft; break;
    case 180: attribute = SvgAttr::NavLeft; break;
    case 225: attribute = SvgAttr::NavDownLeft; break;
    case 270: attribute = SvgAttr::NavDown; break;
    case 315: attribute = SvgAttr::NavDownRight; break;
    default: attribute = SvgAttr::NavDown; break;
  }
  return SvgNavTarget(element, attribute);
}

HtmlElement* SvgNavTarget(const HtmlElement& element, AttrKey attribute) {
  Status status = STATUS_OK;
  const auto* target = SvgGetValue<SvgNavTargetValue>(element, attribute, &status);
  if (!target || IsError(status)) return nullptr;
  switch (target->mode) {
    case SvgNavTargetMode::Self: return const_cast<HtmlElement*>(&element);
    case SvgNavTargetMode::Reference: break;
    default: return nullptr;
  }
  LogicalDocument* document = element.GetRootDocument();
  if (!document || target->text.empty()) return nullptr;
  const Url resolved = element.ResolveUrlAttr(target->text, attribute, document);
  // Only an element of the same document can take the focus from here.
  if (resolved.IsEmpty() || !resolved.HasRelativeName() || !(resolved == document->url())) return nullptr;
  HtmlElement* found = document->GetElementById(resolved.RelativeName());
  return found && found->IsSvg() ? found : nullptr;
}

// Collects from the rest of the document after `svg`, not just its subtree, and leaves out `svg`
// itself and elements without a rectangle.
std::vector<std::pair<HtmlElement*, Rect>> SvgEngine::GetFocusableElements(DocumentParts* document, HtmlElement& svg) {
  std::vector<std::pair<HtmlElement*, Rect>> found;
  SvgFocusIterator walk;
  if (IsError(walk.Init(document ? &document->GetFramesDocument() : nullptr, svg, std::nullopt))) return found;
  for (HtmlElement* element = walk.Next(); element; element = walk.Next())
    if (const std::optional<Rect> rect = GetElementRect(*element)) found.emplace_back(element, *rect);
  return found;
}

HtmlElement* SvgEngine::FindNextFocusable(const HtmlElement& element, int angle, int directions) {
  return element.IsSvg() ? SvgNavDirectionTarget(element, angle, directions) : nullptr;
}

}  // namespace torvi
