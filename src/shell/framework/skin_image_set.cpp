#include "shell/framework/skin_image_set.h"

#include <string>

#include "embedding/api/appearance.h"

namespace torvi {

platform::Picture LoadSkinBitmap(std::string_view name, Size size) {
  const ZupoBitmap bitmap = ZupoSkinGetImage(FromLatin1(name));
  const ZupoPixels pixels = bitmap.Pixels();
  if (!pixels.data) return {};
  const platform::Picture picture(pixels.size,
                                  {pixels.Row<const uint32_t>(0), pixels.Row<const uint32_t>(pixels.size.height)});
  return size.IsEmpty() ? picture : picture.Scaled(size);
}

SkinImageSet SkinImageSet::FromSkin(std::string_view base_name, Size size) {
  constexpr std::array kStateWords = {" Disable", " Enable", " Press", " Up", " Down", " Hover"};
  SkinImageSet set;
  for (size_t state = 0; state < kStateWords.size(); ++state)
    set.images_[state] = LoadSkinBitmap(std::string(base_name) + kStateWords[state], size);
  return set;
}

}  // namespace torvi
