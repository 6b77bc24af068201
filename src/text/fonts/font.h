#pragma once

#include <optional>

#include "foundation/containers/ref.h"
#include "foundation/strings/wide_string.h"
#include "platform/gdi/glyph_mask.h"
#include "platform/gdi/glyph_outline.h"
#include "platform/geometry.h"

namespace torvi::platform {
class DeviceFont;
}  // namespace torvi::platform

namespace torvi {

/// A face opened at one size. Everything is in pixels.
class Font : public RefCounted<Font> {
 public:
  virtual ~Font() = default;

  /// Gives up one use. Giving up the last one besides the font cache's lets the cache drop the font at once when
  /// it holds more than it keeps.
  void Release() const;

  virtual int Ascent() const = 0;
  virtual int Descent() const = 0;
  /// The part of the height that lies outside the em square.
  virtual int InternalLeading() const = 0;
  int Height() const { return Ascent() + Descent(); }
  /// The width of "x", which serves as the average character width. It is measured once; a font without an "x"
  /// that measures 0 is asked again.
  int XWidth() {
    if (x_width_ == 0) x_width_ = StringWidth(u"x");
    return x_width_;
  }
  /// The height of "x": the CSS unit ex.
  virtual int XHeight() = 0;

  /// `extra` is added after every character.
  virtual int StringWidth(WideView text, int extra = 0) = 0;
  /// Hands `paint` the glyphs of `text` from left to right, cut to `clip`. `origin` is the top left of the text's cell.
  virtual void DrawString(WideView text, Point origin, int extra, const Rect& clip,
                          const platform::GlyphPainter& paint) = 0;
  /// The outline of a character for drawing it as a shape; false when the font cannot give one.
  virtual bool GetGlyphOutline(char32_t, platform::GlyphOutline&) { return false; }
  /// What the font adds to the advance of `left` before `right`, with the em square as unit.
  virtual float GetGlyphKerning(char32_t, char32_t) { return 0; }
  /// Where the face draws underlines and lines through text, with the em square as unit; nothing when it does not say.
  virtual std::optional<platform::DecorationLines> GetDecorationLines() { return std::nullopt; }
  /// The device's own font that draws this one, which text devices select; null for a font that draws itself.
  virtual platform::DeviceFont* GetDeviceFont() { return nullptr; }

 private:
  int x_width_ = 0;
};

}  // namespace torvi
