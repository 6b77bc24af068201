#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/controls/scroll_view.h"

namespace torvi::platform {

/// One row of a list.
struct ListItem {
  enum class Mark { None, Check, Collapsed, Expanded };

  std::u16string text;
  std::u16string detail;  ///< A smaller second line.
  Picture icon;
  intptr_t data = 0;              ///< The owner's.
  std::optional<float> progress;  ///< From 0 to 1: a bar under the text.
  Mark mark = Mark::None;         ///< At the right edge.
  int indent = 0;                 ///< In levels.
  bool bold = false;
  bool enabled = true;
  bool ends_group = false;  ///< A list without dividers still draws one under this row.
  int height = 0;           ///< Of the row, in place of what its content needs, when it is not 0.
};

/// Colours that a skin gives the rows of a list in place of the theme's.
struct RowSkin {
  Color text;
  Color background;
  /// Of the lines above and below each row that is not selected.
  Color border;
  Color selected_text;
  Color selected_background;
  /// Top, centre and bottom of the selected row's fill: from the top to the centre and from there to the bottom.
  std::optional<std::array<Color, 3>> selected_gradient;
  /// The gradient fills the whole row, and not only the part from the text on.
  bool gradient_fills_row = false;
  /// The selected row's text is bold and the others' normal, whatever the rows ask.
  bool bolds_selection = false;
  /// A disabled row's text, drawn at full strength on the rows' own background, selected or not. Without it a
  /// disabled row is faded.
  std::optional<Color> disabled_text;
};

/// A scrolling list, of which one row may be selected. It also serves as the list box.
class ListView : public ScrollView {
 public:
  ListView() { SetFocusable(true); }

  /// Clears the selection, and keeps the scroll position as far as it can.
  void SetItems(std::vector<ListItem> items);
  void AddItem(ListItem item);
  void SetItem(size_t index, ListItem item);
  /// Clears the selection if it was on this row.
  void RemoveItem(size_t index);
  const std::vector<ListItem>& Items() const { return items_; }

  std::optional<size_t> Selection() const { return selection_; }
  const ListItem* SelectedItem() const { return selection_ ? &items_[*selection_] : nullptr; }
  /// Scrolls it into view; an index past the end selects nothing. Does not call `on_select`.
  void Select(std::optional<size_t> index);

  /// Shown while there are no rows.
  void SetEmptyText(std::u16string_view text);
  /// By default a tap selects a row, and a tap on the selected row activates it.
  void SetActivatesOnTap(bool activates) { activates_on_tap_ = activates; }
  /// In place of the above, row by row: whether a tap on a row that is not selected also activates it.
  std::function<bool(size_t index)> tap_activates;
  void SetDividers(bool dividers) { dividers_ = dividers; }
  /// Draws a border, for a list among other controls.
  void SetFramed(bool framed) { framed_ = framed; }
  /// Stretched over the visible part of the list, under its rows.
  void SetBackdrop(Picture picture);
  Rect RowRect(size_t index) const;

  int PreferredWidth() const override;
  /// That of all its rows.
  int PreferredHeight(int width) const override;

  /// Asked at each paint; unset, the rows have the theme's colours.
  std::function<RowSkin()> row_skin;

  /// The user has selected a row.
  std::function<void(size_t index)> on_select;
  /// By a tap or Return.
  std::function<void(size_t index)> on_activate;
  /// The row is selected first.
  std::function<void(size_t index, Point screen_point)> on_hold;
  /// A hold where no row lies.
  std::function<void(Point screen_point)> on_hold_outside;

 protected:
  /// Paints over the row's background.
  virtual void PaintRow(const DeviceContext& context, const Rect& row, const ListItem& item);

  void OnPaint(const DeviceContext& context) override;
  void OnPaintOverlay(const DeviceContext& context) override;
  void OnLayout() override;
  void OnPointerDown(Point point) override;
  void OnPointerMove(Point point) override;
  void OnPointerUp(Point point) override;
  void OnPointerCancel() override { SetPressed({}); }
  bool OnHold(Point point) override;
  bool OnKeyDown(const KeyEvent& event) override;

 private:
  void Measure(size_t first = 0);
  void SetPressed(std::optional<size_t> index);
  std::optional<size_t> RowAt(Point point) const;
  size_t FirstRowBelow(int content_y) const;
  bool SelectForUser(size_t index);
  bool Step(int direction, int rows);
  int TextLeft(const ListItem& item) const;
  /// The row's fill and lines, and the colour and weight of its text.
  void PaintSkinnedRow(const DeviceContext& context, const RowSkin& skin, size_t index, ListItem& item);

  std::vector<ListItem> items_;
  std::vector<int> row_bottoms_;
  std::optional<size_t> selection_;
  std::optional<size_t> pressed_;
  std::u16string empty_text_;
  Picture backdrop_;
  bool has_icons_ = false;
  bool activates_on_tap_ = false;
  bool dividers_ = true;
  bool framed_ = false;
  bool reveal_selection_ = false;
  /// Of the row being painted.
  Color text_color_;
};

}  // namespace torvi::platform
