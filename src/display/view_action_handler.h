#pragma once

#include "prefs/input/input_context.h"

namespace torvi {

class PaintDevice;

/// What a document view does with the input actions and the focus that reach its paint device, which is an input
/// context. The layer that shows documents in tabs and frames provides it, so that the device draws and scrolls
/// without knowing about links, zoom or navigation.
class ViewActionHandler {
 public:
  virtual ~ViewActionHandler() = default;
  /// Whether the action was handled.
  virtual bool OnInputAction(PaintDevice& device, InputAction& action) = 0;
  virtual bool IsInputContextAvailable(PaintDevice& device, FocusReason reason) = 0;
  virtual void OnFocusGained(PaintDevice& device, InputContext* new_context, InputContext* old_context) = 0;
  virtual void OnFocusLost(PaintDevice& device, InputContext* new_context) = 0;
};

}  // namespace torvi
