#pragma once

#include <span>
#include <vector>

#include "text/fonts/font_provider.h"

namespace torvi {

/// Provides the device's fonts. A font's number is its place in the device's list.
class PlatformFontManager final : public FontProvider {
 public:
  explicit PlatformFontManager(std::span<const UnicodeBlock> blocks);

  std::span<const FontInfo> Fonts() const override { return fonts_; }
  Ref<Font> CreateFont(const FontAttributes& attributes, int pixel_size) override;

 private:
  std::vector<FontInfo> fonts_;
};

}  // namespace torvi
