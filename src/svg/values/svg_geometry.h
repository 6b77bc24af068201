// Matrices, rectangles and boxes of SVG geometry, all in single precision.
#pragma once

#include <cfloat>
#include <cstdint>

namespace torvi {

struct SvgPoint {
  float x = 0, y = 0;
  bool operator==(const SvgPoint&) const = default;
};

/// A 2x3 affine matrix: (x, y) maps to (a·x + c·y + e, b·x + d·y + f). A · B applies B first.
struct SvgMatrix {
  float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  static SvgMatrix Identity() { return {}; }
  static SvgMatrix Translation(float tx, float ty);
  static SvgMatrix Scaling(float sx, float sy);
  static SvgMatrix Rotation(float degrees);

  void SetIdentity() { *this = {}; }
  void SetTranslation(float tx, float ty) { *this = Translation(tx, ty); }
  /// Only a and d set; the others 0.
  void SetScale(float sx, float sy) { *this = Scaling(sx, sy); }
  /// A cosine or sine within SvgPointsEqual of 0 is 0, so that right angles are exact.
  void SetRotation(float degrees) { *this = Rotation(degrees); }
  void SetSkewX(float degrees);
  void SetSkewY(float degrees);
  void Set(float a, float b, float c, float d, float e, float f);
  void CopyFrom(const SvgMatrix& m) { *this = m; }

  /// this := m · this (m applied after this).
  void MultiplyLeft(const SvgMatrix& m);
  /// this := this · m (m applied first).
  void MultiplyRight(const SvgMatrix& m);
  /// This matrix applied n times, the identity for n <= 0; by squaring, so that a long repeat costs little.
  SvgMatrix Power(int64_t n) const;
  /// A translation or scale applied after this.
  void Translate(float tx, float ty);
  void Scale(float sx, float sy);
  /// A translation or scale applied before this.
  void PreTranslate(float tx, float ty);
  void PreScale(float sx, float sy);

  SvgPoint TransformPoint(float x, float y) const;
  SvgPoint TransformPoint(SvgPoint p) const { return TransformPoint(p.x, p.y); }
  /// False, leaving the matrix, when it is singular.
  bool Invert();
  /// How much the matrix scales lengths: the square root of the absolute determinant.
  float ExpansionFactor() const;
  /// The matrix element i of a-f; a for an index beyond f.
  float ElementAt(int i) const;

  bool IsIdentity() const;
  bool Equals(const SvgMatrix& m) const;
  bool operator==(const SvgMatrix& m) const { return Equals(m); }
};

/// A rectangle as x, y, width and height.
struct SvgRect {
  float x = 0, y = 0, width = 0, height = 0;

  bool IsEmpty() const { return width <= 0 || height <= 0; }
  bool operator==(const SvgRect&) const = default;
};

/// A box as its minimum and maximum corners; an empty box has its minima above its maxima.
struct SvgBounds {
  float min_x = FLT_MAX, min_y = FLT_MAX, max_x = -FLT_MAX, max_y = -FLT_MAX;

  bool IsEmpty() const { return min_x > max_x || min_y > max_y; }
  void Include(float x, float y);
  /// An empty other box changes nothing.
  void Unite(const SvgBounds& other);
  /// An empty rectangle changes nothing.
  void UniteRect(const SvgRect& rect);
  SvgRect ToRect() const;
  bool operator==(const SvgBounds&) const = default;
};

/// The box of the four mapped corners of (x0, y0)-(x1, y1).
SvgBounds SvgTransformBounds(const SvgMatrix& m, float x0, float y0, float x1, float y1);

/// Whole pixels that cover the rectangle: x and y truncated, the far sides rounded up.
struct SvgPixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const SvgPixelRect&) const = default;
};
SvgPixelRect SvgRectToPixels(const SvgRect& r);
SvgRect SvgRectInterpolate(const SvgRect& from, const SvgRect& to, float t);

}  // namespace torvi
