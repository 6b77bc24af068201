/*
 * Reads pictures and colours from the skin and keeps an element's pictures by state. A set made
 * from the skin holds just a name until a state is asked for; the picture is then read into
 * storage that all copies of the set share. Setting a picture first separates the set from its
 * copies.
 */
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

std::optional<platform::Color> ReadSkinColor(WideView element, WideView property) {
  // The device keeps a colour as 0x00BBGGRR.
  const std::optional<uint32_t> value = ZupoGetSkinColor(element, property);
  if (!value) return std::nullopt;
  // 0x00112233 gives red 0x33, green 0x22 and blue 0x11.
  return platform::Color{static_cast<uint8_t>(*value), static_cast<uint8_t>(*value >> 8),
                         static_cast<uint8_t>(*value >> 16)};
}

SkinImageSet SkinImageSet::FromSkin(std::string_view base_name, Size size) {
  SkinImageSet set;
  set.images_ = std::make_shared<Images>(Images{.base_name = std::string(base_name), .size = size});
  return set;
}

const platform::Picture& SkinImageSet::GetImage(ElementState state) const {
  static const platform::Picture kNone;
  if (!images_) return kNone;
  const auto index = static_cast<size_t>(state);
  if (!images_->read[index] && !images_->base_name.empty()) {
    // Indexed by `ElementState`, so the words must stay in the order of the enum. Each begins with
    // the space that separates it from the base name.
    constexpr std::array kStateWords = {" Disable", " Enable", " Press", " Up", " Down", " Hover"};
    images_->pictures[index] = LoadSkinBitmap(images_->base_name + kStateWords[index], images_->size);
  }
  // Marked even when the skin had no picture, so a missing one is looked up once and not at every
  // paint.
  images_->read[index] = true;
  return images_->pictures[index];
}

void SkinImageSet::SetImage(ElementState state, platform::Picture picture) {
  if (!images_) {
    images_ = std::make_shared<Images>();
  } else if (images_.use_count() > 1) {
    // Other sets share these pictures, so this one takes its own copy before changing it and
    // theirs stay as they are.
    images_ = std::make_shared<Images>(*images_);
  }
  const auto index = static_cast<size_t>(state);
  images_->pictures[index] = std::move(picture);
  // Keeps `GetImage` from replacing the given picture with the skin's.
  images_->read[index] = true;
}

}  // namespace torvi
