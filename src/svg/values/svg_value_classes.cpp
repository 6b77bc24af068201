/*
 * Implements comparison, copying, printing and editing of the small attribute values. Equals first
 * narrows the other value to its own class, so a different kind compares unequal except through
 * the alternative value, and then looks at the part of the payload that the current mode makes
 * valid. Clone builds an independent object, copying nested angles and held values rather than
 * sharing them; some classes also carry the flags over. PrintValue appends to the caller's string,
 * and composite values pass the work on to the value they hold. Assign overwrites an existing
 * object in place, flags included.
 */
#include "svg/values/svg_value_classes.h"

#include <cmath>

#include "foundation/strings/format.h"

namespace torvi {
namespace {

// Widens char by char, which is right only for ASCII, such as the names and numbers printed here.
void AppendAscii(WideString& out, std::string_view text) { out.append(text.begin(), text.end()); }

template <class T>
const T* Other(const SvgValue& other) {
  return SvgValueAs<T>(&other);
}

}  // namespace

// "%g" keeps six significant digits and drops trailing zeros: 0.5 prints as 0.5, 1234567 as
// 1.23457e+06. Printing a value and reading it back can therefore lose precision.
void SvgAppendNumber(WideString& out, double number) { AppendAscii(out, Format("%g", number)); }

std::string_view SvgLengthUnitText(SvgLengthUnit unit) {
  switch (unit) {
    case SvgLengthUnit::Percent: return "%";
    case SvgLengthUnit::Em: return "em";
    case SvgLengthUnit::Ex: return "ex";
    case SvgLengthUnit::Cm: return "cm";
    case SvgLengthUnit::Mm: return "mm";
    case SvgLengthUnit::In: return "in";
    case SvgLengthUnit::Pt: return "pt";
    case SvgLengthUnit::Pc: return "pc";
    default: return "";
  }
}

void SvgPrintLength(const SvgLength& length, WideString& out) {
  SvgAppendNumber(out, length.value);
  AppendAscii(out, SvgLengthUnitText(length.unit));
}

// Number.

bool SvgNumberValue::Equals(const SvgValue& other) const {
  const auto* number = Other<SvgNumberValue>(other);
  // Exact comparison, without the tolerance of SvgPointsEqual; NaN is unequal even to itself.
  return number && number->value == value;
}
Ref<SvgValue> SvgNumberValue::Clone() const {
  Ref<SvgNumberValue> copy = new SvgNumberValue(value);
  copy->CopyFlagsFrom(*this);
  return copy;
}
Status SvgNumberValue::PrintValue(WideString& out) const {
  SvgAppendNumber(out, value);
  return STATUS_OK;
}

// Point.

bool SvgPointValue::Equals(const SvgValue& other) const {
  const auto* point = Other<SvgPointValue>(other);
  return point && point->x == x && point->y == y;
}
Ref<SvgValue> SvgPointValue::Clone() const { return new SvgPointValue(x, y); }
Status SvgPointValue::PrintValue(WideString& out) const {
  SvgAppendNumber(out, x);
  out += u' ';
  SvgAppendNumber(out, y);
  return STATUS_OK;
}

// Length.

bool SvgLengthValue::Equals(const SvgValue& other) const {
  const auto* other_length = Other<SvgLengthValue>(other);
  return other_length && other_length->length == length;
}
Ref<SvgValue> SvgLengthValue::Clone() const {
  Ref<SvgLengthValue> copy = new SvgLengthValue(length);
  copy->CopyFlagsFrom(*this);
  return copy;
}
Status SvgLengthValue::PrintValue(WideString& out) const {
  SvgPrintLength(length, out);
  return STATUS_OK;
}

// Keyword.

bool SvgKeywordValue::Equals(const SvgValue& other) const {
  const auto* keyword = Other<SvgKeywordValue>(other);
  // A code has meaning only within its table, so equal codes of different tables do not match.
  if (!keyword || keyword->table != table) return false;
  // Every display but none makes an element rendered, which is all that display tells SVG.
  if (table == SvgKeywords::Display && code != kSvgDisplayNone && keyword->code != kSvgDisplayNone &&
      !HasFlag(SvgValueFlag::Inherit) && !keyword->HasFlag(SvgValueFlag::Inherit))
    return true;
  return keyword->code == code;
}
Ref<SvgValue> SvgKeywordValue::Clone() const {
  Ref<SvgKeywordValue> copy = new SvgKeywordValue(code, table);
  copy->CopyFlagsFrom(*this);
  return copy;
}
Status SvgKeywordValue::PrintValue(WideString& out) const {
  const std::string_view name = SvgKeywordName(table, code);
  // Checked before appending, so a failure leaves the output untouched.
  if (name.empty()) return STATUS_ERROR;
  AppendAscii(out, name);
  return STATUS_OK;
}

// Rectangle.

bool SvgRectValue::Equals(const SvgValue& other) const {
  const auto* other_rect = Other<SvgRectValue>(other);
  return other_rect && other_rect->rect == rect;
}
Ref<SvgValue> SvgRectValue::Clone() const { return new SvgRectValue(rect); }
Status SvgRectValue::PrintValue(WideString& out) const {
  AppendAscii(out, Format("%g %g %g %g", double{rect.x}, double{rect.y}, double{rect.width}, double{rect.height}));
  return STATUS_OK;
}

// Matrix.

bool SvgMatrixValue::Equals(const SvgValue& other) const {
  const auto* other_matrix = Other<SvgMatrixValue>(other);
  return other_matrix && other_matrix->matrix.Equals(matrix);
}
// Copies the matrix but no flag, as the point, rectangle and key spline clones do with their
// numbers.
Ref<SvgValue> SvgMatrixValue::Clone() const { return new SvgMatrixValue(matrix); }
Status SvgMatrixValue::PrintValue(WideString&) const { return STATUS_ERROR; }

// Key spline.

bool SvgKeySplineValue::Equals(const SvgValue& other) const {
  const auto* spline = Other<SvgKeySplineValue>(other);
  return spline && spline->x1 == x1 && spline->y1 == y1 && spline->x2 == x2 && spline->y2 == y2;
}
Ref<SvgValue> SvgKeySplineValue::Clone() const { return new SvgKeySplineValue(x1, y1, x2, y2); }
Status SvgKeySplineValue::PrintValue(WideString& out) const {
  AppendAscii(out, Format("%g %g %g %g", double{x1}, double{y1}, double{x2}, double{y2}));
  return STATUS_OK;
}

// String.

bool SvgStringValue::Equals(const SvgValue& other) const {
  const auto* string = Other<SvgStringValue>(other);
  return string && string->text == text;
}
Ref<SvgValue> SvgStringValue::Clone() const {
  Ref<SvgStringValue> copy = new SvgStringValue(text);
  copy->CopyFlagsFrom(*this);
  return copy;
}
Status SvgStringValue::PrintValue(WideString& out) const {
  out += text;
  return STATUS_OK;
}

// Font size.

Status SvgFontSize::SetLength(SvgLength size) {
  // Checked before any write, so a rejected size leaves the old mode and payload in force. The
  // setters write one payload and the mode; payloads of the other modes keep their old values, and
  // only the mode tells which one counts.
  if (size.value < 0) return SVG_STATUS_NEGATIVE_VALUE;
  length = size;
  mode = SvgFontSizeMode::Length;
  return STATUS_OK;
}
void SvgFontSize::SetAbsolute(SvgAbsoluteFontSize size) {
  absolute = size;
  mode = SvgFontSizeMode::Absolute;
}
void SvgFontSize::SetRelative(SvgRelativeFontSize size) {
  relative = size;
  mode = SvgFontSizeMode::Relative;
}
void SvgFontSize::SetComputed(float size) {
  computed = size;
  mode = SvgFontSizeMode::Computed;
}
// Unlike the setters, this puts every payload back to its default before choosing the mode.
void SvgFontSize::Reset(SvgFontSizeMode new_mode) {
  *this = {};
  mode = new_mode;
}
SvgFontSize SvgFontSize::Default() {
  SvgFontSize size;
  size.SetAbsolute(SvgAbsoluteFontSize::Medium);
  return size;
}

// The enum's numbers are codes, not sizes: Medium is code 15 but 16 units, XLarge is code 22 but
// 24 units. A number outside the enum gets the medium size.
float SvgAbsoluteFontSizeInUserUnits(SvgAbsoluteFontSize size) {
  switch (size) {
    case SvgAbsoluteFontSize::XxSmall: return 9;
    case SvgAbsoluteFontSize::XSmall: return 10;
    case SvgAbsoluteFontSize::Small: return 13;
    case SvgAbsoluteFontSize::Medium: return 16;
    case SvgAbsoluteFontSize::Large: return 18;
    case SvgAbsoluteFontSize::XLarge: return 24;
    case SvgAbsoluteFontSize::XxLarge: return 32;
  }
  return 16;
}

namespace {

std::string_view AbsoluteSizeName(SvgAbsoluteFontSize size) {
  switch (size) {
    case SvgAbsoluteFontSize::XxSmall: return "xx-small";
    case SvgAbsoluteFontSize::XSmall: return "x-small";
    case SvgAbsoluteFontSize::Small: return "small";
    case SvgAbsoluteFontSize::Medium: return "medium";
    case SvgAbsoluteFontSize::Large: return "large";
    case SvgAbsoluteFontSize::XLarge: return "x-large";
    case SvgAbsoluteFontSize::XxLarge: return "xx-large";
  }
  return "";
}

}  // namespace

bool SvgFontSizeValue::Equals(const SvgValue& other) const {
  const auto* font_size = Other<SvgFontSizeValue>(other);
  // Sizes of different modes are never converted for comparison: a Length of 16 and a Computed 16
  // are unequal.
  if (!font_size || font_size->size.mode != size.mode) return false;
  const SvgFontSize& o = font_size->size;
  switch (size.mode) {
    case SvgFontSizeMode::Length: return o.length == size.length;
    case SvgFontSizeMode::Absolute: return o.absolute == size.absolute;
    case SvgFontSizeMode::Relative: return o.relative == size.relative;
    // Widened to double before subtracting; the bound is about 1.19e-5.
    case SvgFontSizeMode::Computed: return std::fabs(double{o.computed} - size.computed) < 100.0 / (1 << 23);
    case SvgFontSizeMode::Unset: return false;
  }
  return false;
}
Ref<SvgValue> SvgFontSizeValue::Clone() const {
  Ref<SvgFontSizeValue> copy = new SvgFontSizeValue();
  copy->size = size;
  copy->CopyFlagsFrom(*this);
  return copy;
}
Status SvgFontSizeValue::PrintValue(WideString& out) const {
  switch (size.mode) {
    case SvgFontSizeMode::Length: SvgPrintLength(size.length, out); return STATUS_OK;
    case SvgFontSizeMode::Absolute: {
      const std::string_view name = AbsoluteSizeName(size.absolute);
      // An empty name means a code outside the enum, which fails before anything is appended.
      if (name.empty()) return STATUS_ERROR;
      AppendAscii(out, name);
      return STATUS_OK;
    }
    case SvgFontSizeMode::Relative:
      // Without this test a number outside the enum would print as "larger".
      if (size.relative != SvgRelativeFontSize::Smaller && size.relative != SvgRelativeFontSize::Larger)
        return STATUS_ERROR;
      AppendAscii(out, size.relative == SvgRelativeFontSize::Smaller ? "smaller" : "larger");
      return STATUS_OK;
    default: return STATUS_ERROR;
  }
}

// Time.

SvgTime SvgTimeAdd(SvgTime a, SvgTime b) {
  // The reserved values are the two largest, so the maximum keeps them and lets unresolved win
  // over indefinite. Indefinite plus -500 stays indefinite.
  if (a >= SvgTimeIndefinite || b >= SvgTimeIndefinite) return std::max(a, b);
  SvgTime sum = 0;
  // Overflow needs two operands of the same sign, so the sign of a tells the direction: past the
  // top gives the largest ordinary time, past the bottom the smallest 64-bit number.
  if (__builtin_add_overflow(a, b, &sum)) return a > 0 ? SvgTimeIndefinite - 1 : INT64_MIN;
  // A sum can also land on a reserved value without overflowing: (SvgTimeIndefinite - 1) + 1 would
  // become indefinite, and is held at SvgTimeIndefinite - 1.
  return std::min(sum, SvgTimeIndefinite - 1);
}

bool SvgTimeValue::Equals(const SvgValue& other) const {
  const auto* other_time = Other<SvgTimeValue>(other);
  return other_time && other_time->time == time;
}
Ref<SvgValue> SvgTimeValue::Clone() const {
  Ref<SvgTimeValue> copy = new SvgTimeValue(time);
  copy->CopyFlagsFrom(*this);
  return copy;
}
Status SvgTimeValue::PrintValue(WideString& out) const {
  // The reserved values are tested first because their low 32 bits would print as -2ms and -1ms.
  if (time == SvgTimeIndefinite) {
    out += u"indefinite";
  } else if (time == SvgTimeUnresolved) {
    out += u"unresolved";
  } else {
    AppendAscii(out, Format("%dms", static_cast<int32_t>(static_cast<uint32_t>(time))));
  }
  return STATUS_OK;
}

// Count.

bool SvgCountValue::Equals(const SvgValue& other) const {
  const auto* count = Other<SvgCountValue>(other);
  if (!count || count->has_number != has_number) return false;
  // Two indefinite counts are equal whatever number they carry. The bound of 2^-52 is so tight
  // that ordinary counts must be identical: 2 and the next float, about 2.4e-7 away, differ.
  return !has_number || std::fabs(double{count->number} - number) < 0x1p-52;
}
Ref<SvgValue> SvgCountValue::Clone() const {
  Ref<SvgCountValue> copy = new SvgCountValue(has_number, number);
  copy->CopyFlagsFrom(*this);
  return copy;
}
Status SvgCountValue::PrintValue(WideString& out) const {
  if (has_number) {
    SvgAppendNumber(out, number);
  } else {
    out += u"indefinite";
  }
  return STATUS_OK;
}

// Angle.

bool SvgAngleValue::Equals(const SvgValue& other) const {
  const auto* angle = Other<SvgAngleValue>(other);
  return angle && angle->unit == unit && angle->value == value;
}
// Leaves the flags at their defaults; a caller that needs them sets them on the copy.
Ref<SvgValue> SvgAngleValue::Clone() const { return new SvgAngleValue(value, unit); }
Status SvgAngleValue::PrintValue(WideString& out) const {
  // The number goes out even when its unit has no text: 45 prints "45" when unspecified and "45
  // deg" in degrees.
  SvgAppendNumber(out, value);
  switch (unit) {
    case SvgAngleUnit::Deg: out += u" deg"; break;
    case SvgAngleUnit::Rad: out += u" rad"; break;
    case SvgAngleUnit::Grad: out += u" grad"; break;
    default: break;
  }
  return STATUS_OK;
}
void SvgAngleValue::Assign(const SvgAngleValue& other) {
  SetFlags(other.flags());
  unit = other.unit;
  value = other.value;
}

namespace {

// An unspecified unit counts as degrees throughout the conversions.
bool IsDegrees(SvgAngleUnit unit) { return unit == SvgAngleUnit::Unspecified || unit == SvgAngleUnit::Deg; }

// Each conversion is two single-precision products, in this order, so that results repeat exactly.
float Convert(float value, SvgAngleUnit from, SvgAngleUnit to) {
  // Returned untouched, so no rounding creeps in. Going from Unspecified to Deg therefore changes
  // only the unit in ConvertTo.
  if (from == to || (IsDegrees(from) && IsDegrees(to))) return value;
  if (to == SvgAngleUnit::Grad) {
    // The factors are 10 and 1/9: 90 degrees make 900, then about 100 grads.
    if (IsDegrees(from)) return value * 10.0f * 0.11111111f;
    if (from == SvgAngleUnit::Rad) return value * 200.0f * 0.31830987f;
  }
  if (to == SvgAngleUnit::Rad) {
    // The factors are π and 1/180, so 180 degrees give about 3.14159.
    if (IsDegrees(from)) return value * 3.1415927f * 0.0055555557f;
    if (from == SvgAngleUnit::Grad) return value * 3.1415927f * 0.005f;
  }
  if (IsDegrees(to)) {
    if (from == SvgAngleUnit::Rad) return value * 180.0f * 0.31830987f;
    // The factors are 9 and 1/10: 200 grads make 1800, then about 180 degrees.
    if (from == SvgAngleUnit::Grad) return value * 9.0f * 0.1f;
  }
  // Reached only with a unit outside the enum; the number then passes through unchanged.
  return value;
}

}  // namespace

void SvgAngleValue::ConvertTo(SvgAngleUnit target) {
  // Must come before the unit changes, since the conversion reads the old one.
  value = Convert(value, unit, target);
  unit = target;
}

// Leaves the stored number and unit as they are, unlike ConvertTo.
float SvgAngleValue::Degrees() const { return Convert(value, unit, SvgAngleUnit::Deg); }

// Rotate.

Ref<SvgRotateValue> SvgRotateValue::CreateWithAngle(Ref<SvgAngleValue> angle) {
  // Holds the passed angle itself, not a copy, so later changes to that angle show in this value.
  // With a null angle the value neither prints nor equals another.
  Ref<SvgRotateValue> rotate = new SvgRotateValue(SvgRotateMode::Angle);
  rotate->angle = std::move(angle);
  return rotate;
}
bool SvgRotateValue::Equals(const SvgValue& other) const {
  const auto* rotate = Other<SvgRotateValue>(other);
  if (!rotate || rotate->mode != mode) return false;
  if (mode != SvgRotateMode::Angle) return true;
  // Units count as well as numbers: 180 deg and 200 grad are unequal.
  return angle && rotate->angle && angle->Equals(*rotate->angle);
}
Ref<SvgValue> SvgRotateValue::Clone() const {
  Ref<SvgRotateValue> copy = new SvgRotateValue(mode);
  copy->CopyFlagsFrom(*this);
  if (angle) {
    // Built by hand, because the angle's own Clone drops its flags. SetFlags carries over all of
    // them, AnimationTarget included, which CopyFlagsFrom would leave out.
    copy->angle = new SvgAngleValue(angle->value, angle->unit);
    copy->angle->SetFlags(angle->flags());
  }
  return copy;
}
Status SvgRotateValue::PrintValue(WideString& out) const {
  switch (mode) {
    case SvgRotateMode::Auto: out += u"auto"; return STATUS_OK;
    case SvgRotateMode::AutoReverse: out += u"auto-reverse"; return STATUS_OK;
    case SvgRotateMode::Angle: return angle ? angle->PrintValue(out) : STATUS_ERROR;
    default: return STATUS_ERROR;
  }
}

// preserveAspectRatio.

namespace {

// Indexed by the SvgAlign code minus 1, so the order must follow that enum.
constexpr std::string_view kAlignNames[] = {"none",     "xMinYMin", "xMidYMin", "xMaxYMin", "xMinYMid",
                                            "xMidYMid", "xMaxYMid", "xMinYMax", "xMidYMax", "xMaxYMax"};

}  // namespace

bool SvgAspectRatioValue::Equals(const SvgValue& other) const {
  const auto* aspect = Other<SvgAspectRatioValue>(other);
  return aspect && aspect->align == align && aspect->meet_or_slice == meet_or_slice && aspect->defer == defer;
}
// Copies the three settings but no flag, whereas Assign takes the flags too.
Ref<SvgValue> SvgAspectRatioValue::Clone() const {
  Ref<SvgAspectRatioValue> copy = new SvgAspectRatioValue();
  copy->align = align;
  copy->meet_or_slice = meet_or_slice;
  copy->defer = defer;
  return copy;
}
Status SvgAspectRatioValue::PrintValue(WideString& out) const {
  const int index = static_cast<int>(align) - 1;
  // XMidYMid is code 6, so index 5 gives "xMidYMid". The range is checked before "defer " is
  // written, so that an error appends nothing.
  if (index < 0 || index >= static_cast<int>(std::size(kAlignNames))) return STATUS_ERROR;
  if (defer) out += u"defer ";
  AppendAscii(out, kAlignNames[index]);
  if (meet_or_slice == SvgMeetOrSlice::Slice) out += u" slice";
  return STATUS_OK;
}
void SvgAspectRatioValue::Assign(const SvgAspectRatioValue& other) {
  SetFlags(other.flags());
  align = other.align;
  meet_or_slice = other.meet_or_slice;
  defer = other.defer;
}

// Baseline shift.

bool SvgBaselineShiftValue::Equals(const SvgValue& other) const {
  const auto* baseline = Other<SvgBaselineShiftValue>(other);
  if (!baseline || baseline->shift.mode != shift.mode) return false;
  // A length left over from another mode is ignored: two Sub shifts are equal even if their
  // lengths differ.
  return shift.mode != SvgBaselineShiftMode::Length || baseline->shift.length == shift.length;
}
Ref<SvgValue> SvgBaselineShiftValue::Clone() const {
  Ref<SvgBaselineShiftValue> copy = new SvgBaselineShiftValue(shift);
  copy->CopyFlagsFrom(*this);
  return copy;
}
Status SvgBaselineShiftValue::PrintValue(WideString& out) const {
  switch (shift.mode) {
    case SvgBaselineShiftMode::Baseline: out += u"baseline"; break;
    case SvgBaselineShiftMode::Sub: out += u"sub"; break;
    case SvgBaselineShiftMode::Super: out += u"super"; break;
    case SvgBaselineShiftMode::Length: SvgPrintLength(shift.length, out); break;
  }
  return STATUS_OK;
}

// Orient.

Ref<SvgOrientValue> SvgOrientValue::Create(SvgOrientCode code, Ref<SvgAngleValue> angle) {
  // The constructor leaves the keyword null, yet code() reads it without a check, so Create and
  // Clone must set it before handing the value out. An angle given with Auto is kept but takes no
  // part in printing or equality.
  Ref<SvgOrientValue> orient = new SvgOrientValue();
  orient->keyword = new SvgKeywordValue(static_cast<int32_t>(code));
  if (code == SvgOrientCode::Angle && !angle) angle = new SvgAngleValue();
  orient->angle = std::move(angle);
  return orient;
}
bool SvgOrientValue::Equals(const SvgValue& other) const {
  const auto* orient = Other<SvgOrientValue>(other);
  if (!orient || orient->keyword->code != keyword->code) return false;
  if (code() != SvgOrientCode::Angle) return true;
  return angle && orient->angle && angle->Equals(*orient->angle);
}
Ref<SvgValue> SvgOrientValue::Clone() const {
  Ref<SvgOrientValue> copy = new SvgOrientValue();
  copy->CopyFlagsFrom(*this);
  // The temporary that Clone returns lives to the end of this statement, long enough for the copy
  // to take its own reference through the raw pointer.
  copy->keyword = static_cast<SvgKeywordValue*>(keyword->Clone().get());
  if (angle) copy->angle = static_cast<SvgAngleValue*>(angle->Clone().get());
  return copy;
}
Status SvgOrientValue::PrintValue(WideString& out) const {
  switch (code()) {
    case SvgOrientCode::Auto: out += u"auto"; return STATUS_OK;
    case SvgOrientCode::Angle:
      // Create supplies an angle, but Assign can clear it and the field is public; a missing one
      // prints as 0.
      if (angle) return angle->PrintValue(out);
      out += u"0";
      return STATUS_OK;
  }
  return STATUS_ERROR;
}
// Switches the keyword too, so an auto value becomes an angle. SetAngleFrom changes the angle
// alone.
void SvgOrientValue::SetAngleDegrees(float degrees) {
  if (!angle) angle = new SvgAngleValue();
  angle->Set(degrees, SvgAngleUnit::Deg);
  keyword->code = static_cast<int32_t>(SvgOrientCode::Angle);
}
void SvgOrientValue::SetAngleFrom(const SvgAngleValue& other) {
  // An existing angle is edited in place, so its other holders see the change. The keyword keeps
  // its code: an auto value stays auto until the caller changes it.
  if (angle) {
    angle->Assign(other);
  } else {
    angle = static_cast<SvgAngleValue*>(other.Clone().get());
  }
}
void SvgOrientValue::Assign(const SvgOrientValue& other) {
  SetFlags(other.flags());
  if (other.angle) {
    if (!angle) angle = new SvgAngleValue();
    // Copies the contents instead of sharing the reference, so later edits of one value do not
    // reach the other.
    angle->Assign(*other.angle);
  } else {
    angle = nullptr;
  }
  keyword->code = other.keyword->code;
}
// Uses the angle whatever the keyword says; a value without an angle gives 0.
float SvgOrientValue::SnapToQuadrant() const { return angle ? SnapToQuadrant(angle->Degrees()) : 0; }

// A boundary belongs to the quadrant above it: 44.9 gives 0, 45 gives 90, 135 gives 180 and 235
// gives 270.
float SvgOrientValue::SnapToQuadrant(float degrees) {
  if (degrees < 45) return 0;
  if (degrees < 135) return 90;
  if (degrees < 235) return 180;
  return 270;
}

// Navigation target.

bool SvgNavTargetValue::Equals(const SvgValue& other) const {
  const auto* target = Other<SvgNavTargetValue>(other);
  if (!target || target->mode != mode) return false;
  // A reference without text equals nothing, itself included. In the other modes the text is
  // ignored.
  return mode != SvgNavTargetMode::Reference || (!text.empty() && !target->text.empty() && text == target->text);
}
Ref<SvgValue> SvgNavTargetValue::Clone() const {
  Ref<SvgNavTargetValue> copy = new SvgNavTargetValue(mode);
  copy->CopyFlagsFrom(*this);
  copy->text = text;
  return copy;
}
Status SvgNavTargetValue::PrintValue(WideString& out) const {
  // A reference without text falls through and prints "auto"; with the text "#next" it prints
  // "url(#next)".
  if (mode == SvgNavTargetMode::Reference && !text.empty()) {
    out += u"url(";
    out += text;
    out += u")";
  } else {
    out += mode == SvgNavTargetMode::Self ? u"self" : u"auto";
  }
  return STATUS_OK;
}
// Only the text changes, so the caller sets the mode to Reference. The argument must not be a view
// of this value's own text, which is cleared first. With the prefix, "next" becomes "#next" and
// "#next" stays as it is; an empty reference leaves no lone '#'.
void SvgNavTargetValue::SetReference(WideView reference, bool prefix) {
  text.clear();
  if (reference.empty()) return;
  if (prefix && reference.front() != u'#') text += u'#';
  text += reference;
}
void SvgNavTargetValue::Assign(const SvgNavTargetValue& other) {
  SetFlags(other.flags());
  mode = other.mode;
  text = other.text;
}

// Alternative.

bool SvgAlternativeValue::Equals(const SvgValue& other) const {
  // An empty alternative equals nothing, not even another empty one.
  if (!held) return false;
  const auto* alternative = Other<SvgAlternativeValue>(other);
  // The wrapper is transparent from this side: an alternative holding the number 3 equals a plain
  // number 3. Asked the other way round, the number's own kind check answers false.
  if (!alternative) return held->Equals(other);
  return alternative->held && held->Equals(*alternative->held);
}
std::optional<SvgAnimationView> SvgAlternativeValue::GetAnimationView() {
  // The view may point into the held value, so it must not be used after that value is replaced or
  // released.
  return held ? held->GetAnimationView() : std::nullopt;
}
Ref<SvgValue> SvgAlternativeValue::Clone() const {
  // The held value is cloned as well, so either wrapper can be changed without touching the other.
  Ref<SvgAlternativeValue> copy = new SvgAlternativeValue(held ? held->Clone() : nullptr);
  copy->CopyFlagsFrom(*this);
  return copy;
}
// Goes straight to the held value's PrintValue, so an Inherit flag on the held value is not
// consulted here.
Status SvgAlternativeValue::PrintValue(WideString& out) const { return held ? held->PrintValue(out) : STATUS_ERROR; }

}  // namespace torvi
