/*
 * Works out which part of a document can be seen and where a framed document lies in those around
 * it. Each step between two documents is one offset, the frame's place minus the inner document's
 * scroll position. Visible rectangles are carried inward by subtracting that offset and cut at
 * each level, while points are carried outward by adding it.
 */
#include "layout/interaction/view_geometry.h"

#include "display/paint_device.h"
#include "document/document_frame.h"
#include "document/document_rendering.h"
#include "document/html_element.h"
#include "layout/boxes/layout_box.h"

namespace torvi {

Rect GetOwnVisibleRect(const DocumentRendering& document) {
  const DocumentView& view = document.GetView();
  const PaintDevice* device = view.GetVisualDevice();
  if (!device) return view.GetViewRect();
  // The device's rectangle is relative to the view, so the scroll position is added to reach
  // document coordinates.
  return device->ScaleRectToDoc(device->GetGeometry().GetPlatformViewRect()).Offset(view.GetScrollPosition());
}

Rect GetUnclippedVisibleRect(const DocumentRendering& document) {
  const DocumentRendering* parent = document.GetParentDocument();
  const Rect own = GetOwnVisibleRect(document);
  return parent ? own.Intersection(GetUnclippedVisibleRect(*parent).Offset(-GetOffsetInParent(document))) : own;
}

Point GetOffsetInParent(const DocumentRendering& document) {
  const DocumentFrame* frame = document.GetFrameElement();
  if (!frame) return {};
  Rect place;
  if (frame->IsInlineFrame()) {
    LayoutBox* box = frame->GetElement() ? frame->GetElement()->layout_box() : nullptr;
    if (box) box->GetRect(frame->GetOwnerParts(), RectKind::Content, place);
  } else if (const PaintDevice* device = document.GetView().GetVisualDevice()) {
    place = device->ScaleRectToDoc({frame->GetAbsX(), frame->GetAbsY(), 0, 0});
  }
  // With a frame at (100, 200) whose document is scrolled by (0, 50), the offset is (100, 150),
  // and the inner point (10, 60) lies at (110, 210) outside.
  return place.Origin() - document.GetView().GetScrollPosition();
}

Point GetOffsetInTopDocument(const DocumentRendering& document) {
  Point offset;
  for (const DocumentRendering* each = &document; each; each = each->GetParentDocument())
    offset += GetOffsetInParent(*each);
  return offset;
}

}  // namespace torvi
