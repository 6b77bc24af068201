#pragma once

#include "shell/framework/hosted_element.h"

namespace torvi {

/// An element that holds others, on a background picture. Left and Right move the focus among its children, without
/// wrapping round.
class LayoutContainer : public HostedElement {
 public:
  explicit LayoutContainer(std::u16string_view name = {}, SkinImageSet background = {})
      : HostedElement(name, std::move(background), Fit::Stretch) {}

  /// The child in which the focus lies, if any.
  platform::Window* GetFocused() const;
  /// The next child after or before `from` that can take the focus; from the first or last when `from` is null.
  platform::Window* FindFocusable(const platform::Window* from, bool forward) const;

 protected:
  bool OnKeyDown(const platform::KeyEvent& event) override;
};

}  // namespace torvi
