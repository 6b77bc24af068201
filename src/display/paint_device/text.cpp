// A paint device's fonts and text.

#include <cstdlib>

#include "display/paint_device.h"
#include "display/paint_device/background_delay_stack.h"
#include "display/painter/painter.h"
#include "foundation/unicode/character_class.h"
#include "layout/text/font_fallback.h"
#include "text/fonts/font_cache.h"
#include "text/fonts/font_manager.h"

namespace torvi {

void PaintDevice::ResetFont() { SetDrawState({.font = FontManager::Get().DefaultFont()}); }

Font* PaintDevice::OpenFontAt(OpenFont& slot, int percent) {
  if (slot.percent == percent && slot.attributes == GetFontAttributes()) return slot.font.get();
  FontAttributes request = GetFontAttributes();
  request.size = SaturateCast<int>(std::abs(int64_t{request.size}));
  if (!FontManager::Get().IsValidFontNumber(request.font_number)) {
    request.font_number = FontManager::Get().DefaultFont().font_number;
  }
  slot.font = request.size > 0 ? FontCache::Get().GetFont(request, percent) : nullptr;
  slot.attributes = GetFontAttributes();
  slot.percent = percent;
  return slot.font.get();
}

/// A window that lays out at screen scale measures at 100 %, so that zooming moves no line break.
Font* PaintDevice::GetFont() { return OpenFontAt(measuring_font_, LaysOutAtScreenScale() ? 100 : GetScale()); }

int PaintDevice::FontPixelsToDoc(int pixels) const { return LaysOutAtScreenScale() ? pixels : ScaleToDoc(pixels); }

int PaintDevice::GetFontAscent() { return GetFont() ? FontPixelsToDoc(GetFont()->Ascent()) : 0; }
int PaintDevice::GetFontDescent() { return GetFont() ? FontPixelsToDoc(GetFont()->Descent()) : 0; }
int PaintDevice::GetFontInternalLeading() { return GetFont() ? FontPixelsToDoc(GetFont()->InternalLeading()) : 0; }
int PaintDevice::GetFontHeight() { return GetFont() ? FontPixelsToDoc(GetFont()->Height()) : 0; }
int PaintDevice::GetFontAveCharWidth() { return GetFont() ? FontPixelsToDoc(GetFont()->XWidth()) : 0; }
int PaintDevice::GetFontXHeight() { return GetFont() ? FontPixelsToDoc(GetFont()->XHeight()) : 0; }

int PaintDevice::GetTextWidth(WideView text) {
  Font* const font = text.empty() ? nullptr : GetFont();
  if (!font) return 0;
  return FontPixelsToDoc(
      font->StringWidth(text, LaysOutAtScreenScale() ? GetExtraSpacing() : ScaleToScreen(GetExtraSpacing())));
}

void PaintDevice::DrawText(Point position, WideView text) {
  Font* const font = painter_ && !text.empty() ? OpenFontAt(drawing_font_, GetScale()) : nullptr;
  if (!font) return;
  const Point origin = ToPainter(position);
  // Measuring the text would cost more than flushing a little too much; ink may also leave its cell.
  const Rect& clip = painter_->GetClipRect();
  const int height = font->Height();
  const Rect band = Rect{clip.x, origin.y, clip.width, 2 * height}.Offset(0, -height / 2).Intersection(clip);
  if (band.IsEmpty()) return;
  backgrounds_->FlushIntersecting(band);
  painter_->SetColor(ToPixel(GetColor()));
  painter_->SetFont(font);
  Font* const measuring = LaysOutAtScreenScale() && GetScale() != 100 ? GetFont() : nullptr;
  if (!measuring) return painter_->DrawString(origin, text, ScaleToScreen(GetExtraSpacing()));
  DrawGlyphsWhereMeasured(*measuring, position, text);
}

/// The text was measured at another size than it is drawn, and the words around it were placed by that measure.
/// Each glyph goes where the measure put it, so that letters and the gaps between words keep their proportions rather
/// than running short by the rounding of every advance at the smaller size.
void PaintDevice::DrawGlyphsWhereMeasured(Font& measuring, Point position, WideView text) {
  int advance = 0;
  for (size_t index = 0; index < text.size();) {
    const size_t length = IsHighSurrogate(text[index]) && index + 1 < text.size() ? 2 : 1;
    const WideView glyph = text.substr(index, length);
    painter_->DrawString(ToPainter(Point{SaturatingAdd(position.x, advance), position.y}), glyph);
    advance = SaturatingAdd(advance, measuring.StringWidth(glyph, GetExtraSpacing()));
    index += length;
  }
}

/// Calls `visit` with each run, and how far it lies below the others, with the device's font set for it.
template <class RunVisitor>
void PaintDevice::ForEachSmallCapsRun(WideView text, RunVisitor visit) {
  const int full_size = GetFontAttributes().size;
  const int full_ascent = GetFontAscent();
  while (!text.empty()) {
    WideString run(text.substr(0, CaseRunLength(text)));
    text.remove_prefix(run.size());
    if (!UniIsUpper(run.front())) SetFontSize(MultiplyDivide(full_size, 4, 5));
    for (char16_t& c : run) c = UnicodeToUpper(c);
    visit(WideView(run), full_ascent - GetFontAscent());
    SetFontSize(full_size);
  }
}

int PaintDevice::GetTextWidthTransformed(WideView text, Flags<TextFormat> format) {
  text = PrepareTextForDisplay(text, format, text_buffer_);
  if (!format.Has(TextFormat::SmallCaps)) return GetTextWidth(text);
  int width = 0;
  ForEachSmallCapsRun(text, [&](WideView run, int) { width = SaturatingAdd(width, GetTextWidth(run)); });
  return width;
}

void PaintDevice::DrawTextTransformed(Point position, WideView text, Flags<TextFormat> format) {
  text = PrepareTextForDisplay(text, format, text_buffer_);
  if (!format.Has(TextFormat::SmallCaps)) return DrawText(position, text);
  ForEachSmallCapsRun(text, [&](WideView run, int drop) {
    DrawText({position.x, SaturatingAdd(position.y, drop)}, run);
    position.x = SaturatingAdd(position.x, GetTextWidth(run));
  });
}

void PaintDevice::DrawTextWithFontFallback(Point position, WideView text) {
  const int wanted = GetFontAttributes().font_number;
  while (!text.empty()) {
    int font_number = wanted;
    const WideView run = text.substr(0, std::max<size_t>(FindFontFallbackForRun(text, GetRendering(), font_number), 1));
    SetFont(font_number);
    DrawText(position, run);
    position.x = SaturatingAdd(position.x, GetTextWidth(run));
    text.remove_prefix(run.size());
  }
  SetFont(wanted);
}

void PaintDevice::DrawAltTextBox(const Rect& rect, WideView text) {
  if (rect.width <= 1 || rect.height <= 1) return;
  {
    const ScopedClip clip(*this, rect);
    DrawTextWithFontFallback(rect.Offset(1, 0).Origin(), text);
  }
  DrawRectBorder(rect, BorderStyle::Inset, GetBackgroundColor());
}

}  // namespace torvi
