#include "platform/controls/menu.h"

#include <algorithm>

#include "platform/controls/list_view.h"
#include "platform/controls/panel_painting.h"
#include "platform/windows/theme.h"
#include "platform/windows/window_manager.h"

namespace torvi::platform {
namespace {

constexpr int kDismissed = -1;

/// Covers the work area, so that a tap beside the panel dismisses the menu. Its result is the chosen row.
class MenuWindow : public TopLevelWindow {
 public:
  MenuWindow(std::vector<ListItem> items, const Rect& anchor, std::function<RowSkin()> row_skin)
      : TopLevelWindow(Kind::Menu), anchor_(anchor) {
    AddChild(list_);
    list_.row_skin = std::move(row_skin);
    list_.SetItems(std::move(items));
    list_.SetDividers(false);
    list_.SetActivatesOnTap(true);
    list_.on_activate = [this](size_t row) { EndModal(static_cast<int>(row)); };
    list_.SetFocus();
  }

 protected:
  void OnScreenChanged() override {
    if (Width() != 0 && Width() != WindowManager::Get().WorkArea().width) return EndModal(kDismissed);  // Turned.
    TopLevelWindow::OnScreenChanged();
  }

  void OnLayout() override {
    const Rect room = ClientRect().Inset(theme::Units(4));
    const Rect anchor = anchor_.Offset(-Bounds().Origin());
    const int gap = theme::Units(2);
    const int width =
        std::min(std::max({list_.PreferredWidth() + theme::Margin(), anchor.width, theme::Units(110)}), room.width);
    const int height = std::min(list_.PreferredHeight(width) + 2 * Padding(), room.height);
    const int below = room.Bottom() - anchor.Bottom() - gap;
    const bool goes_below = height <= below || below >= anchor.y - room.y;
    const int top = goes_below ? anchor.Bottom() + gap : anchor.y - gap - height;
    panel_ = {std::clamp(anchor.x, room.x, room.Right() - width), std::clamp(top, room.y, room.Bottom() - height),
              width, height};
    list_.SetBounds(panel_.Inset(0, Padding()));
    Invalidate();
  }

  void OnPaint(const DeviceContext& context) override { PaintPanel(context, panel_); }

  void OnPointerDown(Point point) override {
    if (!panel_.Contains(point)) EndModal(kDismissed);
  }

  bool OnKeyDown(const KeyEvent& event) override {
    if (event.key == VirtualKey::Escape || event.key == VirtualKey::F1 || event.key == VirtualKey::F2)
      EndModal(kDismissed);
    return true;
  }

 private:
  static int Padding() { return theme::Units(5); }

  Rect anchor_;
  Rect panel_;
  ListView list_;
};

}  // namespace

std::optional<int> Menu::Track(const Rect& anchor) const {
  if (entries_.empty()) return std::nullopt;
  std::vector<ListItem> items;
  for (const MenuEntry& entry : entries_) {
    const size_t next = items.size() + 1;
    items.push_back({.text = entry.text,
                     .icon = entry.icon,
                     .mark = entry.checked ? ListItem::Mark::Check : ListItem::Mark::None,
                     .enabled = entry.enabled,
                     .ends_group = next < entries_.size() && std::ranges::count(separators_, next) > 0});
  }
  const int row = MenuWindow(std::move(items), anchor, row_skin).ShowModal().value_or(kDismissed);
  return row == kDismissed ? std::nullopt : std::optional(entries_[row].command);
}

}  // namespace torvi::platform
