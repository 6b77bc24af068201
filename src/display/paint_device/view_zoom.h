#pragma once

#include <algorithm>
#include <utility>

#include "display/paint_device/zoom.h"

namespace torvi {

/// The zoom of a document view and the conversions between document units and the view's pixels. A paint device is
/// one; code that only converts coordinates takes this.
class ViewZoom {
 public:
  /// A cheap change around a piece of drawing or measuring; returns the previous percentage.
  int SetScale(int percent) { return std::exchange(zoom_, Zoom(percent)).Percent(); }
  int GetScale() const { return zoom_.Percent(); }
  const Zoom& GetZoom() const { return zoom_; }
  int GetTextScale() const { return text_scale_; }
  void SetTextScale(int percent) { text_scale_ = percent; }

  int ScaleToScreen(int length) const { return zoom_.ToScreen(length); }
  int ScaleLineWidthToScreen(int width) const { return std::max(zoom_.ToScreen(width), 1); }
  Point ScalePointToScreen(Point point) const { return zoom_.ToScreen(point); }
  Rect ScaleRectToScreen(const Rect& rect) const { return zoom_.ToScreen(rect); }
  /// Scales the size apart from the position, for shapes that must look the same everywhere.
  Rect ScaleSizeRectToScreen(const Rect& rect) const {
    return Rect::At(zoom_.ToScreen(rect.Origin()),
                    {zoom_.ThicknessToScreen(rect.width), zoom_.ThicknessToScreen(rect.height)});
  }
  int ScaleToDoc(int pixels) const { return zoom_.ToDocument(pixels); }
  Point ScalePointToDoc(Point point) const { return {ScaleToDoc(point.x), ScaleToDoc(point.y)}; }
  Rect ScaleRectToDoc(const Rect& rect) const {
    return Rect::At(ScalePointToDoc(rect.Origin()), {ScaleToDoc(rect.width), ScaleToDoc(rect.height)});
  }

 protected:
  ViewZoom() = default;
  ~ViewZoom() = default;
  void SetZoom(Zoom zoom) { zoom_ = zoom; }

 private:
  Zoom zoom_;
  int text_scale_ = 100;
};

}  // namespace torvi
