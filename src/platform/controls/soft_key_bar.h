#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/windows/window.h"

namespace torvi::platform {

/// One key of the bar: a word, or an icon over a small word.
struct SoftKey {
  int command = 0;
  std::u16string text;
  Picture icon;
};

/// The dark bar of commands along the bottom of a page.
class SoftKeyBar : public Window {
 public:
  void AddKey(SoftKey key);
  bool IsEmpty() const { return commands_.empty(); }
  /// The key with that command, to enable it or to hang a menu on it; null when there is none.
  Window* FindKey(int command) const;
  /// F1 presses the first key and F2 the last. False for any other key.
  bool PressHardwareKey(VirtualKey key);

  int PreferredHeight(int width) const override;

  std::function<void(int command)> on_command;

 protected:
  void OnPaint(const DeviceContext& context) override;
  void OnLayout() override;

 private:
  void Send(int command);

  std::vector<int> commands_;  // One for each child.
};

}  // namespace torvi::platform
