#pragma once

#include <algorithm>
#include <cstdint>
#include <numeric>

#include "foundation/arithmetic.h"
#include "platform/geometry.h"

namespace torvi {

/// Screen pixels per document unit, as a reduced fraction.
class Zoom {
 public:
  constexpr Zoom() = default;
  constexpr explicit Zoom(int percent) {
    percent = std::max(percent, 1);
    const int divisor = std::gcd(percent, 100);
    numerator_ = percent / divisor;
    denominator_ = 100 / divisor;
  }

  constexpr int Percent() const { return numerator_ * (100 / denominator_); }
  constexpr bool IsIdentity() const { return numerator_ == denominator_; }

  constexpr int ToScreen(int length) const {
    return IsIdentity() ? length : MultiplyDivide(length, numerator_, denominator_);
  }
  constexpr Point ToScreen(Point point) const { return {ToScreen(point.x), ToScreen(point.y)}; }
  /// Scales the edges, so that neighbours meet without gaps. A side that is not zero keeps at least one pixel.
  constexpr Rect ToScreen(const Rect& rect) const {
    if (IsIdentity()) return rect;
    Rect scaled = Rect::FromEdges(ToScreen(rect.x), ToScreen(rect.y), ToScreen(rect.Right()), ToScreen(rect.Bottom()));
    if (scaled.width == 0 && rect.width > 0) scaled.width = 1;
    if (scaled.height == 0 && rect.height > 0) scaled.height = 1;
    return scaled;
  }
  /// For sizes that must not depend on where they lie; at least one pixel, unless the length is not positive.
  constexpr int ThicknessToScreen(int length) const { return length > 0 ? std::max(ToScreen(length), 1) : length; }

  /// Rounds up.
  constexpr int ToDocument(int length) const {
    return IsIdentity() ? length : SaturateCast<int>((int64_t{length} * denominator_ + numerator_ - 1) / numerator_);
  }

  /// A document rectangle that holds every unit that may touch the screen rectangle.
  constexpr Rect CoveringDocumentRect(const Rect& screen) const {
    if (IsIdentity()) return screen;
    const auto before = [this](int edge) { return SaturatingSubtract(ToDocument(SaturatingSubtract(edge, 1)), 1); };
    const auto after = [this](int edge) { return ToDocument(SaturatingAdd(edge, 1)); };
    return Rect::FromEdges(before(screen.x), before(screen.y), after(screen.Right()), after(screen.Bottom()));
  }

 private:
  int numerator_ = 1;
  int denominator_ = 1;
};

/// Takes document coordinates to those of a painter, and back.
struct PainterMapping {
  Zoom zoom;
  Point document_origin;  ///< In the painter.

  constexpr Rect ToPainter(const Rect& rect) const { return zoom.ToScreen(rect).Offset(document_origin); }
  constexpr Rect CoveringDocumentRect(const Rect& rect) const {
    return rect.IsEmpty() ? Rect{} : zoom.CoveringDocumentRect(rect.Offset(-document_origin));
  }
};

}  // namespace torvi
