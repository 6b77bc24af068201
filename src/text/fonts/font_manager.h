#pragma once

#include <array>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "foundation/services/generic_family.h"
#include "foundation/singleton.h"
#include "text/encodings/writing_system.h"
#include "text/fonts/font_name_index.h"
#include "text/fonts/font_preferences.h"
#include "text/fonts/platform_font_manager.h"

namespace torvi {

/// The start of a text that one font shows.
struct FontRun {
  size_t length;
  int font_number;
};

/// The database of fonts: it numbers the faces, knows what they cover and finds a fallback for what a face lacks.
class FontManager final : public Singleton<FontManager> {
 public:
  static constexpr int kNoFont = -1;

  /// `default_faces` are the embedder's, in the order of GenericFamily, taken only when `default_face` is installed.
  /// A serif face that is not installed is the default face; any other that is empty or not installed the device's.
  explicit FontManager(const GenericFamilyFaces& default_faces = {}, WideView default_face = {});

  int FontCount() const { return static_cast<int>(platform_fonts_.Fonts().size()); }
  /// The number of an installed face, a stock face of the device, a generic family or a web font; else kNoFont.
  int GetFontNumber(WideView face) const;
  /// The same, but an unknown face gives a number that no font has.
  int GetFontNumberForText(WideView face) const;
  const FontInfo* GetFontByIndex(int font_number) const;
  WideView GetFontFaceName(int font_number) const;
  bool IsValidFontNumber(int font_number) const { return GetFontByIndex(font_number) != nullptr; }
  /// The next weight that the font has in that direction, or `weight` itself.
  int NextAvailableWeight(int font_number, int weight, bool upwards) const;

  static std::optional<GenericFamily> GenericFamilyIndex(WideView name);
  int GetGenericFont(GenericFamily family) const { return generic_fonts_[static_cast<size_t>(family)]; }
  void SetGenericFamilyFont(GenericFamily family, WideView face);
  /// The face that a generic family has unless the user chooses another.
  WideView GetDefaultFace(GenericFamily family) const;
  /// Follows `preferences` from now on: the generic families take their faces, normal text its font and the sizes of
  /// HTML their limits. Null stops following them and leaves the faces as they are.
  void ReadGenericFamilyPrefs(const FontPreferences* preferences);
  /// The font of normal text.
  FontAttributes DefaultFont() const;

  /// White space, and characters outside every block, give kNoUnicodeBlock and a range of just themselves.
  UnicodeBlock GetUnicodeBlock(char16_t character) const;
  static bool IsScriptDependentBlock(int block);
  /// The best font for `block`; null when that is `current` or no font covers the block.
  const FontInfo* FindFallbackFont(const FontInfo& current, int block, FontScript script,
                                   bool use_preferred = true) const;
  /// Splits off the characters that `font_number`, or one fallback for it, shows.
  FontRun NextFontRun(WideView text, int font_number, FontScript script) const;
  /// The font for the first part of `text` that `font_number` cannot show, or else `font_number`.
  int FontNumberForText(WideView text, int font_number, FontScript script) const;

  /// An empty face clears the choice. Without `replace`, an earlier choice stays.
  void SetPreferredFont(int block, bool monospace, WideView face, bool replace = true);
  const FontInfo* FindPreferredFont(int block, bool monospace, FontScript script) const;

  /// The pixel size for the HTML size 0 to 7, where size 3 is `base_size` (by default that of normal text).
  int FontSizeForHtmlSize(int html_size, std::optional<int> base_size = std::nullopt) const;
  /// The size for the CSS keywords "smaller" and "larger".
  int StepFontSize(int size, bool smaller) const;

  /// The fonts of the current document, numbered from FirstWebFontNumber; null turns web fonts off.
  void SetWebFonts(FontProvider* provider);
  int FirstWebFontNumber() const { return FontCount() + 2; }
  /// Null for an unknown font number.
  FontProvider* ProviderOf(int font_number);

 private:
  struct PreferredKey {
    int block;
    bool monospace;
    FontScript script;
    auto operator<=>(const PreferredKey&) const = default;
  };

  void SetPreferredFontFor(const PreferredKey& key, WideView face, bool replace);

  std::vector<UnicodeBlock> blocks_;  // By first character.
  PlatformFontManager platform_fonts_;
  FontProvider* web_fonts_ = nullptr;
  const FontPreferences* preferences_ = nullptr;
  std::array<int, kGenericFamilyCount> default_fonts_{};
  std::array<int, kGenericFamilyCount> generic_fonts_{};
  std::map<PreferredKey, const FontInfo*> preferred_fonts_;
  mutable FontNameIndex name_index_;
};

FontScript FontScriptForCharset(std::string_view charset);
FontScript FontScriptForWritingSystem(WritingSystem writing_system);

}  // namespace torvi
