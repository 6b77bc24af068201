#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/controls/list_view.h"
#include "platform/gdi/picture.h"
#include "platform/geometry.h"

namespace torvi::platform {

/// One choice of a menu.
struct MenuEntry {
  int command = 0;
  std::u16string text;
  Picture icon;
  bool enabled = true;
  bool checked = false;
};

/// A pop-up menu. It stays on the screen, and scrolls when it is too long for it.
class Menu {
 public:
  Menu() = default;
  explicit Menu(std::vector<MenuEntry> entries) : entries_(std::move(entries)) {}

  void Add(MenuEntry entry) { entries_.push_back(std::move(entry)); }
  void AddSeparator() { separators_.push_back(entries_.size()); }
  bool IsEmpty() const { return entries_.empty(); }

  /// The colours of its rows; the theme's when none is given.
  std::function<RowSkin()> row_skin;
  /// The height of an entry's row, given whether any entry has an icon; the list's own when none is given.
  std::function<int(const MenuEntry& entry, bool has_icons)> row_height;
  /// A separator is an empty row this high; without, the row before it has a heavier line under it.
  int separator_height = 0;
  /// Shows it even without entries, as an empty panel that the user dismisses.
  bool shown_when_empty = false;

  /// Shows it under `anchor`, or over it where it does not fit below and there is more room above, keeping to that
  /// side and scrolling when it is longer than the room there; then waits for the user. The chosen command; none
  /// when it is dismissed, or empty and not `shown_when_empty`. Coordinates are the screen's.
  std::optional<int> Track(const Rect& anchor) const;
  std::optional<int> Track(Point at) const { return Track(Rect::At(at, {})); }

 private:
  std::vector<MenuEntry> entries_;
  std::vector<size_t> separators_;
};

}  // namespace torvi::platform
