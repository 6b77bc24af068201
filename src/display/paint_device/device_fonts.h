#pragma once

#include "display/text_format.h"
#include "foundation/strings/wide_string.h"
#include "platform/geometry.h"
#include "text/fonts/font.h"
#include "text/fonts/font_attributes.h"

namespace torvi {

class PaintDevice;

/// The text of a paint device: the fonts opened for its pen's font attributes at its zoom, their metrics, and measuring
/// and drawing text. Measuring works at any time; drawing only in a paint pass. Lengths are document units.
class DeviceFonts final {
 public:
  explicit DeviceFonts(PaintDevice& device) : device_(device) {}
  DeviceFonts(const DeviceFonts&) = delete;
  DeviceFonts& operator=(const DeviceFonts&) = delete;

  /// Selects the font of normal text, black, no extra spacing and no translation.
  void ResetFont();
  /// The font that text is measured with; null when its size is 0 or it cannot be opened.
  Font* GetFont();
  int GetFontAscent();
  int GetFontDescent();
  int GetFontInternalLeading();
  int GetFontHeight();
  int GetFontAveCharWidth();

  int GetTextWidth(WideView text);
  int GetTextWidthTransformed(WideView text, Flags<TextFormat> format);
  /// `position` is the top left of the text's cell.
  void DrawText(Point position, WideView text);
  void DrawTextTransformed(Point position, WideView text, Flags<TextFormat> format);
  /// How much short of its measure `text` at `position` ends as drawn, in document units: 0 unless it is measured at
  /// another size than it is drawn.
  int GetDrawnShortfall(Point position, WideView text, Flags<TextFormat> format);
  void DrawTextWithFontFallback(Point position, WideView text);
  /// The placeholder of an image or plug-in: its text in a thin frame.
  void DrawAltTextBox(const Rect& rect, WideView text);

 private:
  /// A font with what it was opened for.
  struct OpenFont {
    FontAttributes attributes;
    int percent = 0;
    Ref<Font> font;
  };

  Font* OpenFontAt(OpenFont& slot, int percent);
  /// Whether each glyph of `text`, advanced by the drawing font, ends no further than the measure ends it.
  bool OwnAdvancesStayWithinMeasure(Font& drawing, Font& measuring, Point position, WideView text);
  /// The width in pixels of `text` as measured text is drawn.
  int DrawnWidth(Font& drawing, Font& measuring, Point position, WideView text);
  void DrawGlyphsWhereMeasured(Font& measuring, Point position, WideView text);
  int FontPixelsToDoc(int pixels) const;
  /// The pen's extra spacing between letters in pixels of the measuring font.
  int SpacingInFontPixels() const;
  template <class RunVisitor>
  void ForEachSmallCapsRun(WideView text, RunVisitor visit);

  PaintDevice& device_;
  OpenFont measuring_font_;
  OpenFont drawing_font_;
  WideString text_buffer_;
};

}  // namespace torvi
