#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "style/css_color.h"
#include "style/css_value.h"

namespace torvi {

// The values of the SVG keyword properties. The numbers are those that the paint state and the canvas work with.
enum class SvgFillRule : uint8_t { EvenOdd = 0, NonZero = 1 };
enum class SvgLineCap : uint8_t { Butt = 0, Round = 1, Square = 2 };
enum class SvgLineJoin : uint8_t { Miter = 0, Round = 1, Bevel = 2 };
enum class SvgVectorEffect : uint8_t { None = 0, NonScalingStroke = 1 };
enum class SvgPointerEvents : uint8_t {
  VisiblePainted = 0,
  VisibleFill = 1,
  VisibleStroke = 2,
  Visible = 3,
  Painted = 4,
  Fill = 5,
  Stroke = 6,
  All = 7,
  None = 8,
  BoundingBox = 9
};
enum class SvgTextAnchor : uint8_t { Start, Middle, End };
enum class SvgWritingMode : uint8_t { LrTb, RlTb, TbRl, Lr, Rl, Tb };
enum class SvgDisplayAlign : uint8_t { Auto, Before, Center, After };
/// shape-rendering; text drawing reads its own property.
enum class SvgShapeRendering : uint8_t { Auto = 0, OptimizeSpeed = 1, CrispEdges = 2, GeometricPrecision = 3 };
enum class SvgTextRendering : uint8_t { Auto = 0, OptimizeSpeed = 1, OptimizeLegibility = 2, GeometricPrecision = 3 };
/// image-rendering and color-rendering.
enum class SvgQualityRendering : uint8_t { Auto, OptimizeSpeed, OptimizeQuality };
enum class SvgColorInterpolation : uint8_t { Auto, SRgb, LinearRgb };
enum class SvgDominantBaseline : uint8_t {
  Auto,
  UseScript,
  NoChange,
  ResetSize,
  Ideographic,
  Alphabetic,
  Hanging,
  Mathematical,
  Central,
  Middle,
  TextAfterEdge,
  TextBeforeEdge
};
enum class SvgAlignmentBaseline : uint8_t {
  Auto,
  Baseline,
  BeforeEdge,
  TextBeforeEdge,
  Middle,
  Central,
  AfterEdge,
  TextAfterEdge,
  Ideographic,
  Alphabetic,
  Hanging,
  Mathematical
};

/// The words of a keyword property as they are written, in the order of its values.
std::span<const std::u16string_view> SvgWords(SvgFillRule);
std::span<const std::u16string_view> SvgWords(SvgLineCap);
std::span<const std::u16string_view> SvgWords(SvgLineJoin);
std::span<const std::u16string_view> SvgWords(SvgVectorEffect);
std::span<const std::u16string_view> SvgWords(SvgPointerEvents);
std::span<const std::u16string_view> SvgWords(SvgTextAnchor);
std::span<const std::u16string_view> SvgWords(SvgWritingMode);
std::span<const std::u16string_view> SvgWords(SvgDisplayAlign);
std::span<const std::u16string_view> SvgWords(SvgShapeRendering);
std::span<const std::u16string_view> SvgWords(SvgTextRendering);
std::span<const std::u16string_view> SvgWords(SvgQualityRendering);
std::span<const std::u16string_view> SvgWords(SvgColorInterpolation);
std::span<const std::u16string_view> SvgWords(SvgDominantBaseline);
std::span<const std::u16string_view> SvgWords(SvgAlignmentBaseline);

/// Tells the paint state whether a paint or a dash list has to be resolved again: a value that an element declares
/// gets a serial that no other has, and an inherited one keeps its parent's. It is no part of the value, so styles
/// that differ only in serials are equal.
struct StyleSerial {
  uint64_t value = 0;

  /// Greater than every serial handed out so far.
  static StyleSerial Next();
  friend bool operator==(StyleSerial, StyleSerial) { return true; }
};

/// The computed fill or stroke.
struct StylePaint {
  /// A colour, the keyword none or currentColor, a url() of a paint server (with the absolute address, or the bare
  /// fragment as written), or a list of a url() and the colour, none or currentColor that stands in for it.
  CssValue value;
  StyleSerial serial;

  friend bool operator==(const StylePaint&, const StylePaint&) = default;
};

/// The computed stroke-dasharray.
struct StyleDashes {
  /// Lengths in pixels or percentages, doubled when their number is odd; empty for none.
  CssValue lengths;
  StyleSerial serial;

  friend bool operator==(const StyleDashes&, const StyleDashes&) = default;
};

/// The SVG properties that an element takes from its parent unless it is given its own.
struct SvgInheritedProperties {
  StylePaint fill{CssValue::FromColor(kCssBlack)};
  StylePaint stroke{CssValue::FromKeyword(CssKeyword::None)};
  /// 0 to 255.
  uint8_t fill_opacity = 255;
  uint8_t stroke_opacity = 255;
  /// Pixels (user units) or a percentage of the viewport's normalized diagonal; never below zero.
  CssValue stroke_width = CssValue::FromNumber(1, CssUnit::Px);
  /// At least 1.
  float stroke_miterlimit = 4;
  SvgLineCap stroke_linecap = SvgLineCap::Butt;
  SvgLineJoin stroke_linejoin = SvgLineJoin::Miter;
  StyleDashes stroke_dasharray;
  CssValue stroke_dashoffset = CssValue::FromNumber(0, CssUnit::Px);
  SvgFillRule fill_rule = SvgFillRule::NonZero;
  SvgFillRule clip_rule = SvgFillRule::NonZero;
  SvgPointerEvents pointer_events = SvgPointerEvents::VisiblePainted;
  /// url() values; empty for none.
  CssValue marker_start;
  CssValue marker_mid;
  CssValue marker_end;

  /// letter-spacing and word-spacing in pixels as given, which SVG text scales with its user space.
  float letter_spacing = 0;
  float word_spacing = 0;
  SvgTextAnchor text_anchor = SvgTextAnchor::Start;
  SvgWritingMode writing_mode = SvgWritingMode::LrTb;
  SvgDisplayAlign display_align = SvgDisplayAlign::Auto;
  /// Pixels; nothing for auto.
  std::optional<float> kerning;
  /// Nothing for auto.
  std::optional<float> line_increment;
  /// Degrees; nothing for auto.
  std::optional<float> glyph_orientation_vertical;
  float glyph_orientation_horizontal = 0;

  SvgShapeRendering shape_rendering = SvgShapeRendering::Auto;
  SvgTextRendering text_rendering = SvgTextRendering::Auto;
  SvgQualityRendering image_rendering = SvgQualityRendering::Auto;
  SvgQualityRendering color_rendering = SvgQualityRendering::Auto;
  SvgColorInterpolation color_interpolation = SvgColorInterpolation::SRgb;
  SvgColorInterpolation color_interpolation_filters = SvgColorInterpolation::LinearRgb;
  /// As declared; empty for auto.
  CssValue color_profile;

  friend bool operator==(const SvgInheritedProperties&, const SvgInheritedProperties&) = default;
};

/// The SVG properties that start afresh at every element. Colours given as currentColor are resolved here.
struct SvgOwnProperties {
  CssColor stop_color = kCssBlack;
  uint8_t stop_opacity = 255;
  CssColor solid_color = kCssBlack;
  uint8_t solid_opacity = 255;
  CssColor flood_color = kCssBlack;
  uint8_t flood_opacity = 255;
  CssColor lighting_color = kCssWhite;
  /// Nothing for none.
  std::optional<CssColor> viewport_fill;
  uint8_t viewport_fill_opacity = 255;

  /// url() values; empty for none.
  CssValue clip_path;
  CssValue mask;
  CssValue filter;

  SvgVectorEffect vector_effect = SvgVectorEffect::None;
  SvgDominantBaseline dominant_baseline = SvgDominantBaseline::Auto;
  SvgAlignmentBaseline alignment_baseline = SvgAlignmentBaseline::Auto;
  /// The keyword baseline, sub or super, a length in pixels or a percentage of the line height.
  CssValue baseline_shift = CssValue::FromKeyword(CssKeyword::Baseline);
  /// As declared; empty for accumulate.
  CssValue enable_background;
  /// 0 to 1.
  float audio_level = 1;

  friend bool operator==(const SvgOwnProperties&, const SvgOwnProperties&) = default;
};

}  // namespace torvi
