#pragma once

#include <memory>
#include <optional>

#include "foundation/messages/timer.h"
#include "foundation/strings/wide_string.h"
#include "platform/geometry.h"
#include "style/css_color.h"

namespace torvi {

class PopupWidgetWindow;
class Widget;

/// Shows why a control's value was refused, for some seconds, and makes the control flash. The form object owns it,
/// and destroys it before the control.
class ValidationBubble {
 public:
  ValidationBubble(Widget& control, WideView message);
  ~ValidationBubble();

  bool IsOpen() const { return popup_ != nullptr; }
  /// The colour of the control's border at this moment of the flashing; none when it shows its own.
  std::optional<CssColor> GetFlashColor() const;
  /// The control has moved.
  void Reposition();

 private:
  void OnTick();

  Widget& control_;
  std::unique_ptr<PopupWidgetWindow> popup_;
  Size size_;
  int ticks_ = 0;
  Timer timer_{[this] { OnTick(); }};
};

}  // namespace torvi
