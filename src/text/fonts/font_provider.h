#pragma once

#include <bitset>
#include <span>

#include "foundation/containers/ref.h"
#include "text/fonts/font.h"
#include "text/fonts/font_attributes.h"
#include "text/fonts/unicode_blocks.h"

namespace torvi {

/// Chooses among fonts for the characters that Chinese, Japanese and Korean share.
enum class FontScript { None, SimplifiedChinese, TraditionalChinese, Japanese, Korean, Cyrillic };
inline constexpr size_t kFontScriptCount = 6;

enum class FontKind { Other, Serif, SansSerif };

/// What a face offers.
struct FontInfo {
  bool CoversBlock(int block) const { return block >= 0 && block < kNoUnicodeBlock && coverage[block]; }
  bool HasWeight(int weight) const {
    return weight >= FontAttributes::kLightestWeight && weight <= FontAttributes::kBoldestWeight && weights[weight];
  }

  WideString face;
  int font_number = 0;
  FontKind kind = FontKind::Other;
  bool fixed_pitch = false;
  bool has_italic = false;
  bool excluded = false;                                    ///< Never chosen as a fallback.
  std::bitset<FontAttributes::kBoldestWeight + 1> weights;  ///< By weight.
  std::bitset<kNoUnicodeBlock> coverage;
  std::bitset<kFontScriptCount> supported_scripts;
  std::bitset<kFontScriptCount> native_scripts;
};

/// A source of fonts: the device, or a document that brings its own.
class FontProvider {
 public:
  virtual ~FontProvider() = default;
  /// The faces, with consecutive font numbers.
  virtual std::span<const FontInfo> Fonts() const = 0;
  /// Null when the font cannot be made.
  virtual Ref<Font> CreateFont(const FontAttributes& attributes, int pixel_size) = 0;
};

}  // namespace torvi
