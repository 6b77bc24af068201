#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/gdi/glyph_mask.h"
#include "platform/gdi/glyph_outline.h"
#include "platform/geometry.h"

namespace torvi::platform {

class FontFace;

struct FontStyle {
  bool bold = false;
  bool italic = false;
};

/// How glyphs are smoothed, numbered as the device's "FontQuality" setting numbers it.
enum class FontQuality : uint16_t {
  Default = 0,
  Draft = 1,
  Proof = 2,
  NonAntialiased = 3,
  Antialiased = 4,
  ClearType = 5,
  ClearTypeNatural = 6,
};

/// A family of the SystemFontList at one size and style, with a cache of its glyphs. A character that the family
/// lacks is borrowed from one that has it. Each object belongs to one thread.
class DeviceFont {
 public:
  /// `pixel_size` is the height of the em square. Null when the family does not exist or cannot be read.
  static std::unique_ptr<DeviceFont> Create(size_t family, int pixel_size, FontStyle style = {});
  /// By family or stock name; an unknown name gives the system font.
  static std::unique_ptr<DeviceFont> CreateByName(std::u16string_view face, int pixel_size, FontStyle style = {});

  int Ascent() const { return ascent_; }
  int Descent() const { return descent_; }
  int Height() const { return ascent_ + descent_; }
  int InternalLeading() const { return Height() > size_ ? Height() - size_ : 0; }
  int XHeight() const { return x_height_; }

  /// `extra` is added after every character.
  int StringWidth(std::u16string_view text, int extra = 0);
  /// `origin` is the top left of the text's cell.
  void DrawString(std::u16string_view text, Point origin, int extra, const Rect& clip, const GlyphPainter& paint);
  /// The outline of a character, from the face that lends it when the family lacks it; false when none has it.
  bool GetOutline(char32_t character, GlyphOutline& outline) const;
  /// What is added to the advance of `left` before `right`, with the em square as unit; 0 when another face lends
  /// either of them.
  float GetKerning(char32_t left, char32_t right) const;
  /// The lines through text that the family's face asks for, with the em square as unit.
  std::optional<DecorationLines> GetDecorationLines() const;

 private:
  struct Glyph {
    FontFace* face = nullptr;  // Null for a character that shows nothing.
    unsigned index = 0;
    int advance = 0;
    std::optional<Rect> bounds;  // From the pen on the baseline; known once the glyph has been drawn.
    std::vector<uint8_t> coverage;
    GlyphCoverage kind = GlyphCoverage::Grey;
  };

  DeviceFont(FontFace& face, int pixel_size, FontStyle style);
  Glyph& GlyphFor(char32_t character);
  Glyph LoadGlyph(char32_t character) const;
  void DrawGlyph(Glyph& glyph, Point pen, const Rect& clip, const GlyphPainter& paint);

  FontFace& face_;
  int size_;
  FontStyle style_;
  int ascent_;
  int descent_;
  int x_height_;
  std::unordered_map<char32_t, Glyph> glyphs_;
  std::array<Glyph*, 256> latin1_glyphs_{};
  size_t cached_bytes_ = 0;
};

}  // namespace torvi::platform
