#include "platform/controls/soft_key_bar.h"

#include <algorithm>
#include <utility>

#include "platform/controls/buttons.h"
#include "platform/windows/theme.h"

namespace torvi::platform {
namespace {

/// The window of one soft key.
class SoftKeyButton : public Pressable {
 public:
  explicit SoftKeyButton(const SoftKey& key) : icon_(key.icon) { Window::SetText(key.text); }

  /// As wide as its icon or its word, whichever is wider, with room to press it.
  int PreferredWidth() const override {
    return std::max(icon_ ? icon_.GetSize().width : 0, Font().Width(Text())) + 2 * theme::Gap();
  }

 protected:
  void OnPaint(const DeviceContext& enabled_context) override {
    const DeviceContext context = enabled_context.Faded(IsEnabled() ? theme::kOpaque : theme::kDisabledSoftKeyOpacity);
    if (IsPressed() || ShowsFocus())
      context.FillRounded(ClientRect().Inset(theme::Units(1)), theme::CornerRadius(), theme::kChromeRaised);
    Rect words = ClientRect();
    if (icon_) {
      words = Rect::FromEdges(0, Height() - Font().LineHeight() - theme::Units(1), Width(), Height() - theme::Units(1));
      context.DrawIcon(icon_, Rect::FromEdges(0, theme::Units(2), Width(), words.y));
    }
    context.DrawText(Text(), words, {Font(), theme::kChromeText, TextAlign::Center});
  }

 private:
  UiFont Font() const { return icon_ ? UiFont{theme::Units(9)} : UiFont{theme::Units(11), true}; }

  Picture icon_;
};

}  // namespace

void SoftKeyBar::AddKey(SoftKey key) {
  MakeChild<SoftKeyButton>(key).on_click = [this, command = key.command] { Send(command); };
  commands_.push_back(key.command);
}

Window* SoftKeyBar::FindKey(int command) const {
  const auto found = std::ranges::find(commands_, command);
  return found == commands_.end() ? nullptr : Children()[found - commands_.begin()];
}

bool SoftKeyBar::PressHardwareKey(VirtualKey key) {
  const bool is_left = key == VirtualKey::F1 && commands_.size() > 1;
  if (!is_left && (key != VirtualKey::F2 || commands_.empty())) return false;
  const int command = is_left ? commands_.front() : commands_.back();
  if (FindKey(command)->IsEnabled()) Send(command);
  return true;
}

void SoftKeyBar::Send(int command) {
  if (const auto receiver = on_command) receiver(command);
}

int SoftKeyBar::PreferredHeight(int) const { return IsEmpty() ? 0 : theme::SoftKeyBarHeight(); }

void SoftKeyBar::OnPaint(const DeviceContext& context) { context.Fill(ClientRect(), theme::kChrome); }

// Each key has a share of the bar in proportion to its width: the first key stands at the left end of its share, the
// last at the right end of its own, and those between in the middle of theirs. Keys too wide for the bar are narrowed
// to their shares, so that none is pushed off the screen.
void SoftKeyBar::OnLayout() {
  const std::vector<Window*>& keys = Children();
  int64_t total = 0;
  for (const Window* key : keys) total += key->PreferredWidth();
  if (total <= 0) return;
  int64_t edge = 0;
  for (size_t index = 0; index < keys.size(); ++index) {
    Window& key = *keys[index];
    // Scaling the edges rather than the widths loses no pixel to rounding.
    const int64_t start = std::exchange(edge, edge + key.PreferredWidth());
    const int left = static_cast<int>(start * Width() / total);
    const int share = static_cast<int>(edge * Width() / total) - left;
    const int width = std::min(key.PreferredWidth(), share);
    const bool is_first = index == 0;
    const bool is_last = index + 1 == keys.size() && !is_first;
    const int offset = is_first ? 0 : is_last ? share - width : (share - width) / 2;
    key.SetBounds({left + offset, 0, width, Height()});
  }
}

}  // namespace torvi::platform
