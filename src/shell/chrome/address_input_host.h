#pragma once

#include <optional>

#include "platform/controls/edit.h"

namespace torvi {

/// A text field on a dark bar: the address field or the search field.
class AddrInputHost : public platform::Edit {
 public:
  explicit AddrInputHost(std::u16string_view hint);

  int PreferredHeight(int width) const override;
  /// The room left above and below the field's surface, within the window.
  void SetFrameInset(int vertical) { frame_inset_ = vertical; }
  /// The text then starts this far below the top of the window, beside the page's icon, and ends short of the right
  /// edge; without it the text is centred.
  void SetTextTopOffset(int top);

 protected:
  void PaintFrame(const platform::DeviceContext& context) override;
  void OnLayout() override;

 private:
  int frame_inset_ = 0;
  std::optional<int> text_top_;
};

}  // namespace torvi
