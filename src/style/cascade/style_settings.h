#pragma once

#include <array>

#include "document/layout_mode.h"
#include "foundation/strings/wide_string.h"
#include "style/css_color.h"
#include "style/media_query_list.h"
#include "text/fonts/font_attributes.h"

namespace torvi {

/// What a layout mode other than the normal one does to style.
struct NarrowScreenSettings {
  /// Whether the page's font sizes give way to the mode's five: wholly, the more the narrower the view, or not at all.
  enum class FontSizing { Fixed, ByWidth, Page };

  /// The page's sizes, positions and floats are dropped, leaving one column.
  bool single_column = false;
  bool float_images = true;
  FontSizing font_sizing = FontSizing::Page;
  /// Small, medium, large, x-large and xx-large, in pixels.
  std::array<int, 5> font_sizes{};
  int band_percent = 0;

  bool operator==(const NarrowScreenSettings&) const = default;
};

/// Everything outside the sheets and the tree that the style of a document depends on.
struct StyleSettings {
  static StyleSettings Of(const DocumentProfile& profile);

  WideString host;
  MediaEnvironment media;
  bool quirks = false;
  bool wml = false;
  /// An XML document without style sheets of its own.
  bool unstyled_xml = false;

  bool author_sheets = true;
  bool style_attributes = true;
  bool author_fonts_and_colors = true;
  bool user_sheets = true;
  bool user_link_settings = true;

  FontAttributes font;
  CssColor text_color = kCssBlack;
  int minimum_font_size = 0;
  int maximum_font_size = 0;

  LayoutMode layout_mode = LayoutMode::Normal;
  NarrowScreenSettings narrow;

  bool operator==(const StyleSettings&) const = default;
};

}  // namespace torvi
