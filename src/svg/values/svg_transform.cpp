/*
 * Implements one transform item as a type, up to six numbers and flags for the numbers that were
 * written. The numbers are what gets added, interpolated and measured, while ToMatrix derives a
 * matrix from them whenever one is needed. The flags don't affect the matrix; they steer printing,
 * the filling in of omitted numbers and the centre used by Distance. Code that stores numbers must
 * therefore keep values and flags in step, and must store usable defaults even for numbers it
 * marks as not given.
 */
#include "svg/values/svg_transform.h"

#include <cmath>

#include "foundation/strings/format.h"

namespace torvi {
namespace {

void AppendAscii(WideString& out, std::string_view text) { out.append(text.begin(), text.end()); }

}  // namespace

bool SvgTransformValue::Equals(const SvgValue& other) const {
  const auto* transform = SvgValueAs<SvgTransformValue>(&other);
  // Flags are not compared: translate(5) equals translate(5 0). The type is, so a matrix with the
  // same effect as a translation is still a different value.
  return transform && transform->type == type && transform->ToMatrix().Equals(ToMatrix());
}

Ref<SvgValue> SvgTransformValue::Clone() const {
  Ref<SvgTransformValue> copy = new SvgTransformValue(type);
  copy->values = values;
  copy->given = given;
  copy->CopyFlagsFrom(*this);
  return copy;
}

// Prints an omitted number as omitted, going by the flags: a scale stored as (2, 2) without Second
// prints "scale(2)". %g keeps six significant digits and may use an exponent, which
// SvgTokenizer::ParseNumber can read.
Status SvgTransformValue::PrintValue(WideString& out) const {
  const auto& v = values;
  const bool second = given.Has(SvgTransformGiven::Second);
  switch (type) {
    case SvgTransformType::Matrix:
      AppendAscii(out, Format("matrix(%g %g %g %g %g %g)", double{v[0]}, double{v[1]}, double{v[2]}, double{v[3]},
                              double{v[4]}, double{v[5]}));
      return STATUS_OK;
    case SvgTransformType::Translate:
    case SvgTransformType::Scale:
      AppendAscii(out, Format("%s(%g", type == SvgTransformType::Translate ? "translate" : "scale", double{v[0]}));
      if (second) AppendAscii(out, Format(" %g", double{v[1]}));
      out += u')';
      return STATUS_OK;
    case SvgTransformType::Rotate:
      AppendAscii(out, Format("rotate(%g", double{v[0]}));
      // The centre is printed only when both flags are set, because the grammar accepts a rotate
      // with one or three numbers but not two.
      if (given.HasAll({SvgTransformGiven::Second, SvgTransformGiven::Centre}))
        AppendAscii(out, Format(" %g %g", double{v[1]}, double{v[2]}));
      out += u')';
      return STATUS_OK;
    case SvgTransformType::SkewX:
    case SvgTransformType::SkewY:
      AppendAscii(out, Format("%s(%g)", type == SvgTransformType::SkewX ? "skewX" : "skewY", double{v[0]}));
      return STATUS_OK;
    case SvgTransformType::RefSvg:
      if (second) {
        AppendAscii(out, Format("ref(svg %g %g)", double{v[0]}, double{v[1]}));
      } else {
        out += u"ref(svg)";
      }
      return STATUS_OK;
    default: return STATUS_ERROR;
  }
}

SvgMatrix SvgTransformValue::ToMatrix() const {
  const auto& v = values;
  SvgMatrix m;
  switch (type) {
    case SvgTransformType::Matrix: m.Set(v[0], v[1], v[2], v[3], v[4], v[5]); break;
    case SvgTransformType::Translate:
    case SvgTransformType::RefSvg: m.SetTranslation(v[0], v[1]); break;
    // Reads the second number whether or not it was given. An item holding scale(2) must already
    // have 2 in values[1], or the y scale would be 0.
    case SvgTransformType::Scale: m.SetScale(v[0], v[1]); break;
    case SvgTransformType::Rotate:
      if (v[1] != 0 || v[2] != 0) {
        // Builds the product of a translation to the centre, the rotation and a translation back,
        // in that order, which keeps the centre fixed: rotate(90 10 0) maps (10, 0) to itself.
        m.SetTranslation(v[1], v[2]);
        m.MultiplyRight(SvgMatrix::Rotation(v[0]));
        m.MultiplyRight(SvgMatrix::Translation(-v[1], -v[2]));
      } else {
        m.SetRotation(v[0]);
      }
      break;
    case SvgTransformType::SkewX: m.SetSkewX(v[0]); break;
    case SvgTransformType::SkewY: m.SetSkewY(v[0]); break;
    default: break;
  }
  return m;
}

// Replaces the type too, unlike the other setters, which expect the type to be right already.
void SvgTransformValue::SetMatrix(const SvgMatrix& m) {
  type = SvgTransformType::Matrix;
  values = {m.a, m.b, m.c, m.d, m.e, m.f};
  given = {SvgTransformGiven::First, SvgTransformGiven::Second, SvgTransformGiven::Centre,
           SvgTransformGiven::MatrixTail};
}

void SvgTransformValue::SetOne(float value) {
  values[0] = value;
  given.Set(SvgTransformGiven::First);
}

// The second number is stored even when it was not given, so that ToMatrix can use it; the flag
// alone records that it was left out.
void SvgTransformValue::SetPair(float first, float second, bool second_given) {
  values[0] = first;
  values[1] = second;
  given.Set(SvgTransformGiven::First);
  given.Set(SvgTransformGiven::Second, second_given);
}

void SvgTransformValue::SetRotate(float angle, float cx, float cy, bool centre_given) {
  values[0] = angle;
  values[1] = cx;
  values[2] = cy;
  given.Set(SvgTransformGiven::First);
  given.Set(SvgTransformGivenFlags{SvgTransformGiven::Second, SvgTransformGiven::Centre}, centre_given);
}

void SvgTransformValue::CompleteImplicit() {
  // The Second flag stands for everything optional, so an item that is already complete keeps its
  // numbers.
  if (given.Has(SvgTransformGiven::Second)) return;
  switch (type) {
    case SvgTransformType::Translate: values[1] = 0; break;
    // Copies sx, so scale(3) becomes (3, 3). The flag set at the end makes PrintValue write both
    // numbers from then on.
    case SvgTransformType::Scale: values[1] = values[0]; break;
    case SvgTransformType::Rotate:
      values[1] = values[2] = 0;
      given.Set(SvgTransformGiven::Centre);
      break;
    default: return;
  }
  given.Set(SvgTransformGiven::Second);
}

// Sums number by number and does not multiply matrices: translate(1 2) plus translate(3 4) is
// translate(4 6), and two rotates add their centres as well as their angles. A type without a
// count here, such as RefSvg, is left unchanged and still returns true.
bool SvgTransformValue::Add(const SvgTransformValue& other) {
  if (other.type != type) return false;
  int count = 0;
  switch (type) {
    case SvgTransformType::Matrix: count = 6; break;
    case SvgTransformType::Rotate: count = 3; break;
    case SvgTransformType::Translate:
    case SvgTransformType::Scale: count = 2; break;
    case SvgTransformType::SkewX:
    case SvgTransformType::SkewY: count = 1; break;
    default: break;
  }
  for (int i = 0; i < count; ++i) values[i] += other.values[i];
  return true;
}

// Expects from and to to have the same type and the caller to have set out.type; neither is
// checked or changed here. With t = 0.25, 10 and 20 give 12.5. Each index is read and written
// once, so out may be the same object as from or to.
void SvgTransformValue::Interpolate(SvgTransformValue& out, const SvgTransformValue& from, const SvgTransformValue& to,
                                    float t) {
  const auto blend = [&](int i) { out.values[i] = from.values[i] + (to.values[i] - from.values[i]) * t; };
  // Each type also needs the numbers of the types below it in this chain: matrix, rotate, translate and scale, skew.
  switch (from.type) {
    case SvgTransformType::Matrix:
      for (int i = 3; i < 6; ++i) blend(i);
      out.given.Set(SvgTransformGiven::MatrixTail);
      [[fallthrough]];
    case SvgTransformType::Rotate:
      blend(2);
      out.given.Set(SvgTransformGiven::Centre);
      [[fallthrough]];
    case SvgTransformType::Translate:
    case SvgTransformType::Scale:
      blend(1);
      out.given.Set(SvgTransformGiven::Second);
      [[fallthrough]];
    case SvgTransformType::SkewX:
    case SvgTransformType::SkewY:
      blend(0);
      out.given.Set(SvgTransformGiven::First);
      break;
    default: break;
  }
}

// Translate measures the straight line, so (0, 0) to (3, 4) is 5. Scale averages the two changes:
// (1, 1) to (3, 2) is 1.5. Matrix and RefSvg items have no measure and give 0.
float SvgTransformValue::Distance(const SvgTransformValue& a, const SvgTransformValue& b) {
  if (a.type != b.type) return 0;
  const auto delta = [&](int i) { return b.values[i] - a.values[i]; };
  switch (a.type) {
    case SvgTransformType::Translate: return std::sqrt(delta(0) * delta(0) + delta(1) * delta(1));
    case SvgTransformType::Scale: return (std::fabs(delta(0)) + std::fabs(delta(1))) / 2;
    case SvgTransformType::SkewX:
    case SvgTransformType::SkewY: return std::fabs(delta(0));
    case SvgTransformType::Rotate: {
      // A centre number that was not given counts as 0, whatever is stored.
      const auto centre = [](const SvgTransformValue& v, int i, SvgTransformGiven bit) {
        return v.given.Has(bit) ? v.values[i] : 0.0f;
      };
      const float dx = centre(b, 1, SvgTransformGiven::Second) - centre(a, 1, SvgTransformGiven::Second);
      const float dy = centre(b, 2, SvgTransformGiven::Centre) - centre(a, 2, SvgTransformGiven::Centre);
      // Degrees and half the distance between the centres are added: rotate(0) to rotate(90 6 8)
      // is 90 + 10 / 2 = 95.
      return std::fabs(delta(0)) + std::sqrt(dx * dx + dy * dy) / 2;
    }
    default: return 0;
  }
}

}  // namespace torvi
