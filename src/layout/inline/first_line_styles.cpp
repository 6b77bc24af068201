/*
 * Builds the first-line form of a style by swapping in the ::first-line values, and remembers the
 * pair. Derive adds pairs; Find looks them up without making new ones. The first pair is the
 * container's own and is the base for each comparison.
 */
#include "layout/inline/first_line_styles.h"

#include <algorithm>

#include "display/paint_device.h"
#include "layout/cascade/style_cache.h"
#include "layout/layout_context.h"
#include "layout/layout_workplace.h"
#include "layout/text/style_font.h"
#include "style/layout_properties.h"

namespace torvi {

FirstLineStyles::FirstLineStyles(StyleRef container_style, StyleRef first_line_style) {
  derived_.emplace_back(std::move(container_style), std::move(first_line_style));
}

const LayoutProperties& FirstLineStyles::Find(const StyleRef& style) const {
  const auto found = std::ranges::find(derived_, style, &std::pair<StyleRef, StyleRef>::first);
  return found != derived_.end() ? *found->second : *style;
}

const LayoutProperties& FirstLineStyles::Derive(LayoutContext& context, const StyleRef& style) {
  if (const LayoutProperties& known = Find(style); &known != &*style) return known;
  const LayoutProperties& ordinary = *derived_.front().first;
  LayoutProperties props = *style;
  // A value equal to the container's counts as inherited: with a black container and a red first
  // line, black text turns red but blue text stays blue.
  const auto take = [&](auto... members) {
    ((props.*members = props.*members == ordinary.*members ? first_line().*members : props.*members), ...);
  };
  using P = InheritedProperties;
  take(&P::color, &P::decoration_colors, &P::font_number, &P::font_size, &P::font_weight, &P::font_style,
       &P::font_variant, &P::line_height, &P::letter_spacing, &P::word_spacing, &P::text_transform, &P::text_shadow);
  ApplyFontToDevice(props, *context.device);
  SetFontMetrics(props, *context.device);
  StyleRef shared = context.workplace->styles().Share(props);
  // Nothing is stored for an unchanged style, as Find falls back to the style itself.
  if (shared == style) return *style;
  return *derived_.emplace_back(style, std::move(shared)).second;
}

}  // namespace torvi
