// The base of every parsed SVG attribute value, animated value and value handed to scripts.
#pragma once

#include <cstdint>
#include <optional>

#include "foundation/containers/flags.h"
#include "foundation/containers/ref.h"
#include "foundation/strings/wide_string.h"
#include "svg/values/svg_status.h"

namespace torvi {

/// Which class a value is. The numbers are kept where values are exchanged with scripts and animation.
enum class SvgValueKind : uint8_t {
  Number = 0,
  Point = 1,
  Length = 2,
  Keyword = 3,
  Color = 4,
  Path = 5,
  List = 6,
  Rect = 7,
  Paint = 8,
  Transform = 9,
  Matrix = 10,
  KeySpline = 12,
  String = 13,
  FontSize = 14,
  TimingEntry = 15,
  Rotate = 16,
  Time = 17,
  AspectRatio = 18,
  Url = 19,
  BaselineShift = 20,
  Angle = 21,
  Orient = 22,
  NavTarget = 24,
  Count = 25,
  Alternative = 26,
  Any = 27,  ///< Only in tables and list item kinds: no value has it.
};

enum class SvgValueFlag : uint8_t {
  ParseError = 1,       ///< The text did not parse completely; the value holds what was read before the error.
  Inherit = 2,          ///< Stands for "inherit", and prints so.
  AnimationTarget = 4,  ///< Placed by animation over a presentation attribute; a clone never takes it over.
  AnimationBase = 8,    ///< Made for animation where the attribute had no text; typed getters skip it.
};
using SvgValueFlags = Flags<SvgValueFlag>;

/// What animation may interpolate in a value, and how to read the pointer that goes with it.
enum class SvgAnimationViewCode : int32_t {
  Number = 0,         ///< float
  Length = 1,         ///< SvgLength
  String = 2,         ///< SvgStringValue
  BaselineShift = 3,  ///< SvgBaselineShift
  Color = 4,          ///< SvgColorSpec
  Paint = 5,          ///< SvgPaint
  FontSize = 6,       ///< SvgFontSize
  Point = 7,          ///< SvgPointValue
  Rect = 8,           ///< SvgRect
  List = 9,           ///< SvgValueList
  Path = 10,          ///< SvgPathValue
  Matrix = 11,        ///< SvgMatrix
  Transform = 12,     ///< SvgTransformValue
  Keyword = 13,       ///< SvgKeywordValue
  Url = 14,           ///< SvgUrlValue
  AspectRatio = 15,   ///< SvgAspectRatioValue
  NavTarget = 16,     ///< SvgNavTargetValue
  Orient = 17,        ///< SvgOrientValue
  None = 18,          ///< Nothing to interpolate.
};

struct SvgAnimationView {
  void* target = nullptr;
  SvgAnimationViewCode code = SvgAnimationViewCode::Number;
};

/// A reference-counted value of one kind. A new value has no references; its first holder adds one. A static value
/// is never counted nor deleted. Out of memory while making or cloning values raises; the parse entry points and
/// the attribute store turn that into STATUS_NO_MEMORY.
class SvgValue {
 public:
  virtual ~SvgValue() = default;
  SvgValue& operator=(const SvgValue&) = delete;

  SvgValueKind kind() const { return kind_; }
  SvgValueFlags flags() const { return flags_; }
  bool HasFlag(SvgValueFlag flag) const { return flags_.Has(flag); }
  void SetFlag(SvgValueFlag flag, bool on = true) { flags_.Set(flag, on); }
  void SetFlags(SvgValueFlags flags) { flags_ = flags; }
  /// Takes over another value's flags, keeping this one's own AnimationTarget mark.
  void CopyFlagsFrom(const SvgValue& other);

  void MakeStatic() { static_ = true; }
  void AddRef() const;
  void Release() const;
  int RefCount() const { return references_; }

  /// True for a value of the same kind with an equal payload.
  virtual bool Equals(const SvgValue& other) const = 0;
  /// The payload that animation interpolates; nothing for kinds it cannot.
  virtual std::optional<SvgAnimationView> GetAnimationView() { return std::nullopt; }
  virtual Ref<SvgValue> Clone() const = 0;
  /// Appends the value's text; STATUS_ERROR, appending nothing, for a value that has no text form.
  virtual Status PrintValue(WideString& out) const = 0;
  /// "inherit" for a value that stands for it, else PrintValue.
  Status PrintWithInherit(WideString& out) const;

 protected:
  explicit SvgValue(SvgValueKind kind) : kind_(kind) {}
  SvgValue(const SvgValue&) = delete;

 private:
  mutable int32_t references_ = 0;
  SvgValueFlags flags_;
  SvgValueKind kind_;
  bool static_ = false;
};

using SvgValueRef = Ref<SvgValue>;

/// The value as its class when it is of that class's kind; null otherwise (and for null).
template <class T>
T* SvgValueAs(SvgValue* value) {
  return value && value->kind() == T::kKind ? static_cast<T*>(value) : nullptr;
}
template <class T>
const T* SvgValueAs(const SvgValue* value) {
  return value && value->kind() == T::kKind ? static_cast<const T*>(value) : nullptr;
}

/// A new empty value of a kind, as "inherit" and attribute defaults need it. STATUS_ERROR for a list (which needs its
/// item kind), SVG_STATUS_WRONG_KIND for kinds without a default.
Status SvgValueCreateDefault(SvgValueKind kind, SvgValueRef& out);

/// The coordinate comparison shared by SVG: the difference, in single precision, below 100 × 2^-23.
bool SvgPointsEqual(float a, float b);

}  // namespace torvi
