// Colours and paints, shared by attribute values, the computed style and the paint state.
#pragma once

#include <cstdint>

#include "document/names/color_names.h"
#include "style/css_color.h"
#include "svg/values/svg_value.h"

namespace torvi {

/// Colour words hold 0x00BBGGRR, as CssColor::Rgb gives it, with the alpha in the top byte.
inline constexpr uint32_t kSvgColorRgbMask = 0x00ffffff;
inline constexpr int kSvgColorAlphaShift = 24;
inline constexpr uint8_t kSvgOpaque = 255;

/// The colour word with its alpha replaced.
constexpr uint32_t SvgWithAlpha(uint32_t word, uint8_t alpha) {
  return (word & kSvgColorRgbMask) | uint32_t{alpha} << kSvgColorAlphaShift;
}
/// An alpha scaled by an opacity, both from 0 to 255, rounded.
constexpr uint8_t SvgScaleAlpha(uint8_t alpha, uint8_t opacity) {
  return static_cast<uint8_t>((uint32_t{alpha} * opacity + 127) / 255);
}
/// The colour word that painting takes, the colour's alpha scaled by `opacity` in its top byte.
constexpr uint32_t SvgPaintColor(CssColor color, uint8_t opacity) {
  color.alpha = SvgScaleAlpha(color.alpha, opacity);
  return color.Rgba();
}

enum class SvgColorType : int32_t { Unknown = 0, Rgb = 1, RgbIcc = 2, CurrentColor = 3, None = 4 };

/// A colour with its type. The colour is a ColorValue: plain, named or a system colour.
struct SvgColorSpec {
  SvgColorType type = SvgColorType::Rgb;
  ColorValue color = 0;
  uint32_t icc = 0;

  void Set(SvgColorType new_type, ColorValue new_color, uint32_t new_icc = 0) {
    type = new_type, color = new_color, icc = new_icc;
  }
  void Assign(const SvgColorSpec& other) { *this = other; }
  bool Equals(const SvgColorSpec& other) const { return *this == other; }
  void SetRgb(uint32_t red, uint32_t green, uint32_t blue) { color = RgbColorValue(red, green, blue); }
  /// The plain colour, named and system colours resolved.
  ColorValue GetRgb() const;
  /// A named colour by its name, any other RGB colour as "#rrggbb"; STATUS_ERROR for types without text.
  Status Print(WideString& out) const;
  bool operator==(const SvgColorSpec&) const = default;
};

enum class SvgPaintType : int32_t {
  Unknown = 0,
  Rgb = 1,
  RgbIcc = 2,
  None = 101,
  CurrentColor = 102,
  UriNone = 103,          ///< A reference that falls back to no paint.
  UriColor = 104,         ///< A reference that falls back to a colour.
  UriRgbIcc = 105,        ///< Printed and compared as UriColor.
  UriCurrentColor = 106,  ///< A reference that falls back to currentColor.
  Uri = 107,              ///< A reference alone.
  Inherit = 200,
};

/// A fill or stroke paint. Counted when it stands alone in the computed style (deleted with the last Release unless
/// static); one embedded in an SvgPaintValue is never counted.
class SvgPaint {
 public:
  explicit SvgPaint(SvgPaintType paint_type = SvgPaintType::Unknown) : type(paint_type) {}
  SvgPaint(const SvgPaint& other) { Copy(other); }
  SvgPaint& operator=(const SvgPaint& other) {
    Copy(other);
    return *this;
  }
  virtual ~SvgPaint() = default;

  void Init(SvgPaintType paint_type);
  void AddRef() const;
  void Release() const;
  void MakeStatic() { static_ = true; }
  int RefCount() const { return references_; }

  /// Type, colour, ICC word and reference text; the count stays.
  void Copy(const SvgPaint& other);
  void SetRgb(uint32_t red, uint32_t green, uint32_t blue) { color = RgbColorValue(red, green, blue); }
  ColorValue GetRgb() const;
  /// With `prefix`, a text that does not start with '#' gets one; an empty text leaves none.
  void SetUriText(WideView text, bool prefix);
  bool IsReference() const { return type >= SvgPaintType::UriNone && type <= SvgPaintType::Uri; }

  /// Same type; colours compare by colour word, references by text (unequal when either lacks one), none and
  /// inherit always equal.
  bool Equals(const SvgPaint& other) const;
  /// "url(...)", then the colour or the fallback keyword; the forms that the paint grammar reads back.
  Status Print(WideString& out) const;

  // Setters for scripts: 3 when set, 2 when the colour text does not parse.
  int SetUri(SvgPaintType paint_type, WideView text);
  int SetColor(SvgPaintType paint_type, WideView text, WideView color_text);
  int SetColorText(SvgPaintType paint_type, WideView color_text) { return SetColor(paint_type, {}, color_text); }
  int SetPaint(SvgPaintType paint_type, WideView reference, WideView color_text);

  SvgPaintType type = SvgPaintType::Unknown;
  WideString uri;  ///< Without "url(" and ")"; empty for none.
  ColorValue color = 0;
  uint32_t icc = 0;

 private:
  mutable int32_t references_ = 0;
  bool static_ = false;
};

class SvgColorValue final : public SvgValue {
 public:
  static constexpr SvgValueKind kKind = SvgValueKind::Color;
  explicit SvgColorValue(SvgColorSpec color_spec = {}) : SvgValue(kKind), spec(color_spec) {}
  bool Equals(const SvgValue& other) const override;
  std::optional<SvgAnimationView> GetAnimationView() override {
    return SvgAnimationView{&spec, SvgAnimationViewCode::Color};
  }
  /// The copy holds the resolved plain colour.
  Ref<SvgValue> Clone() const override;
  Status PrintValue(WideString& out) const override;

  SvgColorSpec spec;
};

class SvgPaintValue final : public SvgValue {
 public:
  static constexpr SvgValueKind kKind = SvgValueKind::Paint;
  explicit SvgPaintValue(const SvgPaint& value = SvgPaint(SvgPaintType::Rgb)) : SvgValue(kKind), paint(value) {}
  bool Equals(const SvgValue& other) const override;
  std::optional<SvgAnimationView> GetAnimationView() override {
    return SvgAnimationView{&paint, SvgAnimationViewCode::Paint};
  }
  Ref<SvgValue> Clone() const override;
  Status PrintValue(WideString& out) const override;

  SvgPaint paint;
};

}  // namespace torvi
