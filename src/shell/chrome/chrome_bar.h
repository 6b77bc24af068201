#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "foundation/strings/wide_string.h"
#include "shell/framework/table_layout.h"

namespace torvi {

/// A dark row of buttons and fields, as high as the skin's bars, whose buttons are squares of that height.
class ChromeBar : public TableLayout {
 public:
  ChromeBar();

  /// The next cell. `image` is the skin's name for it without the state word.
  CaptionedElement& AddButton(WideView name, std::string_view image, std::function<void()> on_click,
                              CellPlacement placement = {});
  /// The pictures of a button, at the size that suits the screen.
  static SkinImageSet LoadImages(std::string_view image);
  /// The height of the skin's bars, or one that suits the screen while no skin has given one.
  static int BarHeight();
  /// Takes the bar height again, for a skin changed since the bar was made.
  void FitToBarHeight();

 private:
  std::vector<CaptionedElement*> buttons_;
};

}  // namespace torvi
