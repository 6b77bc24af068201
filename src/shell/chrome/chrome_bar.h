#pragma once

#include <functional>
#include <string_view>

#include "foundation/strings/wide_string.h"
#include "shell/framework/table_layout.h"

namespace torvi {

/// A dark row of buttons and fields, as high as a finger needs.
class ChromeBar : public TableLayout {
 public:
  ChromeBar();

  /// The next cell. `image` is the skin's name for it without the state word.
  CaptionedElement& AddButton(WideView name, std::string_view image, std::function<void()> on_click,
                              CellPlacement placement = {});
  /// The pictures of a button, at the size that suits the screen.
  static SkinImageSet LoadImages(std::string_view image);
};

}  // namespace torvi
