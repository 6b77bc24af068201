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
  /// The block that opens the item and whose first line the marker starts, where the marker is inside only for want
  /// of room before the page's edge; null while the item's own first line holds it.
  const VerticalBox* holder() const { return holder_; }
  /// Hands the marker on to the first line of `block`, which opens the item; false where the marker stays.
  bool HandOn(const VerticalBox& block);
  /// With the gap between the marker and the item.
  int width() const { return rect_.width; }
  int ascent() const { return ascent_; }

  /// In the coordinates of the item's box.
  const Rect& rect() const { return rect_; }
  void SetPosition(int x, int baseline) {
    placed_at_ = {x, baseline - ascent_};
    rect_ = Rect::At(placed_at_, rect_.GetSize());
  }
  /// Moves a marker placed on its holder's line into the coordinates of the item's box.
  void MoveFromHolder(const VerticalBox& item);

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
  /// Inside for want of room, where the page asked for it outside.
  bool moved_inside_ = false;
  const VerticalBox* holder_ = nullptr;
  /// Where the line that holds the marker put it, in the coordinates of that line's box.
  Point placed_at_;
};

}  // namespace torvi
