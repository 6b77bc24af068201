#pragma once

#include "prefs/input/input_context.h"

namespace torvi {

class ZupoWindowEntry;

/// The outermost input context of a tab, which takes the actions that are about the tab and not about its page.
class ZupoBrowserInputContext final : public InputContext {
 public:
  explicit ZupoBrowserInputContext(ZupoWindowEntry& entry) : entry_(entry) {}

  WideView GetInputContextName() const override { return u"Browser Window"; }
  bool OnInputAction(InputAction& action) override;

 private:
  bool GetActionState(InputAction& asked) const;
  bool RaiseInputAction(const InputAction& action) const;

  ZupoWindowEntry& entry_;
};

}  // namespace torvi
