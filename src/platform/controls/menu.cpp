#include "platform/controls/menu.h"

#include <algorithm>

#include "platform/controls/list_view.h"
#include "platform/controls/panel_painting.h"
#include "platform/windows/theme.h"
#include "platform/windows/window_manager.h"

namespace torvi::platform {
namespace {

constexpr int kDismissed = -1;
/// A menu squeezed into a little room keeps this much of it, even where it then covers its anchor.
constexpr int kLeastHeight = 40;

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
    // A menu that opens upwards ends just above its anchor, by the same two pixels on every screen.
    constexpr int kGapAbove = 2;
    const int width =
        std::min(std::max({list_.PreferredWidth() + theme::Margin(), anchor.width, theme::Units(110)}), room.width);
    const int wanted = std::min(list_.PreferredHeight(width) + 2 * Padding(), room.height);
    const int below = room.Bottom() - anchor.Bottom() - gap;
    const int above = anchor.y - kGapAbove - room.y;
    const bool goes_below = wanted <= below || below >= above;
    // A menu longer than the room on its side keeps to that side and scrolls, rather than covering what opened it.
    const int height = std::min(wanted, std::max(goes_below ? below : above, kLeastHeight));
    const int top = goes_below ? anchor.Bottom() + gap : anchor.y - kGapAbove - height;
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
  if (entries_.empty() && !shown_when_empty) return std::nullopt;
  const bool has_icons = std::ranges::any_of(entries_, [](const MenuEntry& entry) { return bool(entry.icon); });
  std::vector<ListItem> items;
  std::vector<std::optional<size_t>> entry_of_row;
  for (size_t index = 0; index < entries_.size(); ++index) {
    const MenuEntry& entry = entries_[index];
    const bool group_ends = index + 1 < entries_.size() && std::ranges::count(separators_, index + 1) > 0;
    items.push_back({.text = entry.text,
                     .icon = entry.icon,
                     .mark = entry.checked ? ListItem::Mark::Check : ListItem::Mark::None,
                     .enabled = entry.enabled,
                     .ends_group = group_ends && separator_height == 0,
                     .height = row_height ? row_height(entry, has_icons) : 0});
    entry_of_row.push_back(index);
    if (group_ends && separator_height > 0) {
      items.push_back({.enabled = false, .height = separator_height});
      entry_of_row.emplace_back();
    }
  }
  const int row = MenuWindow(std::move(items), anchor, row_skin).ShowModal().value_or(kDismissed);
  if (row == kDismissed || !entry_of_row[row]) return std::nullopt;
  return entries_[*entry_of_row[row]].command;
}

}  // namespace torvi::platform
