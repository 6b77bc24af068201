#include "layout/text/style_font.h"

#include "display/paint_device.h"
#include "display/paint_device/drawing_state.h"
#include "style/layout_properties.h"

namespace torvi {

void ApplyFontToDevice(const LayoutProperties& style, DrawingState& device) {
  device.SetFontAttributes({.font_number = style.font_number,
                            .size = style.font_size,
                            .weight = style.font_weight,
                            .italic = style.font_style != FontSlant::Normal,
                            .small_caps = style.font_variant == FontVariant::SmallCaps});
  device.SetExtraSpacing(style.letter_spacing);
}

void SetFontMetrics(LayoutProperties& style, PaintDevice& device) {
  style.ascent = device.GetFonts().GetFontAscent();
  style.descent = device.GetFonts().GetFontDescent();
  style.internal_leading = device.GetFonts().GetFontInternalLeading();
  style.average_char_width = device.GetFonts().GetFontAveCharWidth();
}

}  // namespace torvi
