/*
 * Fills in the font fields of a set of inherited properties: the family list becomes a font
 * number, the specified size a drawn size, and both together with weight and slant select the
 * metrics. Both lookups are cached until Clear, so whatever changes the fonts or the default font
 * must call it.
 */
#include "style/compute/font_resolver.h"

#include <algorithm>
#include <cmath>

#include "style/cascade/narrow_screen.h"
#include "style/layout_properties.h"
#include "text/fonts/font_cache.h"
#include "text/fonts/font_manager.h"

namespace torvi {
namespace {

/// The x-height is measured once at a large size, so that ex lengths do not carry a small font's rounding.
constexpr int kXHeightSampleSize = 200;

int FindFont(const CssValue& family) {
  const FontManager& fonts = FontManager::Get();
  if (family.IsKeyword()) return fonts.GetFontNumber(FromLatin1(CssValueKeywordName(family.keyword())));
  // A quoted "serif" is a name like any other.
  return FontManager::GenericFamilyIndex(family.text()) ? FontManager::kNoFont : fonts.GetFontNumber(family.text());
}

int GetDrawnSize(float specified, const StyleSettings& settings) {
  // A size of zero stays zero and is not raised to the minimum.
  if (specified == 0) return 0;
  const auto size = static_cast<int>(std::lround(AdaptFontSize(specified, settings.font.size, settings.narrow)));
  // The maximum is applied first, so the minimum wins if the two conflict. With limits of 9 and
  // 72, a size of 4 becomes 9 and 100 becomes 72.
  return std::max({1, settings.minimum_font_size, std::min(size, settings.maximum_font_size)});
}

}  // namespace

void FontResolver::Resolve(InheritedProperties& properties, const StyleSettings& settings) {
  // The number and the size come first, because GetMetrics builds its key from them.
  properties.font_number = GetFontNumber(properties.font_family, settings.font.font_number);
  properties.font_size = GetDrawnSize(properties.specified_font_size, settings);
  const Metrics& metrics = GetMetrics(properties, properties.font_size);
  properties.ascent = metrics.ascent;
  properties.descent = metrics.descent;
  properties.internal_leading = metrics.internal_leading;
  properties.average_char_width = metrics.average_char_width;
  const int sample = GetMetrics(properties, kXHeightSampleSize).x_height;
  // Scales from the specified size, not the drawn one, and stays fractional: a sample of 104 at
  // size 10 gives 5.2. A font that reports no x-height counts as half its size.
  properties.x_height =
      properties.specified_font_size * (sample > 0 ? sample : kXHeightSampleSize / 2) / kXHeightSampleSize;
}

void FontResolver::Clear() {
  font_numbers_.clear();
  metrics_.clear();
}

int FontResolver::GetFontNumber(const CssValue& families, int fallback) {
  // The fallback is stored as the answer until a family is found, so a list without a known font
  // is not searched again.
  const auto [entry, is_new] = font_numbers_.try_emplace(families, fallback);
  if (!is_new) return entry->second;
  for (const CssValue& family : families.items())
    if (const int number = FindFont(family); number != FontManager::kNoFont) return entry->second = number;
  return fallback;
}

const FontResolver::Metrics& FontResolver::GetMetrics(const InheritedProperties& properties, int size) {
  const FontAttributes attributes{.font_number = properties.font_number,
                                  .size = size,
                                  .weight = properties.font_weight,
                                  .italic = properties.font_style != FontSlant::Normal};
  // Italic takes bit 0, weight the bits from 1, size those from 8 and the font number those from
  // 32. The weight must stay below 128 to keep out of the size.
  const uint64_t key =
      static_cast<uint64_t>(attributes.font_number) << 32 | size << 8 | attributes.weight << 1 | attributes.italic;
  if (const auto found = metrics_.find(key); found != metrics_.end()) return found->second;
  const Ref<Font> font = size > 0 ? FontCache::Get().GetFont(attributes) : nullptr;
  return metrics_[key] =
             font ? Metrics{font->Ascent(), font->Descent(), font->InternalLeading(), font->XWidth(), font->XHeight()}
                  : Metrics();
}

}  // namespace torvi
