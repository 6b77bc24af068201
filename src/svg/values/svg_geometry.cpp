/*
 * Builds, combines and inverts affine matrices, and gathers points into boxes. The setters replace
 * the whole matrix, while multiplying, translating and scaling change it in place, either after
 * the mapping it already holds or, for MultiplyRight and the Pre forms, before it. Boxes grow
 * through Include alone, which the uniting methods and SvgTransformBounds call with corners.
 */
#include "svg/values/svg_geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "svg/values/svg_value.h"

namespace torvi {
namespace {

float Radians(float degrees) { return degrees * std::numbers::pi_v<float> * (1.0f / 180.0f); }

}  // namespace

SvgMatrix SvgMatrix::Translation(float tx, float ty) { return {1, 0, 0, 1, tx, ty}; }

SvgMatrix SvgMatrix::Scaling(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }

// A non-finite angle counts as 0 and gives the identity. 450 degrees becomes 90, whose cosine
// comes out as a tiny non-zero number and is then set to 0.
SvgMatrix SvgMatrix::Rotation(float degrees) {
  // A whole turn is taken off first, which is exact, so that large angles keep their precision.
  const double radians = Radians(std::isfinite(degrees) ? std::fmod(degrees, 360.0f) : 0);
  float cosine = static_cast<float>(std::cos(radians));
  float sine = static_cast<float>(std::sin(radians));
  if (SvgPointsEqual(cosine, 0)) cosine = 0;
  if (SvgPointsEqual(sine, 0)) sine = 0;
  return {cosine, sine, -sine, cosine, 0, 0};
}

void SvgMatrix::SetSkewX(float degrees) {
  SetIdentity();
  c = static_cast<float>(std::tan(static_cast<double>(Radians(degrees))));
}

void SvgMatrix::SetSkewY(float degrees) {
  SetIdentity();
  b = static_cast<float>(std::tan(static_cast<double>(Radians(degrees))));
}

void SvgMatrix::Set(float na, float nb, float nc, float nd, float ne, float nf) { *this = {na, nb, nc, nd, ne, nf}; }

namespace {

// The product l · r: r applied first.
SvgMatrix Product(const SvgMatrix& l, const SvgMatrix& r) {
  // With l a shift by (10, 0) and r a scale by 2, a is 2 and e is 10, so x = 1 maps to 12;
  // swapped, e would be 20 and x = 1 would map to 22.
  return {l.a * r.a + l.c * r.b, l.b * r.a + l.d * r.b,       l.a * r.c + l.c * r.d,
          l.b * r.c + l.d * r.d, l.a * r.e + l.c * r.f + l.e, l.b * r.e + l.d * r.f + l.f};
}

}  // namespace

// m may be this very matrix, as in Power: Product finishes a new matrix before the assignment
// overwrites anything.
void SvgMatrix::MultiplyLeft(const SvgMatrix& m) {
  if (m.IsIdentity()) return;
  *this = IsIdentity() ? m : Product(m, *this);
}

void SvgMatrix::MultiplyRight(const SvgMatrix& m) {
  if (m.IsIdentity()) return;
  *this = IsIdentity() ? m : Product(*this, m);
}

// Each bit of n decides whether the current square joins the result. For n = 5, binary 101, the
// result takes the matrix itself, skips its square and takes its fourth power.
SvgMatrix SvgMatrix::Power(int64_t n) const {
  SvgMatrix result;
  SvgMatrix square = *this;
  while (n > 0) {
    if (n & 1) result.MultiplyLeft(square);
    square.MultiplyLeft(square);
    n >>= 1;
  }
  return result;
}

void SvgMatrix::Translate(float tx, float ty) {
  e += tx;
  f += ty;
}

void SvgMatrix::Scale(float sx, float sy) {
  a *= sx, c *= sx, e *= sx;
  b *= sy, d *= sy, f *= sy;
}

// The shift passes through the linear part first: with a = 2, a tx of 10 moves e by 20, where
// Translate would move it by 10.
void SvgMatrix::PreTranslate(float tx, float ty) {
  e += a * tx + c * ty;
  f += b * tx + d * ty;
}

void SvgMatrix::PreScale(float sx, float sy) {
  a *= sx, b *= sx;
  c *= sy, d *= sy;
}

SvgPoint SvgMatrix::TransformPoint(float x, float y) const { return {a * x + c * y + e, b * x + d * y + f}; }

bool SvgMatrix::Invert() {
  const float det = a * d - b * c;
  if (det == 0) return false;
  if (IsIdentity()) return true;
  const float k = 1 / det;
  *this = {k * d, -k * b, -k * c, k * a, k * (c * f - d * e), k * (b * e - a * f)};
  return true;
}

float SvgMatrix::ExpansionFactor() const { return std::sqrt(std::fabs(a * d - c * b)); }

float SvgMatrix::ElementAt(int i) const {
  switch (i) {
    case 1: return b;
    case 2: return c;
    case 3: return d;
    case 4: return e;
    case 5: return f;
    default: return a;
  }
}

bool SvgMatrix::IsIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && e == 0 && f == 0; }

bool SvgMatrix::Equals(const SvgMatrix& m) const {
  return a == m.a && b == m.b && c == m.c && d == m.d && e == m.e && f == m.f;
}

void SvgBounds::Include(float x, float y) {
  min_x = std::min(min_x, x), min_y = std::min(min_y, y);
  max_x = std::max(max_x, x), max_y = std::max(max_y, y);
}

// Without this test the FLT_MAX corners of an empty box would stretch this one to the ends of the
// float range.
void SvgBounds::Unite(const SvgBounds& other) {
  if (other.IsEmpty()) return;
  Include(other.min_x, other.min_y);
  Include(other.max_x, other.max_y);
}

void SvgBounds::UniteRect(const SvgRect& rect) {
  if (rect.IsEmpty()) return;
  Include(rect.x, rect.y);
  Include(rect.x + rect.width, rect.y + rect.height);
}

// The test keeps the inverted corners of an empty box from being subtracted. A box of a single
// point is not empty and gives a rectangle of zero size.
SvgRect SvgBounds::ToRect() const {
  if (IsEmpty()) return {};
  return {min_x, min_y, max_x - min_x, max_y - min_y};
}

// All four corners are needed because a rotation or skew can make any of them the outermost.
SvgBounds SvgTransformBounds(const SvgMatrix& m, float x0, float y0, float x1, float y1) {
  SvgBounds box;
  for (const SvgPoint corner : {SvgPoint{x0, y0}, SvgPoint{x0, y1}, SvgPoint{x1, y0}, SvgPoint{x1, y1}}) {
    const SvgPoint p = m.TransformPoint(corner);
    box.Include(p.x, p.y);
  }
  return box;
}

namespace {

// Pixel coordinates stay far from the ends of int, so that sizes can be formed from them.
int ToPixel(double value) {
  constexpr double kLimit = 1 << 30;
  return std::isnan(value) ? 0 : static_cast<int>(std::clamp(value, -kLimit, kLimit));
}

}  // namespace

// The size is taken between rounded edges, not rounded by itself: x = 1.5 with width 2.2 gives x =
// 1 and a far edge of 4, so the width is 3.
SvgPixelRect SvgRectToPixels(const SvgRect& r) {
  const int x = ToPixel(std::trunc(r.x));
  const int y = ToPixel(std::trunc(r.y));
  return {x, y, ToPixel(std::ceil(r.x + r.width)) - x, ToPixel(std::ceil(r.y + r.height)) - y};
}

SvgRect SvgRectInterpolate(const SvgRect& from, const SvgRect& to, float t) {
  return {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, from.width + (to.width - from.width) * t,
          from.height + (to.height - from.height) * t};
}

}  // namespace torvi
