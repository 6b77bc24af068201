// The glyphs of recently laid out runs of SVG text in the fonts drawn glyph by glyph.
#pragma once

#include <cstdint>
#include <list>
#include <optional>
#include <vector>

#include "foundation/containers/ref.h"
#include "foundation/strings/wide_string.h"
#include "platform/status_codes.h"
#include "svg/values/svg_path.h"

namespace torvi {

class SvgGlyphFont;

/// One glyph of a run: its outline in font units (null for a glyph without one), its advance, the angle that glyph
/// orientation turns it by, and how many characters of the text it stands for.
struct SvgGlyphRecord : RefCounted<SvgGlyphRecord> {
  Ref<SvgPathValue> outline;
  float advance = 0;
  float rotation = 0;
  uint8_t characters = 1;
};
/// A reference keeps a record alive after the cache let its entry go, so that no answer is freed under its reader.
using SvgGlyphRun = std::vector<Ref<SvgGlyphRecord>>;

/// The glyph-orientation settings of the text being laid out, in degrees; vertical is nothing for auto.
struct SvgGlyphOrientation {
  float horizontal = 0;
  std::optional<float> vertical;
};

/// Keeps at most 128 runs, keyed by font, text and direction, and replaces the least recently used. Fonts whose
/// glyphs depend on their neighbours (ligatures, kerning, Arabic forms) are kept by whole text; other fonts by
/// character, so that every text shares the glyphs of its characters.
class SvgGlyphRunCache {
 public:
  static constexpr size_t kCapacity = 128;

  /// Appends the glyphs of `text` to `out`. A character that the font cannot make gives no glyph.
  [[nodiscard]] Status GetRun(SvgGlyphFont& font, WideView text, bool horizontal,
                              const SvgGlyphOrientation& orientation, SvgGlyphRun& out);
  /// Drops every entry made with the font, which is about to be deleted.
  void ForgetFont(const SvgGlyphFont& font);
  void Clear() { entries_.clear(); }
  size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    const SvgGlyphFont* font = nullptr;
    WideString text;
    bool horizontal = true;
    uint32_t stamp = 0;
    SvgGlyphRun records;
  };

  /// The entry for the key, its stamp renewed; else null, having made room for a new one.
  Entry* Find(const SvgGlyphFont& font, WideView text, bool horizontal);
  [[nodiscard]] Status Build(SvgGlyphFont& font, WideView text, bool horizontal, const SvgGlyphOrientation& orientation,
                             SvgGlyphRun& out);
  void Add(const SvgGlyphFont& font, WideView text, bool horizontal, const SvgGlyphRun& records);

  uint32_t counter_ = 0;
  std::list<Entry> entries_;  ///< Newest first.
};

/// Whether a character of this script stands turned in vertical text whose orientation is auto.
bool SvgTurnsInVerticalText(char16_t character);

}  // namespace torvi
