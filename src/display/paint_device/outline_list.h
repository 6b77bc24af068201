#pragma once

#include <vector>

#include "display/paint_device/border_line.h"

namespace torvi {

class HtmlElement;

/// The outline of one element, in document units.
struct OutlineRecord {
  const HtmlElement* owner = nullptr;
  int width = 0;
  int offset = 0;
  PaintColor color = PaintColor::Current();
  BorderStyle style = BorderStyle::Solid;
  std::vector<Rect> rects;  ///< Each reaches to the outer edge of the line.
  Rect box;

  /// The edges of the union of the rectangles, mitred at outer and inner corners.
  std::vector<BorderLine> Edges() const;
};

/// The outlines of a paint pass, and the boxes of those on the screen. An outline reaches beyond its element and
/// depends on all its fragments, so it is always repainted as a whole.
class OutlineList {
 public:
  /// Forgets the boxes outside `visible`, and returns `area` grown over those that it meets.
  Rect BeginPass(const Rect& area, const Rect& visible);
  /// Returns the boxes of the outlines that reach beyond what was painted and were not on the screen before.
  std::vector<Rect> EndPass();
  Rect GrowByOutlines(Rect rect) const;
  /// The boxes of the outlines on the screen whose lines do not lie wholly inside `area`.
  std::vector<Rect> BoxesReachingOutOf(const Rect& area) const;

  void Begin(OutlineRecord outline);
  /// `rect` is clipped already.
  void AddRect(const Rect& rect);
  void End();
  const std::vector<OutlineRecord>& Recorded() const { return recorded_; }

 private:
  struct ShownOutline {
    Rect box;
    int width = 0;
  };

  std::vector<OutlineRecord> recorded_;
  std::vector<size_t> open_;
  std::vector<ShownOutline> shown_;
  std::vector<Rect> boxes_being_repainted_;
  Rect painted_area_;
};

}  // namespace torvi
