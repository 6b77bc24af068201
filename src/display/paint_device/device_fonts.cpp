// A paint device's fonts and text.

#include "display/paint_device/device_fonts.h"

#include <cstdlib>

#include "display/paint_device.h"
#include "display/painter/painter.h"
#include "display/text/font_fallback.h"
#include "foundation/unicode/character_class.h"
#include "text/fonts/font_cache.h"
#include "text/fonts/font_manager.h"

namespace torvi {

void DeviceFonts::ResetFont() { device_.SetDrawState({.font = FontManager::Get().DefaultFont()}); }

Font* DeviceFonts::OpenFontAt(OpenFont& slot, int percent) {
  if (slot.percent == percent && slot.attributes == device_.GetFontAttributes()) return slot.font.get();
  FontAttributes request = device_.GetFontAttributes();
  request.size = SaturateCast<int>(std::abs(int64_t{request.size}));
  if (!FontManager::Get().IsValidFontNumber(request.font_number)) {
    request.font_number = FontManager::Get().DefaultFont().font_number;
  }
  slot.font = request.size > 0 ? FontCache::Get().GetFont(request, percent) : nullptr;
  slot.attributes = device_.GetFontAttributes();
  slot.percent = percent;
  return slot.font.get();
}

/// A window that lays out at screen scale measures at 100 %, so that zooming moves no line break.
Font* DeviceFonts::GetFont() { return OpenFontAt(measuring_font_, device_.GetMeasuringScale()); }

int DeviceFonts::FontPixelsToDoc(int pixels) const { return Zoom(device_.GetMeasuringScale()).ToDocument(pixels); }

int DeviceFonts::SpacingInFontPixels() const {
  return Zoom(device_.GetMeasuringScale()).ToScreen(device_.GetExtraSpacing());
}

int DeviceFonts::GetFontAscent() { return GetFont() ? FontPixelsToDoc(GetFont()->Ascent()) : 0; }
int DeviceFonts::GetFontDescent() { return GetFont() ? FontPixelsToDoc(GetFont()->Descent()) : 0; }
int DeviceFonts::GetFontInternalLeading() { return GetFont() ? FontPixelsToDoc(GetFont()->InternalLeading()) : 0; }
int DeviceFonts::GetFontHeight() { return GetFont() ? FontPixelsToDoc(GetFont()->Height()) : 0; }
int DeviceFonts::GetFontAveCharWidth() { return GetFont() ? FontPixelsToDoc(GetFont()->XWidth()) : 0; }

int DeviceFonts::GetTextWidth(WideView text) {
  Font* const font = text.empty() ? nullptr : GetFont();
  if (!font) return 0;
  return FontPixelsToDoc(font->StringWidth(text, SpacingInFontPixels()));
}

void DeviceFonts::DrawText(Point position, WideView text) {
  Painter* const painter = device_.GetPainter();
  Font* const font = painter && !text.empty() ? OpenFontAt(drawing_font_, device_.GetScale()) : nullptr;
  if (!font) return;
  const Point origin = device_.ToPainter(position);
  // Measuring the text would cost more than flushing a little too much; ink may also leave its cell.
  const Rect& clip = painter->GetClipRect();
  const int height = font->Height();
  const Rect band = Rect{clip.x, origin.y, clip.width, 2 * height}.Offset(0, -height / 2).Intersection(clip);
  if (band.IsEmpty()) return;
  device_.FlushBackgroundsInPixels(band);
  painter->SetColor(ToPixel(device_.GetColor()));
  painter->SetFont(font);
  const int spacing = device_.ScaleToScreen(device_.GetExtraSpacing());
  Font* const measuring = device_.GetMeasuringScale() != device_.GetScale() ? GetFont() : nullptr;
  if (!measuring) return painter->DrawString(origin, text, spacing);
  // The words around the text were placed by a measure at another size. The text starts where that put it and goes on
  // with the drawing font's own advances, which keep its letters together, where none of them then ends past where the
  // measure ends it.
  if (OwnAdvancesStayWithinMeasure(*font, *measuring, position, text))
    return painter->DrawString(origin, text, spacing);
  DrawGlyphsWhereMeasured(*measuring, position, text);
}

bool DeviceFonts::OwnAdvancesStayWithinMeasure(Font& drawing, Font& measuring, Point position, WideView text) {
  const int origin = device_.ToPainter(position).x;
  const int spacing = device_.ScaleToScreen(device_.GetExtraSpacing());
  const int measuring_spacing = SpacingInFontPixels();
  int64_t own = 0;
  int64_t measured = 0;  // In pixels of the measuring font.
  for (size_t index = 0; index < text.size();) {
    const size_t length = IsHighSurrogate(text[index]) && index + 1 < text.size() ? 2 : 1;
    const WideView glyph = text.substr(index, length);
    own += drawing.StringWidth(glyph, spacing);
    measured += measuring.StringWidth(glyph, measuring_spacing);
    const int end = SaturatingAdd(position.x, FontPixelsToDoc(SaturateCast<int>(measured)));
    if (origin + own > device_.ToPainter(Point{end, position.y}).x) return false;
    index += length;
  }
  return true;
}

/// The text was measured at another size than it is drawn, and its own advances would run it into the next word. Its
/// letters then follow the measure's advances scaled by the size of the font that draws them rather than by the zoom:
/// a font size is a whole number of pixels, so the drawing font may be a good part smaller than the zoom makes the
/// measure, and its letters placed by the zoom would stand apart.
void DeviceFonts::DrawGlyphsWhereMeasured(Font& measuring, Point position, WideView text) {
  Painter& painter = *device_.GetPainter();
  const FontAttributes& attributes = device_.GetFontAttributes();
  const int64_t drawn = FontCache::PixelSize(attributes, device_.GetScale());
  const int64_t measured = FontCache::PixelSize(attributes, device_.GetMeasuringScale());
  const Point origin = device_.ToPainter(position);
  if (measured <= 0) return painter.DrawString(origin, text, device_.ScaleToScreen(device_.GetExtraSpacing()));
  const int spacing = SpacingInFontPixels();
  int64_t advance = 0;  // In pixels of the measuring font, scaled as a whole so that no rounding adds up.
  for (size_t index = 0; index < text.size();) {
    const size_t length = IsHighSurrogate(text[index]) && index + 1 < text.size() ? 2 : 1;
    const WideView glyph = text.substr(index, length);
    const int64_t offset = (advance * drawn + (advance >= 0 ? measured : -measured) / 2) / measured;
    painter.DrawString({SaturatingAdd(origin.x, SaturateCast<int>(offset)), origin.y}, glyph);
    advance += measuring.StringWidth(glyph, spacing);
    index += length;
  }
}

int DeviceFonts::DrawnWidth(Font& drawing, Font& measuring, Point position, WideView text) {
  if (OwnAdvancesStayWithinMeasure(drawing, measuring, position, text))
    return drawing.StringWidth(text, device_.ScaleToScreen(device_.GetExtraSpacing()));
  const FontAttributes& attributes = device_.GetFontAttributes();
  const int64_t drawn = FontCache::PixelSize(attributes, device_.GetScale());
  const int64_t measured = FontCache::PixelSize(attributes, device_.GetMeasuringScale());
  const int64_t width = measuring.StringWidth(text, SpacingInFontPixels());
  return measured > 0 ? SaturateCast<int>((width * drawn + measured / 2) / measured) : 0;
}

int DeviceFonts::GetDrawnShortfall(Point position, WideView text, Flags<TextFormat> format) {
  if (device_.GetMeasuringScale() == device_.GetScale() || format.Has(TextFormat::SmallCaps)) return 0;
  text = PrepareTextForDisplay(text, format, text_buffer_);
  Font* const drawing = text.empty() ? nullptr : OpenFontAt(drawing_font_, device_.GetScale());
  Font* const measuring = drawing ? GetFont() : nullptr;
  if (!measuring) return 0;
  const int origin = device_.ToPainter(position).x;
  const int room = device_.ToPainter(Point{SaturatingAdd(position.x, GetTextWidth(text)), position.y}).x - origin;
  const int pixels = room - DrawnWidth(*drawing, *measuring, position, text);
  return pixels > 0 ? Zoom(device_.GetScale()).ToDocument(pixels) : 0;
}

/// Calls `visit` with each run, and how far it lies below the others, with the device's font set for it.
template <class RunVisitor>
void DeviceFonts::ForEachSmallCapsRun(WideView text, RunVisitor visit) {
  const int full_size = device_.GetFontAttributes().size;
  const int full_ascent = GetFontAscent();
  while (!text.empty()) {
    WideString run(text.substr(0, CaseRunLength(text)));
    text.remove_prefix(run.size());
    if (!UniIsUpper(run.front())) device_.SetFontSize(MultiplyDivide(full_size, 4, 5));
    for (char16_t& c : run) c = UnicodeToUpper(c);
    visit(WideView(run), full_ascent - GetFontAscent());
    device_.SetFontSize(full_size);
  }
}

int DeviceFonts::GetTextWidthTransformed(WideView text, Flags<TextFormat> format) {
  text = PrepareTextForDisplay(text, format, text_buffer_);
  if (!format.Has(TextFormat::SmallCaps)) return GetTextWidth(text);
  int width = 0;
  ForEachSmallCapsRun(text, [&](WideView run, int) { width = SaturatingAdd(width, GetTextWidth(run)); });
  return width;
}

void DeviceFonts::DrawTextTransformed(Point position, WideView text, Flags<TextFormat> format) {
  text = PrepareTextForDisplay(text, format, text_buffer_);
  if (!format.Has(TextFormat::SmallCaps)) return DrawText(position, text);
  ForEachSmallCapsRun(text, [&](WideView run, int drop) {
    DrawText({position.x, SaturatingAdd(position.y, drop)}, run);
    position.x = SaturatingAdd(position.x, GetTextWidth(run));
  });
}

void DeviceFonts::DrawTextWithFontFallback(Point position, WideView text) {
  const int wanted = device_.GetFontAttributes().font_number;
  while (!text.empty()) {
    int font_number = wanted;
    const WideView run =
        text.substr(0, std::max<size_t>(FindFontFallbackForRun(text, device_.GetRendering(), font_number), 1));
    device_.SetFont(font_number);
    DrawText(position, run);
    position.x = SaturatingAdd(position.x, GetTextWidth(run));
    text.remove_prefix(run.size());
  }
  device_.SetFont(wanted);
}

void DeviceFonts::DrawAltTextBox(const Rect& rect, WideView text) {
  if (rect.width <= 1 || rect.height <= 1) return;
  {
    const ScopedClip clip(device_, rect);
    DrawTextWithFontFallback(rect.Offset(1, 0).Origin(), text);
  }
  device_.DrawRectBorder(rect, BorderStyle::Inset, device_.GetBackgroundColor());
}

}  // namespace torvi
