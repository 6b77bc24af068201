#pragma once

#include "foundation/strings/wide_string.h"
#include "platform/geometry.h"
#include "style/css_color.h"

namespace torvi {

class DocumentRendering;
class PaintDevice;
class VerticalBox;
struct LayoutContext;

/// The bullet, number or image of a list item.
class ListItemMarker {
 public:
  int number() const { return number_; }
  void set_number(int number) { number_ = number; }

  /// Chooses what is shown and how large it is.
  void Measure(LayoutContext& context, const VerticalBox& item);
  bool IsShown() const { return shape_ != Shape::None; }
  /// Whether the marker starts the item's first line instead of standing before the box.
  bool IsInside() const { return inside_; }
  /// With the gap between the marker and the item.
  int width() const { return rect_.width; }
  int ascent() const { return ascent_; }

  /// In the coordinates of the item's box.
  const Rect& rect() const { return rect_; }
  void SetPosition(int x, int baseline) { rect_ = Rect::At({x, baseline - ascent_}, rect_.GetSize()); }

  /// The device stands at the item's box.
  void Paint(DocumentRendering& document, PaintDevice& device, const VerticalBox& item, CssColor color) const;

 private:
  enum class Shape : uint8_t { None, Bullet, Text, Image };

  WideString GetText(const VerticalBox& item) const;

  Rect rect_;
  int number_ = 1;
  int ascent_ = 0;
  int gap_ = 0;
  /// The side of a bullet's square.
  int bullet_ = 0;
  /// The width of an image marker's picture, which its box can exceed.
  int image_width_ = 0;
  Shape shape_ = Shape::None;
  bool inside_ = false;
};

}  // namespace torvi
