// The value classes of SVG attributes whose payload is a few numbers, a keyword or a text.
#pragma once

#include <cstdint>

#include "svg/values/svg_geometry.h"
#include "svg/values/svg_keywords.h"
#include "svg/values/svg_value.h"
#include "url/url.h"

namespace torvi {

/// Units of a length. 258 is never read and prints like a plain number.
enum class SvgLengthUnit : int32_t {
  Number = 256,
  Percent = 257,
  Reserved = 258,
  Em = 259,
  Ex = 260,
  Px = 261,
  Cm = 262,
  Mm = 263,
  In = 264,
  Pt = 265,
  Pc = 266,
};
/// The unit's text as lengths print it: empty for plain numbers and px.
std::string_view SvgLengthUnitText(SvgLengthUnit unit);

struct SvgLength {
  float value = 0;
  SvgLengthUnit unit = SvgLengthUnit::Number;
  bool operator==(const SvgLength&) const = default;
};
/// "%g" and the unit's text.
void SvgPrintLength(const SvgLength& length, WideString& out);
/// A float as "%g" prints it, the same in every locale.
void SvgAppendNumber(WideString& out, double number);

class SvgNumberValue final : public SvgValue {
 public:
  static constexpr SvgValueKind kKind = SvgValueKind::Number;
  explicit SvgNumberValue(float number = 0) : SvgValue(kKind), value(number) {}
  bool Equals(const SvgValue& other) const override;
  std::optional<SvgAnimationView> GetAnimationView() override {
    return SvgAnimationView{&value, SvgAnimationViewCode::Number};
  }
  Ref<SvgValue> Clone() const override;
  Status PrintValue(WideString& out) const override;

  float value;
};

class SvgPointValue final : public SvgValue {
 public:
  static constexpr SvgValueKind kKind = SvgValueKind::Point;
  SvgPointValue(float point_x = 0, float point_y = 0) : SvgValue(kKind), x(point_x), y(point_y) {}
  bool Equals(const SvgValue& other) const override;
  std::optional<SvgAnimationView> GetAnimationView() override {
    return SvgAnimationView{this, SvgAnimationViewCode::Point};
  }
  /// Copies x and y, no flag.
  Ref<SvgValue> Clone() const override;
  Status PrintValue(WideString& out) const override;

  float x, y;
};

class SvgLengthValue final : public SvgValue {
 public:
  static constexpr SvgValueKind kKind = SvgValueKind::Length;
  explicit SvgLengthValue(SvgLength length = {}) : SvgValue(kKind), length(length) {}
  SvgLengthValue(float value, SvgLengthUnit unit) : SvgLengthValue(SvgLength{value, unit}) {}
  bool Equals(const SvgValue& other) const override;
  std::optional<SvgAnimationView> GetAnimationView() override {
    return SvgAnimationView{&length, SvgAnimationViewCode::Length};
  }
  Ref<SvgValue> Clone() const override;
  /// A px length prints as its bare number.
  Status PrintValue(WideString& out) const override;

  SvgLength length;
};

/// A keyword of one of the keyword tables.
class SvgKeywordValue final : public SvgValue {
 public:
  static constexpr SvgValueKind kKind = SvgValueKind::Keyword;
  SvgKeywordValue(int32_t keyword_code = 0, SvgKeywords keyword_table = SvgKeywords::None)
      : SvgValue(kKind), code(keyword_code), table(keyword_table) {}
  /// Same table and code; but in the display table any two codes but "none" are equal, unless one is "inherit".
  bool Equals(const SvgValue& other) const override;
  std::optional<SvgAnimationView> GetAnimationView() override {
    return SvgAnimationView{this, SvgAnimationViewCode::Keyword};
  }
  Ref<SvgValue> Clone() const override;
  /// STATUS_ERROR for a code that its table lacks.
  Status PrintValue(WideString& out) const override;

  int32_t code;
  SvgKeywords table;
};

class SvgRectValue final : public SvgValue {
 public:
  static constexpr SvgValueKind kKind = SvgValueKind::Rect;
  explicit SvgRectValue(SvgRect rectangle = {}) : SvgValue(kKind), rect(rectangle) {}
  bool Equals(const SvgValue& other) const override;
  std::optional<SvgAnimationView> GetAnimationView() override {
    return SvgAnimationView{&rect, SvgAnimationViewCode::Rect};
  }
  /// Copies the four numbers, no flag.
  Ref<SvgValue> Clone() const override;
  Status PrintValue(WideString& out) const override;

  SvgRect rect;
};

class SvgMatrixValue final : public SvgValue {
 public:
  static constexpr SvgValueKind kKind = SvgValueKind::Matrix;
  explicit SvgMatrixValue(SvgMatrix m = {}) : SvgValue(kKind), matrix(m) {}
  bool Equals(const SvgValue& other) const override;
  std::optional<SvgAnimationView> GetAnimationView() override {
    return SvgAnimationView{&matrix, SvgAnimationViewCode::Matrix};
  }
  Ref<SvgValue> Clone() const override;
  /// A matrix has no text form.
  Status PrintValue(WideString& out) const override;

  SvgMatrix matrix;
};

class SvgKeySplineValue final : public SvgValue {
 public:
  static constexpr SvgValueKind kKind = SvgValueKind::KeySpline;
  SvgKeySplineValue(float sx1, float sy1, float sx2, float sy2) : SvgValue(kKind), x1(sx1), y1(sy1), x2(sx2), y2(sy2) {}
  bool Equals(const SvgValue& other) const override;
  Ref<SvgValue> Clone() const override;
  Status PrintValue(WideString& out) const override;

  float x1, y1, x2, y2;
};

class SvgStringValue final : public SvgValue {
 public:
  static constexpr SvgValueKind kKind = SvgValueKind::String;
  explicit SvgStringValue(WideView string = {}) : SvgValue(kKind), text(string) {}
  bool Equals(const SvgValue& other) const override;
  std::optional<SvgAnimationView> GetAnimationView() override {
    return SvgAnimationView{this, SvgAnimationViewCode::String};
  }
  Ref<SvgValue> Clone() const override;
  Status PrintValue(WideString& out) const override;
  void SetText(WideView string) { text = string; }

  WideString text;
};

/// The absolute font-size keywords, by their size codes.
enum class SvgAbsoluteFontSize : int32_t {
  XxSmall = 9,
  XSmall = 10,
  Small = 12,
  Medium = 15,
  Large = 18,
  XLarge = 22,
  XxLarge = 26,
};
enum class SvgRelativeFontSize : int32_t { Smaller = 0, Larger = 1 };
enum class SvgFontSizeMode : int32_t { Length = 0, Absolute = 1, Relative = 2, Computed = 3, Unset = 4 };

struct SvgFontSize {
  SvgLength length;
  SvgAbsoluteFontSize absolute = SvgAbsoluteFontSize::Medium;
  SvgRelativeFontSize relative = SvgRelativeFontSize::Smaller;
  float computed = 0;  ///< In user units.
  SvgFontSizeMode mode = SvgFontSizeMode::Unset;

  /// SVG_STATUS_NEGATIVE_VALUE, changing nothing, for a negative length.
  Status SetLength(SvgLength size);
  void SetAbsolute(SvgAbsoluteFontSize size);
  void SetRelative(SvgRelativeFontSize size);
  void SetComputed(float size);
  void Reset(SvgFontSizeMode new_mode = SvgFontSizeMode::Unset);
  /// "medium", which readers take where the attribute is absent.
  static SvgFontSize Default();
};

/// The size of a keyword in user units: the CSS 2.1 §15.7 scale around a medium of 16 px.
float SvgAbsoluteFontSizeInUserUnits(SvgAbsoluteFontSize size);

class SvgFontSizeValue final : public SvgValue {
 public:
  static constexpr SvgValueKind kKind = SvgValueKind::FontSize;
  SvgFontSizeValue() : SvgValue(kKind) {}
  /// Two unset sizes are never equal; computed sizes within 100 × 2^-23.
  bool Equals(const SvgValue& other) const override;
  std::optional<SvgAnimationView> GetAnimationView() override {
    return SvgAnimationView{&size, SvgAnimationViewCode::FontSize};
  }
  Ref<SvgValue> Clone() const override;
  /// Computed and unset sizes have no text form.
  Status PrintValue(WideString& out) const override;

  SvgFontSize size;
};

/// Milliseconds of document time. The two largest values are reserved.
using SvgTime = int64_t;
inline constexpr SvgTime SvgTimeIndefinite = 0x7FFFFFFFFFFFFFFE;
inline constexpr SvgTime SvgTimeUnresolved = 0x7FFFFFFFFFFFFFFF;
/// Saturates at the reserved values rather than reaching them.
SvgTime SvgTimeAdd(SvgTime a, SvgTime b);

class SvgTimeValue final : public SvgValue {
 public:
  static constexpr SvgValueKind kKind = SvgValueKind::Time;
  explicit SvgTimeValue(SvgTime milliseconds = SvgTimeUnresolved) : SvgValue(kKind), time(milliseconds) {}
  bool Equals(const SvgValue& other) const override;
  Ref<SvgValue> Clone() const override;
  /// "indefinite", "unresolved" or the low 32 bits as "%dms".
  Status PrintValue(WideString& out) const override;

  SvgTime time;
};

/// A repeat count: a number, or indefinite when it has none.
class SvgCountValue final : public SvgValue {
 public:
  static constexpr SvgValueKind kKind = SvgValueKind::Count;
  SvgCountValue(bool is_number = false, float count = 0) : SvgValue(kKind), has_number(is_number), number(count) {}
  bool Equals(const SvgValue& other) const override;
  Ref<SvgValue> Clone() const override;
  Status PrintValue(WideString& out) const override;

  bool has_number;
  float number;
};

enum class SvgAngleUnit : int32_t { Unspecified = 1, Deg = 2, Rad = 3, Grad = 4 };

class SvgAngleValue final : public SvgValue {
 public:
  static constexpr SvgValueKind kKind = SvgValueKind::Angle;
  SvgAngleValue(float angle = 0, SvgAngleUnit angle_unit = SvgAngleUnit::Unspecified)
      : SvgValue(kKind), value(angle), unit(angle_unit) {}
  /// Same unit and number; no conversion between units.
  bool Equals(const SvgValue& other) const override;
  Ref<SvgValue> Clone() const override;
  Status PrintValue(WideString& out) const override;

  void Set(float angle, SvgAngleUnit angle_unit) { value = angle, unit = angle_unit; }
  /// Flags, unit and number.
  void Assign(const SvgAngleValue& other);
  void ConvertTo(SvgAngleUnit target);
  float Degrees() const;

  float value;
  SvgAngleUnit unit;
};

enum class SvgRotateMode : int32_t { Auto = 0, AutoReverse = 1, Angle = 2, Unset = 3 };

/// The rotate attribute of animateMotion.
class SvgRotateValue final : public SvgValue {
 public:
  static constexpr SvgValueKind kKind = SvgValueKind::Rotate;
  explicit SvgRotateValue(SvgRotateMode rotate_mode = SvgRotateMode::Unset) : SvgValue(kKind), mode(rotate_mode) {}
  static Ref<SvgRotateValue> CreateWithAngle(Ref<SvgAngleValue> angle);
  bool Equals(const SvgValue& other) const override;
  Ref<SvgValue> Clone() const override;
  Status PrintValue(WideString& out) const override;

  SvgRotateMode mode;
  Ref<SvgAngleValue> angle;
};

enum class SvgAlign : int32_t {
  None = 1,
  XMinYMin = 2,
  XMidYMin = 3,
  XMaxYMin = 4,
  XMinYMid = 5,
  XMidYMid = 6,
  XMaxYMid = 7,
  XMinYMax = 8,
  XMidYMax = 9,
  XMaxYMax = 10,
};
enum class SvgMeetOrSlice : int32_t { Meet = 1, Slice = 2 };

class SvgAspectRatioValue final : public SvgValue {
 public:
  static constexpr SvgValueKind kKind = SvgValueKind::AspectRatio;
  SvgAspectRatioValue() : SvgValue(kKind) {}
  bool Equals(const SvgValue& other) const override;
  std::optional<SvgAnimationView> GetAnimationView() override {
    return SvgAnimationView{this, SvgAnimationViewCode::AspectRatio};
  }
  Ref<SvgValue> Clone() const override;
  /// "meet" is never printed.
  Status PrintValue(WideString& out) const override;
  void Assign(const SvgAspectRatioValue& other);

  SvgAlign align = SvgAlign::XMidYMid;
  SvgMeetOrSlice meet_or_slice = SvgMeetOrSlice::Meet;
  bool defer = false;
};

class HtmlElement;

/// A reference to a resource: the text as written and the address it resolves to.
class SvgUrlValue final : public SvgValue {
 public:
  static constexpr SvgValueKind kKind = SvgValueKind::Url;
  SvgUrlValue(WideView reference = {}, Url resolved = {});
  ~SvgUrlValue() override;
  /// Compares the texts.
  bool Equals(const SvgValue& other) const override;
  std::optional<SvgAnimationView> GetAnimationView() override {
    return SvgAnimationView{this, SvgAnimationViewCode::Url};
  }
  Ref<SvgValue> Clone() const override;
  Status PrintValue(WideString& out) const override;

  void Set(Url resolved, WideView reference);
  void Assign(const SvgUrlValue& other);
  const Url& GetUrl() const { return url; }
  /// Resolves the text against the document's address and the xml:base attributes above the element, and keeps it.
  const Url& GetResolvedUrl(const Url& document_url, const HtmlElement* element);

  Url url;
  WideString text;
};

enum class SvgBaselineShiftMode : int32_t { Baseline = 0, Sub = 1, Super = 2, Length = 3 };

struct SvgBaselineShift {
  SvgLength length;
  SvgBaselineShiftMode mode = SvgBaselineShiftMode::Baseline;
  bool operator==(const SvgBaselineShift&) const = default;
};

class SvgBaselineShiftValue final : public SvgValue {
 public:
  static constexpr SvgValueKind kKind = SvgValueKind::BaselineShift;
  explicit SvgBaselineShiftValue(SvgBaselineShift baseline_shift = {}) : SvgValue(kKind), shift(baseline_shift) {}
  bool Equals(const SvgValue& other) const override;
  std::optional<SvgAnimationView> GetAnimationView() override {
    return SvgAnimationView{&shift, SvgAnimationViewCode::BaselineShift};
  }
  Ref<SvgValue> Clone() const override;
  Status PrintValue(WideString& out) const override;

  SvgBaselineShift shift;
};

/// The keyword codes of an orient value.
enum class SvgOrientCode : int32_t { Auto = 1, Angle = 2 };

/// orient of markers and the glyph orientations: "auto" or an angle.
class SvgOrientValue final : public SvgValue {
 public:
  static constexpr SvgValueKind kKind = SvgValueKind::Orient;
  /// Code Angle without an angle gets an angle of 0.
  static Ref<SvgOrientValue> Create(SvgOrientCode code, Ref<SvgAngleValue> angle = nullptr);
  bool Equals(const SvgValue& other) const override;
  std::optional<SvgAnimationView> GetAnimationView() override {
    return SvgAnimationView{this, SvgAnimationViewCode::Orient};
  }
  Ref<SvgValue> Clone() const override;
  Status PrintValue(WideString& out) const override;

  SvgOrientCode code() const { return static_cast<SvgOrientCode>(keyword->code); }
  void SetAngleDegrees(float degrees);
  void SetAngleFrom(const SvgAngleValue& other);
  void Assign(const SvgOrientValue& other);
  /// The angle rounded to a quarter turn, for glyph orientation: 0, 90, 180 or 270.
  float SnapToQuadrant() const;
  /// The same for an angle in degrees. Past 225 the half turn still holds up to 235.
  static float SnapToQuadrant(float degrees);

  Ref<SvgKeywordValue> keyword;
  Ref<SvgAngleValue> angle;

 private:
  SvgOrientValue() : SvgValue(kKind) {}
};

enum class SvgNavTargetMode : int32_t { Auto = 0, Self = 1, Reference = 2 };

class SvgNavTargetValue final : public SvgValue {
 public:
  static constexpr SvgValueKind kKind = SvgValueKind::NavTarget;
  explicit SvgNavTargetValue(SvgNavTargetMode target_mode = SvgNavTargetMode::Auto)
      : SvgValue(kKind), mode(target_mode) {}
  bool Equals(const SvgValue& other) const override;
  Ref<SvgValue> Clone() const override;
  Status PrintValue(WideString& out) const override;

  /// With `prefix`, a text that does not start with '#' gets one.
  void SetReference(WideView reference, bool prefix);
  void Assign(const SvgNavTargetValue& other);

  SvgNavTargetMode mode;
  WideString text;  ///< Empty for none.
};

/// An attribute that holds either a keyword of its table or a value of a second kind.
class SvgAlternativeValue final : public SvgValue {
 public:
  static constexpr SvgValueKind kKind = SvgValueKind::Alternative;
  explicit SvgAlternativeValue(Ref<SvgValue> value = nullptr) : SvgValue(kKind), held(std::move(value)) {}
  bool Equals(const SvgValue& other) const override;
  std::optional<SvgAnimationView> GetAnimationView() override;
  Ref<SvgValue> Clone() const override;
  Status PrintValue(WideString& out) const override;

  Ref<SvgValue> held;
};

}  // namespace torvi
