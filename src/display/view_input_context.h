#pragma once

#include "prefs/input/input_context.h"

namespace torvi {

class PaintDevice;
class ViewActionHandler;

/// The input context of a document view, which its paint device holds. The actions and the focus that reach it are
/// its handler's, so that the device only draws and scrolls.
class ViewInputContext final : public InputContext {
 public:
  explicit ViewInputContext(PaintDevice& device) : device_(device) {}

  PaintDevice& GetDevice() const { return device_; }
  /// A view without a handler takes no action and lets the focus pass by without a word to anyone.
  void SetActionHandler(ViewActionHandler* handler) { actions_ = handler; }
  /// Finds the element under the pointer again, as after a scroll.
  void CheckHover();

  InputContextType GetType() const override { return InputContextType::PaintDevice; }
  WideView GetInputContextName() const override { return u"Browser Widget"; }
  bool OnInputAction(InputAction& action) override;
  bool IsInputContextAvailable(FocusReason reason) override;
  void OnFocusGained(InputContext* new_context, InputContext* old_context, FocusReason reason) override;
  void OnFocusLost(InputContext* new_context, InputContext* old_context, FocusReason reason) override;

 private:
  PaintDevice& device_;
  ViewActionHandler* actions_ = nullptr;
};

}  // namespace torvi
