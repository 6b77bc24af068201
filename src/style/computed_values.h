#pragma once

#include <cstdint>
#include <optional>

#include "style/css_color.h"
#include "style/css_value.h"
#include "style/keyword_values.h"
#include "style/length.h"

namespace torvi {

/// The value of background-image or list-style-image; false when there is none.
struct StyleImage {
  CssValue value;

  explicit operator bool() const { return !value.IsEmpty(); }
  bool IsSkin() const { return value.type() == CssValue::Type::SkinImage; }
  /// The absolute address, or the name of the skin element.
  WideView Address() const { return value.text(); }

  friend bool operator==(const StyleImage&, const StyleImage&) = default;
};

/// Where a background image starts. A percentage is of the area's size less the image's.
struct BackgroundPosition {
  Length x = Length::Percent(0);
  Length y = Length::Percent(0);

  friend bool operator==(const BackgroundPosition&, const BackgroundPosition&) = default;
};

/// The background of a box or of the canvas.
struct Background {
  CssColor color;
  BackgroundRepeat repeat = BackgroundRepeat::Repeat;
  BackgroundAttachment attachment = BackgroundAttachment::Scroll;
  BackgroundPosition position;
  StyleImage image;

  bool IsEmpty() const { return color.IsTransparent() && !image; }
  friend bool operator==(const Background&, const Background&) = default;
};

/// The outline of a box. Its width is 0 when its style is none.
struct Outline {
  int width = 0;
  int offset = 0;
  /// Nothing: invert what lies beneath.
  std::optional<CssColor> color;
  BorderStyle style = BorderStyle::None;

  friend bool operator==(const Outline&, const Outline&) = default;
};

/// The computed line-height.
struct LineHeight {
  enum class Kind : uint8_t { Normal, Factor, Pixels };
  Kind kind = Kind::Normal;
  float value = 0;

  friend bool operator==(const LineHeight&, const LineHeight&) = default;
};

/// The computed vertical-align: a keyword, or a distance from the baseline.
struct VerticalAlignment {
  VerticalAlign keyword = VerticalAlign::Baseline;
  /// Pixels above the baseline, percentages already resolved; 0 with any other keyword.
  int raise = 0;

  friend bool operator==(const VerticalAlignment&, const VerticalAlignment&) = default;
};

/// The lines that an element's own text-decoration asks for.
struct TextDecoration {
  bool underline = false;
  bool overline = false;
  bool line_through = false;
  bool blink = false;

  friend bool operator==(const TextDecoration&, const TextDecoration&) = default;
};

/// The lines drawn across text, each in the colour of the element that asked for it; transparent ones are absent.
struct DecorationColors {
  CssColor underline;
  CssColor overline;
  CssColor line_through;

  bool IsEmpty() const { return underline.IsTransparent() && overline.IsTransparent() && line_through.IsTransparent(); }

  friend bool operator==(const DecorationColors&, const DecorationColors&) = default;
};

/// One entry of text-shadow, in pixels.
struct TextShadow {
  CssColor color;
  int x = 0;
  int y = 0;
  int blur = 0;
};

/// The distances between the cells of a table with separate borders, in pixels.
struct BorderSpacing {
  int horizontal = 0;
  int vertical = 0;

  friend bool operator==(const BorderSpacing&, const BorderSpacing&) = default;
};

/// The scrollbar colours that a page asks for; transparent ones were not given.
struct StyleScrollbarColors {
  CssColor base, face, arrow, track, shadow, light, highlight, dark_shadow;

  friend bool operator==(const StyleScrollbarColors&, const StyleScrollbarColors&) = default;
};

/// How a box with display -wap-marquee moves, from the WAP properties or a MARQUEE's attributes.
struct MarqueeMotion {
  MarqueeStyle style = MarqueeStyle::Scroll;
  /// Rtl moves the content leftwards.
  MarqueeDirection direction = MarqueeDirection::Rtl;
  /// Nothing: without end.
  std::optional<int> loops = 1;
  int delay_ms = 85;

  friend bool operator==(const MarqueeMotion&, const MarqueeMotion&) = default;
};

}  // namespace torvi
