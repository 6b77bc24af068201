/*
 * Keeps a range of characters inside one text root as two ends, with a pending point that hit
 * tests supply, and turns pointer presses, moves and releases into changes of that range. A press
 * makes the pending point both ends, a move past the threshold copies the newest pending point
 * into the moving end, and a release settles the range so that its text can be read. Hit testing
 * therefore has to set the pending point before the pointer call that uses it. Redrawing goes
 * through Invalidate, which combines the recorded screen area with a repaint of the root.
 */
#include "svg/text/svg_text_selection.h"

#include <cmath>
#include <new>
#include <utility>

#include "document/html_element.h"
#include "document/svg_image.h"
#include "svg/render/svg_document_context.h"
#include "svg/render/svg_element_context.h"
#include "svg/render/svg_render_job.h"
#include "svg/text/svg_editable_text.h"
#include "svg/text/svg_text_painter.h"

namespace torvi {
namespace {

using T = SvgElementType;

/// The text root that a press on `target` selects in: the one it lies in or, for a link outside text, the first
/// among its children.
HtmlElement* FindRootFor(HtmlElement& target) {
  HtmlElement* element = target.IsText() ? target.parent() : &target;
  if (!element) return nullptr;
  if (HtmlElement* root = SvgFindTextRoot(element)) return root;
  // Only the link's direct children are searched, so text nested deeper, such as in a group, is
  // not found from the link.
  if (!element->IsMatchingType(T::A)) return nullptr;
  for (HtmlElement* child = element->first_child(); child; child = child->next())
    if (child->IsSvg() && SvgIsTextRoot(*child)) return child;
  return nullptr;
}

}  // namespace

void SvgRepaintText(SvgDocumentContext& document, HtmlElement& root) {
  // Where the text was drawn is unknown once a change inside it was seen by a hit test: all of it is drawn again.
  const SvgElementContext* context = SvgElementContext::Get(root);
  if (!context || !context->IsScreenRectValid())
    document.InvalidateAll();
  else
    document.InvalidateElement(root);
  if (SvgImage* image = document.image()) image->Repaint();
}

SvgTextSelection::SvgTextSelection(SvgDocumentContext& document) : document_(document) {}
SvgTextSelection::~SvgTextSelection() = default;

bool SvgTextSelection::IsEmpty() const { return !root_ || start_.IsEmpty() || end_.IsEmpty() || start_ == end_; }

// Only the copies are swapped: start_ stays the place of the press even when the drag runs
// backwards.
void SvgTextSelection::GetOrdered(SvgTextPoint& first, SvgTextPoint& last) const {
  first = start_;
  last = end_;
  if (root_ && SvgTextPointPrecedes(end_, start_)) std::swap(first, last);
}

Rect SvgTextSelection::GetBounds() const {
  if (!root_ || IsEmpty()) return {};
  const SvgElementContext* context = SvgElementContext::Get(*root_);
  return context && context->IsScreenRectValid() ? context->screen_rect() : Rect{};
}

// The recorded area is emptied as it is read, so it is added to the render job once. Without a job
// it is dropped and only the root is repainted.
void SvgTextSelection::Invalidate() {
  // Where the highlight was may lie outside the text as it now stands, after an edit.
  const Rect changed = std::exchange(changed_rect_, Rect{});
  if (SvgRenderJob* job = document_.GetRenderJob(); job && !changed.IsEmpty())
    IgnoreStatus(job->invalid_area().AddInvalidAndUnion(changed));
  if (root_) SvgRepaintText(document_, *root_);
}

void SvgTextSelection::HideHighlight() {
  if (!std::exchange(highlight_shown_, false)) return;
  Invalidate();
}

void SvgTextSelection::Clear() {
  // The bounds and the repaint come before the resets, because both need the root and GetBounds
  // also needs two distinct ends.
  changed_rect_ = changed_rect_.Union(GetBounds());
  Invalidate();
  start_ = end_ = pending_ = {};
  root_ = nullptr;
  active_ = dragging_ = moved_ = highlight_shown_ = false;
}

Status SvgTextSelection::Select(SvgTextPoint start, SvgTextPoint end) {
  // The root is looked up before Clear, so a failed call leaves the old selection untouched.
  HtmlElement* root = start.node ? SvgFindTextRoot(start.node) : nullptr;
  if (!root) return STATUS_ERROR;
  Clear();
  root_ = root;
  start_ = start;
  end_ = end;
  active_ = highlight_shown_ = true;
  changed_rect_ = changed_rect_.Union(GetBounds());
  Invalidate();
  return STATUS_OK;
}

Status SvgTextSelection::SelectAll(HtmlElement& root) {
  if (!SvgIsTextRoot(root)) return STATUS_ERROR;
  const std::optional<SvgTextPoint> first = FindPoint(root, 0);
  if (!first) return STATUS_ERROR;
  size_t length = 0;
  // Line breaks are left out of the count just as FindPoint leaves them out, so this length leads
  // to the end of the last leaf.
  SvgForEachTextLeaf(root, [&](HtmlElement& leaf, WideView text, bool) {
    if (!leaf.IsMatchingType(T::Tbreak)) length += text.size();
  });
  return Select(*first, FindPoint(root, length).value_or(*first));
}

std::optional<SvgTextPoint> SvgTextSelection::FindPoint(HtmlElement& root, size_t offset) {
  std::optional<SvgTextPoint> found;
  SvgTextPoint last;
  size_t before = 0;
  SvgForEachTextLeaf(root, [&](HtmlElement& leaf, WideView text, bool) {
    if (leaf.IsMatchingType(T::Tbreak)) return;
    // With leaves "abc" and "de", offset 3 gives the end of "abc", 4 gives offset 1 in "de", 5
    // gives its end and 6 gives nothing. The subtraction cannot wrap, since the leaves passed over
    // ended short of the offset.
    if (!found && before + text.size() >= offset) found = SvgTextPoint{&leaf, offset - before};
    before += text.size();
    last = {&leaf, text.size()};
  });
  // The end of the text is the end of its last node, past empty ones where typing after a line break goes.
  if (found && offset == before) return last;
  return found;
}

void SvgTextSelection::SetPendingPoint(SvgTextPoint point) {
  if (!point.node || !(point.node->IsText() || point.node->IsMatchingType(T::Tref))) return;
  pending_ = point;
}

bool SvgTextSelection::IsBeyondThreshold(SvgPoint position) const {
  return std::fabs(position.x - press_position_.x) >= kDragThreshold ||
         std::fabs(position.y - press_position_.y) >= kDragThreshold;
}

Status SvgTextSelection::OnPointerDown(HtmlElement& target) {
  HtmlElement* const old_root = root_;
  // Copied first, because Clear empties pending_.
  SvgTextPoint point = pending_;
  Clear();
  // The press has no position parameter, so the caller must have stored it with
  // SetPointerPosition.
  press_position_ = last_position_;
  HtmlElement* root = FindRootFor(target);
  if (!root) return STATUS_ERROR;
  // A point left from a press elsewhere does not belong here.
  if (point.IsEmpty() || SvgFindTextRoot(point.node) != root) point = FindPoint(*root, 0).value_or(SvgTextPoint{});
  root_ = root;
  dragging_ = active_ = true;
  if (SvgIsEditableText(*root)) {
    SvgEditableText* editing = GetEditable(*root);
    if (!editing) return STATUS_NO_MEMORY;
    if (!point.IsEmpty()) {
      editing->SetCaret(point);
    } else {
      // The root offered no leaf to point into, so the press takes whatever position the caret has
      // after moving to the start.
      editing->MoveToStart();
      point = editing->caret().position();
    }
    editing->Focus();
  } else if (editable_ && &editable_->root() != root) {
    editable_.reset();
  }
  // With all three equal the selection is collapsed, and moves do nothing until a hit test finds
  // another character.
  start_ = end_ = pending_ = point;
  moved_ = false;
  highlight_shown_ = true;
  if (old_root && old_root != root) SvgRepaintText(document_, *old_root);
  Invalidate();
  return STATUS_OK;
}

void SvgTextSelection::OnPointerMove(SvgPoint position) {
  last_position_ = position;
  if (!root_ || !dragging_ || end_ == pending_) return;
  // Once set, this holds for the whole drag: after a press at x = 10, 13 does not start it, 14
  // does, and going back to 12 still extends the selection.
  if (!moved_ && IsBeyondThreshold(position)) moved_ = true;
  if (!moved_) return;
  // The area is taken before and after the end moves, since a collapsed selection has empty
  // bounds.
  changed_rect_ = changed_rect_.Union(GetBounds());
  end_ = pending_;
  highlight_shown_ = true;
  changed_rect_ = changed_rect_.Union(GetBounds());
  Invalidate();
}

void SvgTextSelection::OnPointerUp(SvgPoint position) {
  last_position_ = position;
  if (!root_) return;
  dragging_ = false;
  if (!IsBeyondThreshold(position)) {
    if (moved_) {
      // A click on a dragged selection ends it.
      Clear();
      return;
    }
    end_ = start_;
    pending_ = {};
    Invalidate();
    return;
  }
  // A hit test may have found a newer character since the last move.
  if (!pending_.IsEmpty() && end_ != pending_) end_ = pending_;
  Invalidate();
}

WideString SvgTextSelection::GetSelectedText() const {
  if (!active_ || dragging_ || IsEmpty()) return {};
  SvgTextPoint first, last;
  GetOrdered(first, last);
  return SvgCollectText(*root_, first, last);
}

void SvgTextSelection::OnNodeRemoved(const HtmlElement& element) {
  const auto inside = [&](const SvgTextPoint& point) {
    return point.node && (point.node == &element || element.IsAncestorOf(point.node));
  };
  if (root_ && (root_ == &element || element.IsAncestorOf(root_))) {
    start_ = end_ = pending_ = {};
    root_ = nullptr;
    active_ = dragging_ = moved_ = false;
  }
  // Losing one end makes IsEmpty true, though the root stays set.
  if (inside(start_)) start_ = {};
  if (inside(end_)) end_ = {};
  if (inside(pending_)) pending_ = {};
  if (editable_ && (&editable_->root() == &element || element.IsAncestorOf(&editable_->root())))
    editable_.reset();
  else if (editable_ && inside(editable_->caret().position()))
    editable_->caret().SetPosition({});
}

// One editor exists at a time: asking for another root destroys the previous one, and pointers to
// it dangle.
SvgEditableText* SvgTextSelection::GetEditable(HtmlElement& root) {
  if (editable_ && &editable_->root() == &root) return editable_.get();
  editable_.reset(new (std::nothrow) SvgEditableText(document_, root));
  return editable_.get();
}

}  // namespace torvi
