// Building a document's frameset and fitting its frames to the view and the layout mode.

#include "browsing/documents/frameset_layout.h"

#include "browsing/frames/frame_element.h"
#include "browsing/frames/frame_tree.h"
#include "browsing/frames_document.h"
#include "browsing/tab.h"
#include "display/paint_device.h"
#include "document/html_element.h"
#include "document/logical_document.h"

namespace torvi {
namespace {

/// The fewest pixels that hold a length at the device's scale. Cut short, the frames would leave the screen's last
/// row or column empty where the length in units is a fraction of a pixel short of the screen's.
int PixelsHolding(const PaintDevice& device, int units) {
  const int pixels = device.ScaleToScreen(units);
  return device.ScaleToDoc(pixels) < units ? pixels + 1 : pixels;
}

/// In screen pixels. A window that lays its pages out for a size of its own, whatever the zoom, may show only part of
/// the view that the engine paints; its frames divide that size, as a page's lines fill it.
Size GetTopFramesetSize(const PaintDevice& device) {
  const DeviceGeometry& geometry = device.GetGeometry();
  if (!device.LaysOutAtScreenScale() || !device.GetViews().IsMainDevice()) return device.GetScroller().GetVisibleSize();
  const Size layout{geometry.GetRenderingViewportWidth(), geometry.GetRenderingViewportHeight()};
  return layout.IsEmpty() ? device.GetScroller().GetVisibleSize()
                          : Size{PixelsHolding(device, layout.width), PixelsHolding(device, layout.height)};
}

}  // namespace

void FramesetLayout::BuildFrameset(HtmlElement& frameset) {
  document_.DeleteHtmlDocument();
  document_.GetFrameTree()
      .SetFramesetRoot(
          std::make_unique<FrameElement>(document_, FrameElement::Role::Frame, &frameset, MultiLength{}, nullptr))
      .BuildFrameset(nullptr);
  ShowFrameset();
  document_.CheckRefresh();
}

void FramesetLayout::RebuildFrameset() {
  FrameElement& root = *document_.GetFrameTree().GetFramesetRoot();
  FrameElement::FrameList old_frames;
  root.MoveChildrenToList(old_frames);
  root.Reset({}, nullptr);
  root.BuildFrameset(&old_frames);
  for (std::unique_ptr<FrameElement>& unused : old_frames) {
    if (unused) document_.KeepFrameForDeletion(std::move(unused));
  }
  ShowFrameset();
}

void FramesetLayout::ShowFrameset() {
  // The scrollbars of the body that was shown before must go first.
  document_.GetViewPosition().RecalculateLayoutViewSize(ViewSizeChange::KeepPosition);
  LayOutFrameset();
  FrameElement& root = *document_.GetFrameTree().GetFramesetRoot();
  root.UpdateVisualDevices(true);
  root.LoadNewFrames();
}

void FramesetLayout::UpdateFramesetLayout() {
  document_.GetDisplayMode().CheckLayoutMode(ModeCheck::Always);
  if (document_.GetLogicalDocument()) document_.GetProfile()->SetViewMode(document_.GetTab()->GetDocumentMode());
  LayOutFrameset();
}

void FramesetLayout::LayOutFrameset() {
  PaintDevice* device = document_.GetVisualDevice();
  FrameElement* root = document_.GetFrameTree().GetFramesetRoot();
  if (!root || !device) return;
  SetFramesetRootGeometry();
  root->FormatFrames();
  if (document_.GetDisplayMode().GetMode().frame_policy != FramePolicy::Normal) return UpdateFrameGeometry();
  root->UpdateViewRects();
  if (document_.IsCurrent()) device->InvalidateAll();
}

void FramesetLayout::SetFramesetRootGeometry() {
  const PaintDevice* device = document_.GetVisualDevice();
  FrameElement* root = document_.GetFrameTree().GetFramesetRoot();
  if (!root || !device) return;
  const bool grows_with_frame =
      document_.GetDisplayMode().GetMode().AreFramesSmart() && document_.GetFramesetTop() != &document_;
  const Size size = grows_with_frame ? document_.GetFrameElement()->GetNaturalSize() : GetTopFramesetSize(*device);
  root->SetNaturalSize(size);
  root->SetGeometry(Rect::At({}, size));
}

void FramesetLayout::UpdateFrameGeometry() {
  PaintDevice* device = document_.GetVisualDevice();
  FrameElement* root = document_.GetFrameTree().GetFramesetRoot();
  const DocumentMode& mode = document_.GetDisplayMode().GetMode();
  if (!root || !device || mode.frame_policy == FramePolicy::Normal) return;
  const bool scrolls = document_.GetFramesetTop() == &document_;
  root->ArrangeForMode(mode.frame_policy);
  if (scrolls && mode.AreFramesStacked()) root->FillHeight(device->GetScroller().GetVisibleHeight());
  // A frame grown to end with the frames beside it hands the room on to the frames it holds.
  if (const FrameElement* holder = scrolls ? nullptr : document_.GetFrameElement(); holder && mode.AreFramesSmart()) {
    root->Grow(true, holder->GetRect().height - root->GetRect().height);
    root->Grow(false, holder->GetRect().width - root->GetRect().width);
  }
  root->UpdateViewRects();
  if (!scrolls || !document_.IsCurrent()) return;

  ActiveFrames& marks = document_.GetActiveFrames();
  FrameElement* reveal = mode.AreFramesStacked() ? marks.GetFrameToReveal() : nullptr;
  document_.GetViewPosition().RecalculateLayoutViewSize(ViewSizeChange::KeepPosition);
  device->InvalidateAll();
  if (!reveal) return;
  int y = 0;
  for (const FrameElement* frame = reveal; frame && frame != document_.GetFrameElement();
       frame = frame->GetParentAcrossDocuments()) {
    y += frame->GetRect().y;
  }
  document_.GetViewPosition().SetScrollY(device->ScaleToDoc(y));
  marks.SetFrameToReveal(reveal->AllLoaded() ? nullptr : reveal);
}

void FramesetLayout::ApplyFramePolicy() {
  FrameElement* root = document_.GetFrameTree().GetRoot();
  if (!root) return;
  root->ApplyFramePolicy();
  LayOutFrameset();
}

}  // namespace torvi
