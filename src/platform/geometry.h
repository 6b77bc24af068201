#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

namespace torvi {

struct Point {
  int x = 0;
  int y = 0;

  constexpr Point operator+(Point other) const { return {x + other.x, y + other.y}; }
  constexpr Point operator-(Point other) const { return {x - other.x, y - other.y}; }
  constexpr Point operator-() const { return {-x, -y}; }
  constexpr Point& operator+=(Point other) { return *this = *this + other; }
  constexpr Point& operator-=(Point other) { return *this = *this - other; }
  constexpr bool operator==(const Point&) const = default;
};

struct Size {
  int width = 0;
  int height = 0;

  constexpr bool IsEmpty() const { return width <= 0 || height <= 0; }
  constexpr bool operator==(const Size&) const = default;
};

/// A rectangle of pixels. Right() and Bottom() lie just outside it, and saturate.
struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  static constexpr Rect At(Point origin, Size size) { return {origin.x, origin.y, size.width, size.height}; }
  static constexpr Rect FromEdges(int left, int top, int right, int bottom) {
    return {left, top, Narrow(int64_t{right} - left), Narrow(int64_t{bottom} - top)};
  }

  constexpr int Right() const { return Narrow(int64_t{x} + width); }
  constexpr int Bottom() const { return Narrow(int64_t{y} + height); }
  constexpr Point Origin() const { return {x, y}; }
  constexpr Point Center() const { return {x + width / 2, y + height / 2}; }
  constexpr Size GetSize() const { return {width, height}; }
  constexpr bool IsEmpty() const { return width <= 0 || height <= 0; }

  constexpr bool Contains(Point p) const { return p.x >= x && p.y >= y && p.x < Right() && p.y < Bottom(); }
  constexpr bool Contains(const Rect& r) const {
    return r.x >= x && r.y >= y && r.Right() <= Right() && r.Bottom() <= Bottom();
  }
  /// Whether the two overlap as places: a rectangle of no size that lies inside the other meets it. Callers that
  /// need a pixel in common ask SharesPixel.
  constexpr bool Intersects(const Rect& r) const {
    return int64_t{x} < int64_t{r.x} + r.width && int64_t{r.x} < int64_t{x} + width &&
           int64_t{y} < int64_t{r.y} + r.height && int64_t{r.y} < int64_t{y} + height;
  }
  /// Whether the two have at least one pixel in common.
  constexpr bool SharesPixel(const Rect& r) const { return !Intersection(r).IsEmpty(); }

  /// The common pixels. An empty `r` gives all zero and an empty rectangle itself. Rectangles that do not meet give
  /// the gap between them as a width or height of zero or less, at the larger of the two origins: a caller that uses
  /// more than the result's place asks IsEmpty first.
  [[nodiscard]] constexpr Rect Intersection(const Rect& r) const {
    if (r.IsEmpty()) return {};
    if (IsEmpty()) return *this;
    return FromEdges(std::max(x, r.x), std::max(y, r.y), std::min(Right(), r.Right()), std::min(Bottom(), r.Bottom()));
  }

  /// The smallest rectangle around both; an empty one adds nothing.
  [[nodiscard]] constexpr Rect Union(const Rect& r) const {
    if (r.IsEmpty()) return *this;
    if (IsEmpty()) return r;
    return FromEdges(std::min(x, r.x), std::min(y, r.y), std::max(Right(), r.Right()), std::max(Bottom(), r.Bottom()));
  }

  [[nodiscard]] constexpr Rect Offset(int dx, int dy) const {
    return {Narrow(int64_t{x} + dx), Narrow(int64_t{y} + dy), width, height};
  }
  [[nodiscard]] constexpr Rect Offset(Point by) const { return Offset(by.x, by.y); }

  /// Shrunk on every side; a negative amount grows it.
  [[nodiscard]] constexpr Rect Inset(int dx, int dy) const { return {x + dx, y + dy, width - 2 * dx, height - 2 * dy}; }
  [[nodiscard]] constexpr Rect Inset(int amount) const { return Inset(amount, amount); }

  constexpr bool operator==(const Rect&) const = default;

 private:
  static constexpr int Narrow(int64_t value) {
    return static_cast<int>(
        std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  }
};

}  // namespace torvi
