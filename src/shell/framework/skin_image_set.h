#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/strings/wide_string.h"
#include "platform/gdi/color.h"
#include "platform/gdi/picture.h"

namespace torvi {

/// The skin's image of that name at its own size, or scaled to `size`; empty when the skin has none.
platform::Picture LoadSkinBitmap(std::string_view name, Size size = {});
/// A colour of one of the skin's elements, such as "WMText" and "Foreground Color"; none when the skin has none.
std::optional<platform::Color> ReadSkinColor(WideView element, WideView property);

/// The states in which an element can be seen, in the order of the skin's state words.
enum class ElementState { Disable, Enable, Press, Up, Down, Hover };

/// The pictures of one element, by state. Cheap to copy: copies share the pictures, and those of the skin are read
/// when they are first asked for, so that a bar that is never shown costs no decoding.
class SkinImageSet {
 public:
  SkinImageSet() = default;
  /// One picture for every state.
  explicit SkinImageSet(platform::Picture picture) { SetImage(ElementState::Enable, std::move(picture)); }
  /// Those that the skin has of "NAME Disable", "NAME Enable", "NAME Press" and so on, scaled to `size` if given.
  static SkinImageSet FromSkin(std::string_view base_name, Size size = {});

  /// Empty when the state has no picture of its own.
  const platform::Picture& GetImage(ElementState state) const;
  void SetImage(ElementState state, platform::Picture picture);

 private:
  struct Images {
    /// Empty for a set that is not the skin's.
    std::string base_name;
    Size size;
    std::array<platform::Picture, 6> pictures;
    std::array<bool, 6> read{};
  };

  std::shared_ptr<Images> images_;
};

}  // namespace torvi
