/*
 * Gives values their shared lifetime, flag and default handling. A value starts with no references
 * and lives until the Release that drops its last one, unless it is static. Printing checks the
 * Inherit flag before it asks the concrete class, and SvgValueCreateDefault maps a kind to a new
 * object.
 */
#include "svg/values/svg_value.h"

#include <cmath>

#include "svg/values/svg_paint.h"
#include "svg/values/svg_path.h"
#include "svg/values/svg_transform.h"
#include "svg/values/svg_value_classes.h"

namespace torvi {

void SvgValue::CopyFlagsFrom(const SvgValue& other) {
  // Saved before the whole flag set is overwritten, since this mark belongs to the object itself.
  const bool target = HasFlag(SvgValueFlag::AnimationTarget);
  flags_ = other.flags_;
  SetFlag(SvgValueFlag::AnimationTarget, target);
}

void SvgValue::AddRef() const {
  if (!static_) ++references_;
}

void SvgValue::Release() const {
  if (static_) return;
  if (--references_ <= 0) delete this;
}

Status SvgValue::PrintWithInherit(WideString& out) const {
  if (HasFlag(SvgValueFlag::Inherit)) {
    out += u"inherit";
    return STATUS_OK;
  }
  return PrintValue(out);
}

Status SvgValueCreateDefault(SvgValueKind kind, SvgValueRef& out) {
  // Cleared first, so a failing kind leaves the caller with null rather than an old value.
  out = nullptr;
  switch (kind) {
    case SvgValueKind::Number: out = new SvgNumberValue(); break;
    case SvgValueKind::Point: out = new SvgPointValue(); break;
    case SvgValueKind::Length: out = new SvgLengthValue(); break;
    case SvgValueKind::Keyword: out = new SvgKeywordValue(); break;
    case SvgValueKind::Color: out = new SvgColorValue(); break;
    case SvgValueKind::Path: out = new SvgPathValue(); break;
    case SvgValueKind::List: return STATUS_ERROR;
    case SvgValueKind::Rect: out = new SvgRectValue(); break;
    case SvgValueKind::Paint: out = new SvgPaintValue(); break;
    case SvgValueKind::Transform: out = new SvgTransformValue(SvgTransformType::Translate); break;
    case SvgValueKind::Matrix: out = new SvgMatrixValue(); break;
    case SvgValueKind::String: out = new SvgStringValue(); break;
    case SvgValueKind::FontSize: out = new SvgFontSizeValue(); break;
    case SvgValueKind::Rotate: out = new SvgRotateValue(); break;
    case SvgValueKind::Time: out = new SvgTimeValue(); break;
    case SvgValueKind::AspectRatio: out = new SvgAspectRatioValue(); break;
    case SvgValueKind::Url: out = new SvgUrlValue(); break;
    case SvgValueKind::BaselineShift: out = new SvgBaselineShiftValue(); break;
    // Goes through the factory because the constructor is private and leaves the keyword null.
    case SvgValueKind::Orient: out = SvgOrientValue::Create(SvgOrientCode::Angle); break;
    default: return SVG_STATUS_WRONG_KIND;
  }
  return STATUS_OK;
}

bool SvgPointsEqual(float a, float b) {
  // About 1.19e-5, not scaled to the operands. From 128 upwards neighbouring floats lie farther
  // apart, so only identical numbers match there; NaN matches nothing.
  constexpr float kTolerance = 100.0f / (1 << 23);
  return std::fabs(a - b) < kTolerance;
}

}  // namespace torvi
