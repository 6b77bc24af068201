#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/device_font.h"
#include "platform/gdi/glyph_outline.h"
#include "platform/gdi/pair_kerning.h"
#include "platform/geometry.h"

struct FT_FaceRec_;
struct FT_BBox_;
struct FT_LibraryRec_;

namespace torvi::platform {

/// One opened font file, shared by all sizes and threads.
class FontFace {
 public:
  struct Metrics {
    int ascent;
    int descent;
    int x_height;
  };

  /// A glyph's pixels, placed relative to the pen on the baseline.
  struct Image {
    Rect bounds;
    std::vector<uint8_t> coverage;
    GlyphCoverage kind = GlyphCoverage::Grey;
  };

  /// Null when the file cannot be read or has no outlines. `style` is what the face really is; `quality` says how its
  /// glyphs are smoothed: not at all, in grey, or for each colour stripe of the screen.
  static std::unique_ptr<FontFace> Open(const std::string& host_path, int index, FontStyle style, FontQuality quality);
  ~FontFace();

  Metrics MetricsAt(int size) const;
  /// 0, the glyph for what is missing, when the face lacks the character.
  unsigned GlyphIndex(char32_t character);
  int Advance(unsigned glyph, int size);
  /// Renders the part of a glyph that lies in `clip`. What the face lacks of `style` is imitated.
  Image Render(unsigned glyph, int size, FontStyle style, const Rect& clip);
  /// The glyph's outline as the font designs it, unhinted; false when it has none.
  bool GetOutline(unsigned glyph, GlyphOutline& outline);
  /// What the font adds to the advance of `left` before `right`, with the em square as unit.
  float GetKerning(unsigned left, unsigned right);
  /// The underline and line-through that the face's designer chose; nothing when it gives no underline.
  std::optional<DecorationLines> GetDecorationLines();

 private:
  enum class Smoothing { None, Grey, Stripes };

  FontFace(FontStyle style, Smoothing smoothing) : style_(style), smoothing_(smoothing) {}

  void InspectLetterX();
  int Scale(long units, int size) const;
  bool LoadOutline(unsigned glyph, int size, FontStyle style);
  Image RenderStripes(const FT_BBox_& box, const Rect& clip);

  std::shared_ptr<FT_LibraryRec_> library_;
  /// Read on first use.
  std::unique_ptr<PairKerning> kerning_;
  FT_FaceRec_* face_ = nullptr;
  FontStyle style_;
  Smoothing smoothing_;
  bool is_blocky_ = false;  // Drawn with rectangles only, which are kept sharp.
  long x_height_ = 0;
  int current_size_ = 0;
};

}  // namespace torvi::platform
