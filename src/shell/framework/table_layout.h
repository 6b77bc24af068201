#pragma once

#include <utility>
#include <vector>

#include "shell/framework/layout_container.h"

namespace torvi {

/// Where a window goes in its cell, along one axis. `Fill` also makes its row or column take the spare room.
enum class CellAlign { Start, Center, End, Fill };

struct CellPlacement {
  CellAlign horizontal = CellAlign::Center;
  CellAlign vertical = CellAlign::Center;
};
inline constexpr CellPlacement kFillCell{CellAlign::Fill, CellAlign::Fill};
inline constexpr CellPlacement kFillWidth{CellAlign::Fill, CellAlign::Center};

struct Margins {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

/// Arranges any windows, tables too, in a grid, row by row, by their preferred sizes. Spare room goes to the filling
/// rows and columns in equal shares or, without any, to all in proportion. Hidden windows take no room. It lays itself
/// out again whenever its size or its cells change.
class TableLayout : public LayoutContainer {
 public:
  /// As many columns as there are cells.
  static constexpr int kOneRow = 0;

  explicit TableLayout(int columns = kOneRow, std::u16string_view name = {}, SkinImageSet background = {})
      : LayoutContainer(name, std::move(background)), columns_(columns) {}

  /// Borrows `window` for the next cell.
  void AddCell(platform::Window& window, CellPlacement placement = {});
  /// Makes a window for the next cell, and owns it.
  template <class T, class... Arguments>
  T& MakeCell(CellPlacement placement, Arguments&&... arguments) {
    T& window = MakeChild<T>(std::forward<Arguments>(arguments)...);
    AddCell(window, placement);
    return window;
  }
  /// Null outside the grid.
  platform::Window* GetCell(int row, int column) const;

  void SetCellMargin(Margins margins);
  void SetOuterMargin(Margins margins);

  /// What its cells need, or the size that it was told to prefer if that is more.
  int PreferredWidth() const override;
  int PreferredHeight(int width) const override;

 protected:
  void OnLayout() override;

 private:
  struct Cell {
    bool IsShown() const { return window && window->IsVisible(); }

    platform::WindowRef window;
    CellPlacement placement;
  };
  struct Track;

  size_t ColumnCount() const;
  std::vector<Track> MeasureColumns() const;
  std::vector<Track> MeasureRows(int width) const;

  int columns_;
  std::vector<Cell> cells_;
  Margins cell_margin_;
  Margins outer_margin_;
};

}  // namespace torvi
