#pragma once

#include <functional>
#include <list>

#include "foundation/containers/ref.h"
#include "foundation/singleton.h"
#include "text/fonts/font.h"
#include "text/fonts/font_attributes.h"

namespace torvi {

/// Shares opened fonts between their users, and keeps unused ones while it holds no more than 32.
class FontCache : public Singleton<FontCache> {
 public:
  /// The font at `scale_percent` of the requested size; null for an unknown face. Dropping the reference releases it.
  Ref<Font> GetFont(const FontAttributes& attributes, int scale_percent = 100);
  /// The size in pixels of the font that `GetFont` opens for these.
  static int PixelSize(const FontAttributes& attributes, int scale_percent);

  ~FontCache();

  void ReleaseUnused();
  void ReleaseWebFonts();

  size_t Size() const { return entries_.size(); }

  /// Told that nobody but the cache uses `font` any more. Above the number of fonts kept, the font goes at once.
  void OnLastUseReleased(const Font& font);

 private:
  struct Entry {
    FontAttributes attributes;
    int scale_percent;
    bool is_web_font;
    Ref<Font> font;
  };

  /// Deletes unused entries, the least recently used first, until `keep` are left.
  void Evict(size_t keep, bool web_fonts_only);

  std::list<Entry> entries_;  // Most recently used first.
};

}  // namespace torvi
