#include "layout/interaction/view_geometry.h"

#include "browsing/frames/frame_element.h"
#include "browsing/frames_document.h"
#include "display/paint_device.h"
#include "document/html_element.h"
#include "layout/boxes/layout_box.h"

namespace torvi {

Rect GetOwnVisibleRect(const FramesDocument& document) {
  const PaintDevice* device = document.GetVisualDevice();
  if (!device) return document.GetViewRect();
  return device->ScaleRectToDoc(device->GetPlatformViewRect()).Offset(document.GetScrollPosition());
}

Rect GetUnclippedVisibleRect(const FramesDocument& document) {
  const FramesDocument* parent = document.GetParentDocument();
  const Rect own = GetOwnVisibleRect(document);
  return parent ? own.Intersection(GetUnclippedVisibleRect(*parent).Offset(-GetOffsetInParent(document))) : own;
}

Point GetOffsetInParent(const FramesDocument& document) {
  const FrameElement* frame = document.GetFrameElement();
  if (!frame) return {};
  Rect place;
  if (frame->IsInlineFrame()) {
    LayoutBox* box = frame->GetElement() ? frame->GetElement()->layout_box() : nullptr;
    if (box) box->GetRect(frame->GetOwner(), RectKind::Content, place);
  } else if (const PaintDevice* device = document.GetVisualDevice()) {
    place = device->ScaleRectToDoc({frame->GetAbsX(), frame->GetAbsY(), 0, 0});
  }
  return place.Origin() - document.GetScrollPosition();
}

Point GetOffsetInTopDocument(const FramesDocument& document) {
  Point offset;
  for (const FramesDocument* each = &document; each; each = each->GetParentDocument())
    offset += GetOffsetInParent(*each);
  return offset;
}

}  // namespace torvi
