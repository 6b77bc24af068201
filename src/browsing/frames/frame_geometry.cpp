// Where frames and their views lie, also when they are merged into one scrolling page.

#include <algorithm>

#include "browsing/frames/frame_element.h"
#include "browsing/frames/frame_sizing.h"
#include "browsing/frames/frame_tree.h"
#include "browsing/frames_document.h"
#include "display/paint_device.h"
#include "foundation/arithmetic.h"

namespace torvi {
namespace {

/// The screen that the pixel sizes of a frameset are taken to be written for.
constexpr Size kDesktopScreen{800, 600};

// Gives the zero point for a document without a visual device, so callers can place views before
// there is anything to scroll.
Point ScrollOf(const FramesDocument& document) {
  const PaintDevice* device = document.GetVisualDevice();
  return device ? device->GetScroller().GetScreenScrollPosition() : Point{};
}

/// A ROWS or COLS entry in screen pixels.
MultiLength ToScreen(MultiLength length, const FramesDocument& owner, bool rows) {
  const PaintDevice* device = owner.GetVisualDevice();
  // Only pixel lengths are converted; the other units describe shares, which mean the same in
  // screen and document units.
  if (!device || length.unit != MultiLength::Unit::Pixels) return length;
  if (owner.GetDisplayMode().GetMode().AreFramesSmart()) {
    // Smart frames keep their proportion of the view: a row of 150 in a view 900 high becomes 150
    // * 900 / 600 = 225. The device scale below is then applied on top.
    length.value = rows ? MultiplyDivide(length.value, owner.GetViewHeight(), kDesktopScreen.height)
                        : MultiplyDivide(length.value, owner.GetViewWidth(), kDesktopScreen.width);
  }
  length.value = device->ScaleToScreen(length.value);
  return length;
}

}  // namespace

int FrameElement::GetAbsX() const { return parent_ ? SaturatingAdd(rect_.x, parent_->GetAbsX()) : rect_.x; }
int FrameElement::GetAbsY() const { return parent_ ? SaturatingAdd(rect_.y, parent_->GetAbsY()) : rect_.y; }

// Moves only this node's own view. Views of children also depend on this origin through GetAbsX
// and GetAbsY, but stay put until UpdateViewRects runs.
void FrameElement::SetPosition(Point position) {
  rect_ = Rect::At(position, rect_.GetSize());
  if (device_) device_->GetGeometry().SetViewPosition({GetAbsX(), GetAbsY()}, ScrollOf(owner_));
}

void FrameElement::SetGeometry(const Rect& rect) {
  rect_ = rect;
  const PaintDevice* owner_device = owner_.GetVisualDevice();
  document_size_ = owner_device ? owner_device->ScaleRectToDoc(rect).GetSize() : rect.GetSize();
  // The view is placed by absolute position, summed over the parents' `rect_`, so the parents must
  // have their final rectangles before this runs.
  if (device_) device_->GetGeometry().SetViewRect({GetAbsX(), GetAbsY(), rect.width, rect.height}, ScrollOf(owner_));
}

void FrameElement::SetSize(int width, int height, bool reflow) {
  SetGeometry(Rect::At(rect_.Origin(), {width, height}));
  UpdateDocumentViewSize(reflow);
}

void FrameElement::UpdateDocumentViewSize(bool reflow) {
  FramesDocument* document = GetCurrentDocument();
  if (!document || !device_) return;
  DeviceGeometry& geometry = device_->GetGeometry();
  // Must come before the two reads below, which take the viewport's width and height from this
  // update.
  geometry.UpdateRenderingViewport();
  document->GetViewPosition().SetViewSize(geometry.GetRenderingViewportWidth(), geometry.GetRenderingViewportHeight(),
                                          reflow);
}

void FrameElement::UpdateViewRects() {
  // Not a no-op: layout writes `rect_` directly, and this passes the result on to the document
  // size and the view. Parents go before children.
  SetGeometry(rect_);
  UpdateDocumentViewSize(true);
  for (const auto& child : children_) child->UpdateViewRects();
}

void FrameElement::UpdateVisualDevices(bool show) {
  // The wish is stored apart from the owner's state, because a view shows only while both hold.
  view_wanted_ = show;
  UpdateViewVisibility(owner_.IsCurrent());
  for (const auto& child : children_) child->UpdateVisualDevices(show);
}

void FrameElement::UpdateViewVisibility(bool owner_shown) {
  const bool show = owner_shown && view_wanted_;
  if (!device_ || device_->GetViews().IsShown() == show) return;
  if (!show) return device_->GetViews().Hide();
  device_->GetViews().Show();
  device_->GetScroller().UpdateScrollbars();
}

void FrameElement::SetLayoutScale(int percent) {
  if (device_) device_->SetLayoutScale(percent, true);
  if (FramesDocument* document = GetCurrentDocument()) {
    document->GetDisplayMode().SetZoomPercent(percent);
    // A frameset inside the frame's document is a separate tree that `children_` does not reach,
    // so it is scaled through its own root.
    if (FrameElement* inner = document->GetFrameTree().GetRoot()) inner->SetLayoutScale(percent);
  }
  for (const auto& child : children_) child->SetLayoutScale(percent);
}

void FrameElement::VisitIntersecting(const Rect& rect) {
  if (FramesDocument* document = GetCurrentDocument(); document && device_) {
    // `rect` is relative to the root of the tree. With a frame at x 200 and 120 wide, a rectangle
    // from 250 to 350 becomes 50 to 150 and is cut to 50 to 120, before scaling and adding the
    // document's scroll position.
    const Rect shown = rect.Offset(-GetAbsX(), -GetAbsY()).Intersection(Rect::At({}, rect_.GetSize()));
    document->VisitDisplayedContent(device_->ScaleRectToDoc(shown).Offset(document->GetScrollPosition()));
  }
  for (const auto& child : children_) child->VisitIntersecting(rect);
}

void FrameElement::FormatFrames() {
  const bool stacked = owner_.GetDisplayMode().GetMode().AreFramesStacked();
  const int gap = owner_.GetDisplayMode().GetMode().frame_policy == FramePolicy::Normal ? border_ : 0;
  std::vector<MultiLength> lengths;
  for (const auto& child : children_) lengths.push_back(ToScreen(child->length_, owner_, rows_));
  // Borders lie only between children, so three children with a border of 4 take 8 from the length
  // to share. The lower bound of 0 covers a node without children.
  const int gaps = MultiplyDivide(gap, std::max(static_cast<int>(children_.size()) - 1, 0), 1);
  const std::vector<int> sizes = DistributeFrameSizes(lengths, SaturatingSubtract(ExtentAlong(rect_, rows_), gaps));

  int position = 0;
  for (size_t i = 0; i < children_.size(); ++i) {
    FrameElement& child = *children_[i];
    const Rect share = rows_ ? Rect{0, position, rect_.width, sizes[i]} : Rect{position, 0, sizes[i], rect_.height};
    child.natural_size_ = share.GetSize();
    // Stacked frames take just their width from here, since StackChildren sets `y` and height from
    // the documents. The share is still kept in `natural_size_`. The rectangle must be set before
    // the recursion, which divides it further.
    child.rect_ = stacked ? Rect{0, child.rect_.y, rect_.width, child.rect_.height} : share;
    child.FormatFrames();
    position = SaturatingAdd(position, sizes[i] + gap);
  }
}

void FrameElement::ApplyFramePolicy() {
  // Stacked formatting carries the old `y` and height over, so they are cleared here lest sizes
  // from the previous policy survive.
  rect_ = {};
  if (device_) device_->GetScroller().SetScrollingMode(GetScrollingMode());
  for (const auto& child : children_) child->ApplyFramePolicy();
}

void FrameElement::ArrangeForMode(FramePolicy policy) {
  if (is_frameset_) return policy == FramePolicy::Stacked ? StackChildren() : ArrangeSmartChildren();
  FramesDocument* document = GetCurrentDocument();
  if (!document || !device_) return;
  // A frameset in this document has to be arranged first, as the document height read next may
  // depend on it.
  document->GetFramesetLayout().UpdateFrameGeometry();
  const int height = device_->ScaleToScreen(document->GetViewPosition().GetDocHeight());
  if (policy == FramePolicy::Stacked) {
    rect_.height = IsZeroPixel() ? 0 : height;
  } else {
    // Smart frames only grow beyond their share, whereas stacked ones take exactly the document's
    // height.
    rect_.width = std::max(rect_.width, device_->ScaleToScreen(document->GetViewPosition().GetDocWidth()));
    rect_.height = std::max(rect_.height, height);
  }
}

void FrameElement::StackChildren() {
  int y = 0;
  for (const auto& child : children_) {
    // The width goes in before the child is arranged and the height is read after it. Children of
    // 300 and 200 land at 0 and 300, giving a total of 500. Columns are stacked downwards too.
    child->rect_ = {0, y, rect_.width, child->rect_.height};
    child->ArrangeForMode(FramePolicy::Stacked);
    y = SaturatingAdd(y, child->rect_.height);
  }
  rect_.height = y;
}

void FrameElement::ArrangeSmartChildren() {
  int along = 0;
  int across = rows_ ? natural_size_.width : natural_size_.height;
  for (const auto& child : children_) {
    // A frame that the author gave no room stays out of sight.
    const bool has_room = (rows_ ? child->natural_size_.height : child->natural_size_.width) > 0;
    StartAlong(child->rect_, rows_) = along;
    // The first child is arranged even without room; any other such child keeps the rectangle that
    // FormatFrames gave it.
    if (has_room || child == children_.front()) child->ArrangeForMode(FramePolicy::Smart);
    along = SaturatingAdd(along, ExtentAlong(child->rect_, rows_));
    across = std::max(across, ExtentAlong(child->rect_, !rows_));
  }
  ExtentAlong(rect_, rows_) = along;
  ExtentAlong(rect_, !rows_) = across;
  // Needs a second pass, as the largest cross size is known only once all children are arranged.
  // With rows 800 and 1000 wide, the first is widened by 200.
  for (const auto& child : children_) child->Grow(!rows_, across - ExtentAlong(child->rect_, !rows_));
}

void FrameElement::Grow(bool downwards, int growth) {
  ExtentAlong(rect_, downwards) += growth;
  if (growth <= 0) return;
  if (children_.empty()) {
    // The frames of a frameset in the frame end where the frame now does.
    FramesDocument* document = GetCurrentDocument();
    if (FrameElement* root = document ? document->GetFrameTree().GetFramesetRoot() : nullptr)
      root->Grow(downwards, growth);
    return;
  }
  const int count = static_cast<int>(children_.size());
  // Rounded up, so the remainder goes to the earlier children: a growth of 10 over four children
  // is given as 3, 3, 3 and 1.
  const int share = growth / count + (growth % count != 0);
  int given = 0;
  for (const auto& child : children_) {
    if (rows_ != downwards) {
      // Children lying side by side across the direction of growth each take all of it, which
      // keeps their far edges level.
      child->Grow(downwards, growth);
      continue;
    }
    const int part = std::min(share, growth - given);
    // Each child first moves by what those before it gained, in the example above by 0, 3, 6 and
    // 9.
    StartAlong(child->rect_, downwards) += given;
    child->Grow(downwards, part);
    given += part;
  }
}

void FrameElement::FillHeight(int height) {
  // Taken once, before the loop changes this node's height. Zero or less leaves everything as it
  // is.
  const int missing = height - rect_.height;
  FrameElement* leaf = FirstLeaf();
  while (leaf && (leaf->IsZeroPixel() || !leaf->device_)) leaf = leaf->NextLeaf();
  // Climbs from the leaf through its ancestors, so each enclosing node gains the same height and
  // whatever follows it moves down. A stack of 500 that must fill 800 gives its leaf 300 more.
  // Only rectangles change here, not views.
  for (FrameElement* node = leaf; node && missing > 0; node = node->parent_) {
    node->rect_.height += missing;
    for (FrameElement* below = node->NextSibling(); below; below = below->NextSibling()) below->rect_.y += missing;
  }
}

}  // namespace torvi
