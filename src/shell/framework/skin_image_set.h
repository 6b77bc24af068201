#pragma once

#include <array>
#include <string_view>

#include "platform/gdi/picture.h"

namespace torvi {

/// The skin's image of that name at its own size, or scaled to `size`; empty when the skin has none.
platform::Picture LoadSkinBitmap(std::string_view name, Size size = {});

/// The states in which an element can be seen, in the order of the skin's state words.
enum class ElementState { Disable, Enable, Press, Up, Down, Hover };

/// The pictures of one element, by state. Cheap to copy.
class SkinImageSet {
 public:
  SkinImageSet() = default;
  /// One picture for every state.
  explicit SkinImageSet(platform::Picture picture) { SetImage(ElementState::Enable, std::move(picture)); }
  /// Those that the skin has of "NAME Disable", "NAME Enable", "NAME Press" and so on, scaled to `size` if given.
  static SkinImageSet FromSkin(std::string_view base_name, Size size = {});

  /// Empty when the state has no picture of its own.
  const platform::Picture& GetImage(ElementState state) const { return images_[static_cast<size_t>(state)]; }
  void SetImage(ElementState state, platform::Picture picture) {
    images_[static_cast<size_t>(state)] = std::move(picture);
  }

 private:
  std::array<platform::Picture, 6> images_;
};

}  // namespace torvi
