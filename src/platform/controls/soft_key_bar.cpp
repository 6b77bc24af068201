#include "platform/controls/soft_key_bar.h"

#include <algorithm>

#include "platform/controls/buttons.h"
#include "platform/windows/theme.h"

namespace torvi::platform {
namespace {

/// The window of one soft key.
class SoftKeyButton : public Pressable {
 public:
  explicit SoftKeyButton(const SoftKey& key) : icon_(key.icon) { Window::SetText(key.text); }

  int PreferredWidth() const override { return Font().Width(Text()); }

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

// The keys are equally wide if their words allow it; otherwise each has its word and an equal share of the rest.
void SoftKeyBar::OnLayout() {
  int count = static_cast<int>(Children().size());
  const bool are_equal =
      std::ranges::all_of(Children(), [&](Window* key) { return key->PreferredWidth() * count < Width(); });
  int spare = Width();
  for (const Window* key : Children()) spare -= are_equal ? 0 : key->PreferredWidth();
  for (int left = 0; Window * key : Children()) {
    const int share = spare / count--;
    spare -= share;
    key->SetBounds({left, 0, share + (are_equal ? 0 : key->PreferredWidth()), Height()});
    left = key->Bounds().Right();
  }
}

}  // namespace torvi::platform
