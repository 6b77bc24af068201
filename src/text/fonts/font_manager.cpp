/*
 * Numbers the faces, installed ones from 0 and web fonts from FirstWebFontNumber, and answers by
 * number what they are called, what they cover and who opens them. For text, NextFontRun finds the
 * Unicode block of the characters and calls FindFallbackFont where the wanted font lacks it; that
 * tries the user's preferred fonts and then scores installed and web fonts. The preferences and
 * the web font provider are held by pointer and consulted later, so both must outlive their use
 * here.
 */
#include "text/fonts/font_manager.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <utility>

#include "foundation/arithmetic.h"
#include "foundation/strings/ascii.h"
#include "platform/gdi/system_font_list.h"
#include "text/encodings/charset_names.h"
#include "text/encodings/encoding_table_manager.h"
#include "text/fonts/font_cache.h"

namespace torvi {
namespace {

struct GenericFamilyRow {
  GenericFamily family;
  WideView name;
  platform::StockFace stock_face;
};

constexpr GenericFamilyRow kGenericFamilies[] = {
    {GenericFamily::Serif, u"serif", platform::StockFace::Serif},
    {GenericFamily::SansSerif, u"sans-serif", platform::StockFace::SansSerif},
    {GenericFamily::Fantasy, u"fantasy", platform::StockFace::Fantasy},
    {GenericFamily::Cursive, u"cursive", platform::StockFace::Cursive},
    {GenericFamily::Monospace, u"monospace", platform::StockFace::Monospace},
};

/// The pixel sizes of the HTML sizes when normal text has kStandardSize.
constexpr std::array kHtmlSizes = {8, 10, 13, 16, 18, 24, 32, 48};
constexpr int kStandardSize = 16;
constexpr int kLargestHtmlSize = kHtmlSizes.size() - 1;

// `html_size` must be an index into kHtmlSizes; the callers clamp it. For another base, 0.8 pixel
// is added before scaling, in tenths to stay with integers: size 5 at base 20 is (240 + 8) * 20 /
// 160 = 31.
int ScaledHtmlSize(int html_size, int base_size) {
  const int size = kHtmlSizes[html_size];
  return base_size == kStandardSize ? size : MultiplyDivide(size * 10 + 8, base_size, kStandardSize * 10);
}

/// Each row of "uniblocks" is a block number, a spare byte, and the first and last character.
std::vector<UnicodeBlock> ReadUnicodeBlocks() {
  constexpr size_t kNumber = 0, kFirst = 2, kLast = 4, kRowSize = 6;
  constexpr int kNumberByte = 0xFF;
  const EncodingTable table = EncodingTableManager::Get().GetTable("uniblocks");
  std::vector<UnicodeBlock> blocks;
  // Ends at a row whose last character is 0, or where no whole row is left.
  for (size_t row = 0; row + kRowSize <= table.Bytes().size() && table.WordAtOffset(row + kLast) != 0;
       row += kRowSize) {
    // The word with the number also holds the spare byte, which the mask removes.
    const UnicodeBlock block{table.WordAtOffset(row + kNumber) & kNumberByte, table.WordAtOffset(row + kFirst),
                             table.WordAtOffset(row + kLast)};
    // kNoUnicodeBlock means "no block" to the callers, so numbers from there on are left out.
    if (block.number < kNoUnicodeBlock) blocks.push_back(block);
  }
  // GetUnicodeBlock searches by halves and needs this order.
  std::ranges::sort(blocks, {}, &UnicodeBlock::first);
  return blocks;
}

// For the two Chinese scripts it is enough that the font supports the script or covers either of
// two CJK blocks, even if it lacks `block` itself.
bool SuitsBlock(const FontInfo& font, int block, FontScript script) {
  if (script != FontScript::SimplifiedChinese && script != FontScript::TraditionalChinese)
    return font.CoversBlock(block);
  return font.supported_scripts[static_cast<size_t>(script)] || font.CoversBlock(kBlockCjkCompatibility) ||
         font.CoversBlock(kBlockCjkIdeographs);
}

/// Covering the block matters most, then the script; a like style only tips the balance.
int FallbackScore(const FontInfo& font, const FontInfo& current, int block, size_t script) {
  // The highest sum is 8 + 4 + 1 + 1 + 1 = 15. Without the script a font reaches 11 at most,
  // without the block 7, so covering the block outweighs all the rest.
  constexpr int kCoversBlock = 8;
  constexpr int kSupportsScript = 4;
  return kCoversBlock * font.CoversBlock(block) + kSupportsScript * font.supported_scripts[script] +
         font.native_scripts[script] + (current.kind == FontKind::Other || current.kind == font.kind) +
         (current.fixed_pitch == font.fixed_pitch);
}

}  // namespace

// platform_fonts_ is built from blocks_, so blocks_ must stay declared before it.
FontManager::FontManager(const GenericFamilyFaces& default_faces, WideView default_face)
    : blocks_(ReadUnicodeBlocks()), platform_fonts_(blocks_) {
  const platform::SystemFontList& list = platform::SystemFontList::Get();
  const std::optional<size_t> fallback = default_face.empty() ? std::nullopt : list.FindFamily(default_face);
  for (const GenericFamilyRow& row : kGenericFamilies) {
    const auto index = static_cast<size_t>(row.family);
    std::optional<size_t> family = fallback ? list.FindFamily(default_faces[index]) : std::nullopt;
    if (fallback && !family && row.family == GenericFamily::Serif && !default_faces[index].empty()) family = fallback;
    // The index in the system's list becomes the font number, which relies on platform_fonts_
    // having the same order. GetFontNumber relies on it too.
    default_fonts_[index] = static_cast<int>(family.value_or(list.StockFamily(row.stock_face)));
  }
  // default_fonts_ is kept apart so that GetDefaultFace can still answer once the user has chosen
  // other faces.
  generic_fonts_ = default_fonts_;
}

int FontManager::GetFontNumber(WideView face) const {
  if (face.empty()) return kNoFont;
  // Installed names come first, so an installed face hides a web font of the same name.
  if (const auto installed = name_index_.Find(platform_fonts_.Fonts(), face)) return *installed;
  // The device's stock faces stand for installed ones.
  const std::optional<size_t> family = platform::SystemFontList::Get().FindFamily(face);
  if (family && *family < platform_fonts_.Fonts().size()) return static_cast<int>(*family);
  // This returns even when the family's own number is kNoFont; web fonts are not searched for a
  // generic name.
  if (const auto generic = GenericFamilyIndex(face)) return GetGenericFont(*generic);
  if (!web_fonts_) return kNoFont;
  for (const FontInfo& font : web_fonts_->Fonts()) {
    if (EqualsIgnoreCase(font.face, face)) return font.font_number;
  }
  return kNoFont;
}

int FontManager::GetFontNumberForText(WideView face) const {
  if (const int number = GetFontNumber(face); number != kNoFont) return number;
  // With 40 installed fonts, web fonts start at 42. Three of them take 42 to 44 and the result is
  // 45; without a provider it is 41, in the gap below the web fonts.
  return web_fonts_ ? FirstWebFontNumber() + static_cast<int>(web_fonts_->Fonts().size()) : FontCount() + 1;
}

const FontInfo* FontManager::GetFontByIndex(int font_number) const {
  if (font_number < 0) return nullptr;
  if (font_number < FontCount()) return &platform_fonts_.Fonts()[font_number];
  // A number in the gap below the web fonts turns negative here and wraps to a huge index, which
  // the bounds check rejects.
  const auto index = static_cast<size_t>(font_number - FirstWebFontNumber());
  return web_fonts_ && index < web_fonts_->Fonts().size() ? &web_fonts_->Fonts()[index] : nullptr;
}

WideView FontManager::GetFontFaceName(int font_number) const {
  const FontInfo* font = GetFontByIndex(font_number);
  return font ? WideView(font->face) : WideView();
}

int FontManager::NextAvailableWeight(int font_number, int weight, bool upwards) const {
  const FontInfo* font = GetFontByIndex(font_number);
  const int step = upwards ? 1 : -1;
  for (int next = weight + step; next >= FontAttributes::kLightestWeight && next <= FontAttributes::kBoldestWeight;
       next += step) {
    // An unknown font counts as having all weights. For a font with just 4 and 7, going up from 4
    // tries 5 and 6 and returns 7; going up from 7 returns 7.
    if (!font || font->HasWeight(next)) return next;
  }
  return weight;
}

std::optional<GenericFamily> FontManager::GenericFamilyIndex(WideView name) {
  for (const GenericFamilyRow& row : kGenericFamilies) {
    if (EqualsIgnoreCase(name, row.name)) return row.family;
  }
  return std::nullopt;
}

void FontManager::SetGenericFamilyFont(GenericFamily family, WideView face) {
  // An empty or unknown face stores kNoFont, so the family is then without a font.
  generic_fonts_[static_cast<size_t>(family)] = GetFontNumber(face);
}

WideView FontManager::GetDefaultFace(GenericFamily family) const {
  return GetFontFaceName(default_fonts_[static_cast<size_t>(family)]);
}

void FontManager::ReadGenericFamilyPrefs(const FontPreferences* preferences) {
  // The faces are copied below, but the normal font and the size limits are read through this
  // pointer on later calls.
  preferences_ = preferences;
  if (!preferences) return;
  for (const GenericFamilyRow& row : kGenericFamilies)
    SetGenericFamilyFont(row.family, preferences->GenericFamilyFace(row.family));
}

FontAttributes FontManager::DefaultFont() const { return preferences_ ? preferences_->NormalFont() : FontAttributes(); }

UnicodeBlock FontManager::GetUnicodeBlock(char16_t character) const {
  // Finds the first block that starts after the character, so the block before it is the one that
  // can hold it. Contains then rejects characters in a gap between blocks.
  const auto next = std::ranges::upper_bound(blocks_, character, {}, &UnicodeBlock::first);
  if (character == 0 || IsAsciiSpace(character) || next == blocks_.begin() || !std::prev(next)->Contains(character))
    return {kNoUnicodeBlock, character, character};
  return *std::prev(next);
}

// In these blocks the script takes part in the choice of a font. For others, FindFallbackFont
// scores with script index 0 and FindPreferredFont ignores the script of the key.
bool FontManager::IsScriptDependentBlock(int block) {
  return block == kBlockGeneralPunctuation || block == kBlockCjkPunctuation || block == kBlockHiragana ||
         block == kBlockKatakana || block == kBlockCjkCompatibility || block == kBlockCjkIdeographs;
}

const FontInfo* FontManager::FindFallbackFont(const FontInfo& current, int block, FontScript script,
                                              bool use_preferred) const {
  // Covering the block is enough to pass, with 8. A font without it passes with 4 for the script
  // and two of the three single points.
  constexpr int kLowestUsefulScore = 6;
  constexpr int kPerfectScore = 15;
  if (const FontInfo* preferred = use_preferred ? FindPreferredFont(block, current.fixed_pitch, script) : nullptr)
    return preferred;

  const size_t script_index = IsScriptDependentBlock(block) ? static_cast<size_t>(script) : 0;
  const int default_font = DefaultFont().font_number;
  const FontInfo* best = nullptr;
  std::tuple<int, bool, bool> best_rank{};
  for (const auto fonts : {platform_fonts_.Fonts(), web_fonts_ ? web_fonts_->Fonts() : std::span<const FontInfo>()}) {
    for (const FontInfo& font : fonts) {
      const int score = FallbackScore(font, current, block, script_index);
      // Compared from left to right: the score, then native support of the script, then being the
      // default font. A full tie keeps the earlier font.
      const std::tuple rank{score, font.native_scripts[script_index], font.font_number == default_font};
      if (font.excluded || score < kLowestUsefulScore || rank <= best_rank) continue;
      best = &font;
      best_rank = rank;
      // The first font that has everything is taken, before any later one, the default font too.
      if (score >= kPerfectScore) return best;
    }
  }
  // Null tells the caller to stay with `current`, which did best itself.
  return best == &current ? nullptr : best;
}

FontRun FontManager::NextFontRun(WideView text, int font_number, FontScript script) const {
  const FontInfo* wanted = GetFontByIndex(font_number);
  // An unknown font has nothing to compare with, so it takes the whole text.
  if (!wanted) return {text.size(), font_number};

  std::optional<int> run_font;
  UnicodeBlock block;
  for (size_t length = 0; length < text.size(); ++length) {
    // Neighbours mostly share a block, which spares them the lookup and the search for a fallback.
    if (block.Contains(text[length])) continue;
    const UnicodeBlock found = GetUnicodeBlock(text[length]);
    // White space and characters outside the blocks do not end a run; they go with what precedes
    // them.
    if (found.number == kNoUnicodeBlock) continue;
    block = found;
    const FontInfo* fallback =
        wanted->CoversBlock(block.number) ? nullptr : FindFallbackFont(*wanted, block.number, script);
    const int font = fallback ? fallback->font_number : font_number;
    // The character at `length` starts the next run. In "ab " followed by kana that the wanted
    // font lacks, the space joins "ab" and the first run has length 3.
    if (run_font && *run_font != font) return {length, *run_font};
    run_font = font;
  }
  // Text without a character in a known block keeps the wanted font.
  return {text.size(), run_font.value_or(font_number)};
}

int FontManager::FontNumberForText(WideView text, int font_number, FontScript script) const {
  while (!text.empty()) {
    const FontRun run = NextFontRun(text, font_number, script);
    if (run.font_number != font_number) return run.font_number;
    // A run of non-empty text has at least one character, so the loop comes to an end.
    text.remove_prefix(run.length);
  }
  return font_number;
}

void FontManager::SetPreferredFont(int block, bool monospace, WideView face, bool replace) {
  const auto set = [&](FontScript script, std::initializer_list<int> blocks) {
    // The blocks are stored one by one, so without `replace` an earlier choice for one of them
    // stays while the others are filled.
    for (const int each : blocks) SetPreferredFontFor({each, monospace, script}, face, replace);
  };
  // In the preferences, three of the blocks stand for the font of a language.
  if (block == kBlockCjkCompatibility)
    set(FontScript::SimplifiedChinese, {kBlockCjkIdeographs, block});
  else if (block == kBlockCjkIdeographs)
    set(FontScript::TraditionalChinese, {kBlockCjkCompatibility, block});
  else if (block == kBlockCjkCompatibilityIdeographs)
    set(FontScript::Japanese, {kBlockEnclosedCjk, kBlockCjkCompatibility, kBlockCjkIdeographs, block});
  else
    set(block == kBlockHiragana || block == kBlockKatakana ? FontScript::Japanese : FontScript::None, {block});
}

void FontManager::SetPreferredFontFor(const PreferredKey& key, WideView face, bool replace) {
  if (!replace && preferred_fonts_.contains(key)) return;
  // An empty face has the number kNoFont, so nothing is stored again below.
  if (face.empty()) preferred_fonts_.erase(key);
  const FontInfo* font = GetFontByIndex(GetFontNumber(face));
  // The map keeps pointers, so web fonts are refused: their provider can be exchanged while the
  // choice remains. An unknown or unsuitable face leaves the earlier choice in place.
  if (font && font->font_number < FontCount() && SuitsBlock(*font, key.block, key.script)) preferred_fonts_[key] = font;
}

const FontInfo* FontManager::FindPreferredFont(int block, bool monospace, FontScript script) const {
  // The map is walked because the script may not matter. Among several matches the one with the
  // lowest script wins, by the order of PreferredKey.
  for (const auto& [key, font] : preferred_fonts_) {
    if (key.block == block && key.monospace == monospace && (key.script == script || !IsScriptDependentBlock(block)))
      return font;
  }
  return nullptr;
}

int FontManager::FontSizeForHtmlSize(int html_size, std::optional<int> base_size) const {
  // A size may be negative; its amount is what counts.
  const int base = std::abs(base_size ? *base_size : DefaultFont().size);
  const int size = ScaledHtmlSize(std::clamp(html_size, 0, kLargestHtmlSize), base);
  if (!preferences_) return size;
  // The maximum is applied last, so it wins if it lies below the minimum.
  return std::min(std::max(size, preferences_->MinimumFontSize()), preferences_->MaximumFontSize());
}

int FontManager::StepFontSize(int size, bool smaller) const {
  constexpr int kSmallestStep = 6;
  // At least 1, because the next line divides by it.
  const int base = std::max(std::abs(DefaultFont().size), 1);
  // Brings the size back to the scale of kHtmlSizes; the 1 taken off makes up for what
  // ScaledHtmlSize adds. At base 20, the 31 pixels of size 5 come to 23 or 24, and the search
  // finds 24 again.
  const int standard = base == kStandardSize ? size : MultiplyDivide(size, kStandardSize, base) - 1;
  const auto nearest =
      static_cast<int>(std::lower_bound(kHtmlSizes.begin() + 1, kHtmlSizes.end() - 1, standard) - kHtmlSizes.begin());
  // At base 16, a size of 16 is found at index 3, so "larger" gives 18 and "smaller" 13. Index 0
  // is not used: "smaller" from 10 stays at 10.
  return std::max(ScaledHtmlSize(std::clamp(nearest + (smaller ? -1 : 1), 1, kLargestHtmlSize), base), kSmallestStep);
}

void FontManager::SetWebFonts(FontProvider* provider) {
  // A new provider numbers its fonts from the same start, so a cached font of the old one could
  // answer for a different face. The cache is cleared of unused web fonts after the exchange, and
  // left alone if the provider is the same.
  if (std::exchange(web_fonts_, provider) != provider) FontCache::Get().ReleaseWebFonts();
}

FontProvider* FontManager::ProviderOf(int font_number) {
  if (!IsValidFontNumber(font_number)) return nullptr;
  return font_number < FontCount() ? &platform_fonts_ : web_fonts_;
}

FontScript FontScriptForCharset(std::string_view charset) {
  using enum FontScript;
  static constexpr std::pair<std::string_view, FontScript> kScripts[] = {
      {"iso-2022-jp", Japanese},    {"euc-jp", Japanese},           {"shift_jis", Japanese},
      {"big5", TraditionalChinese}, {"euc-tw", TraditionalChinese}, {"big5-hkscs", TraditionalChinese},
      {"gbk", SimplifiedChinese},   {"gb18030", SimplifiedChinese}, {"euc-kr", Korean},
      {"iso-2022-kr", Korean},      {"iso-8859-5", Cyrillic},       {"koi8-r", Cyrillic},
      {"koi8-u", Cyrillic},         {"windows-1251", Cyrillic},     {"ibm866", Cyrillic},
  };
  // An autodetection setting is not a charset name and has no row above, so it is checked before
  // the name is resolved.
  if (AutodetectKindFromSetting(charset) == AutodetectKind::Japanese) return Japanese;
  // The rows are compared exactly, so aliases and other spellings have to be resolved first.
  const std::string_view canonical = CanonicalCharsetName(charset);
  for (const auto& [name, script] : kScripts) {
    if (name == canonical) return script;
  }
  return None;
}

FontScript FontScriptForWritingSystem(WritingSystem writing_system) {
  switch (writing_system) {
    case WritingSystem::Cyrillic: return FontScript::Cyrillic;
    case WritingSystem::SimplifiedChinese:
    // Chinese of no stated kind is shown with simplified fonts.
    case WritingSystem::Chinese: return FontScript::SimplifiedChinese;
    case WritingSystem::TraditionalChinese: return FontScript::TraditionalChinese;
    case WritingSystem::Japanese: return FontScript::Japanese;
    case WritingSystem::Korean: return FontScript::Korean;
    default: return FontScript::None;
  }
}

}  // namespace torvi
