/*
 * Finds which child holds the focus and moves it to a neighbour on Left and Right, passing over
 * children that cannot take it.
 */
#include "shell/framework/layout_container.h"

#include <algorithm>

#include "platform/windows/window_manager.h"

namespace torvi {

platform::Window* LayoutContainer::GetFocused() const {
  const Window* focus = platform::WindowManager::Get().FocusedWindow();
  // A focus deeper inside a child counts as that child's.
  const auto found = std::ranges::find_if(Children(), [&](const Window* child) { return child->Contains(focus); });
  return found == Children().end() ? nullptr : *found;
}

platform::Window* LayoutContainer::FindFocusable(const platform::Window* from, bool forward) const {
  std::vector<Window*> order = Children();
  if (!forward) std::ranges::reverse(order);
  // The search starts at `from` and skips it. With children A, B, C and `from` at B, going back
  // searches B, A and can give A. A `from` that is not a child gives null.
  const auto found =
      std::find_if(from ? std::ranges::find(order, from) : order.begin(), order.end(),
                   [&](Window* child) { return child != from && child->IsFocusable() && child->TakesInput(); });
  return found == order.end() ? nullptr : *found;
}

bool LayoutContainer::OnKeyDown(const platform::KeyEvent& event) {
  using platform::VirtualKey;
  if (event.key != VirtualKey::Left && event.key != VirtualKey::Right) return false;
  // The arrows of a child that is not a button, such as a view of the page, are not ours to take.
  const Window* focused = GetFocused();
  if (focused && !dynamic_cast<const HostedElement*>(focused)) return false;
  // With no child focused, Right enters at the first focusable child and Left at the last. At
  // either end nothing is found and the key is reported as not handled.
  Window* next = FindFocusable(focused, event.key == VirtualKey::Right);
  if (next) next->SetFocus();
  return next != nullptr;
}

}  // namespace torvi
