/*
 * Shares opened fonts through a list ordered by last use. The list holds one reference to each
 * font, so a count of 1 marks a font as unused. GetFont moves a hit to the front, or else makes
 * room and asks the face's provider; Font::Release reports when the count drops to that last
 * reference.
 */
#include "text/fonts/font_cache.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/arithmetic.h"
#include "text/fonts/font_manager.h"

namespace torvi {
namespace {

constexpr size_t kCapacity = 32;

}  // namespace

void Font::Release() const {
  // Read before the use is given up: 2 stands for this use and the cache's.
  const bool last_use_but_the_caches = RefCount() == 2;
  RefCounted<Font>::Release();
  if (FontCache* cache = FontCache::TryGet(); cache && last_use_but_the_caches) cache->OnLastUseReleased(*this);
}

FontCache::~FontCache() {
  // What the list holds is released with the list out of the way, so that no release looks into it.
  std::list<Entry> entries;
  entries.swap(entries_);
}

void FontCache::OnLastUseReleased(const Font& font) {
  if (entries_.size() <= kCapacity) return;
  const auto entry = std::ranges::find_if(entries_, [&](const Entry& each) { return each.font.get() == &font; });
  if (entry != entries_.end()) entries_.erase(entry);
}

Ref<Font> FontCache::GetFont(const FontAttributes& attributes, int scale_percent) {
  const auto hit = std::ranges::find_if(entries_, [&](const Entry& entry) {
    return entry.attributes == attributes && entry.scale_percent == scale_percent;
  });
  if (hit != entries_.end()) {
    // Splicing moves the node without copying it, so `hit` stays valid.
    entries_.splice(entries_.begin(), entries_, hit);
    return hit->font;
  }

  FontManager& manager = FontManager::Get();
  FontProvider* provider = manager.ProviderOf(attributes.font_number);
  if (!provider) return nullptr;
  // Leaves room for the new entry, but fonts in use are passed over, so the list can outgrow
  // kCapacity.
  Evict(kCapacity - 1, false);
  Ref<Font> font = provider->CreateFont(attributes, PixelSize(attributes, scale_percent));
  // A font that could not be created is not remembered; the next request asks the provider again.
  if (font) entries_.push_front({attributes, scale_percent, attributes.font_number >= manager.FontCount(), font});
  return font;
}

int FontCache::PixelSize(const FontAttributes& attributes, int scale_percent) {
  // The product is formed in 64 bits. A size of 15 or -15 at 150 percent gives 22.
  return SaturateCast<int>(std::abs(int64_t{attributes.size} * scale_percent / 100));
}

void FontCache::ReleaseUnused() { Evict(0, false); }

void FontCache::ReleaseWebFonts() { Evict(0, true); }

void FontCache::Evict(size_t keep, bool web_fonts_only) {
  for (auto entry = entries_.end(); entry != entries_.begin() && entries_.size() > keep;) {
    --entry;
    if (entry->font->RefCount() > 1 || (web_fonts_only && !entry->is_web_font)) continue;
    entry = entries_.erase(entry);
  }
}

}  // namespace torvi
