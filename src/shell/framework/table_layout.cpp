/*
 * Measures and places windows in a grid whose rows and columns are both handled as tracks.
 * Measuring gives each track the length that its largest shown cell needs, and distributing then
 * fits the tracks to the room at hand. Columns come before rows, because a window's preferred
 * height depends on the width its column ends up with. The preferred sizes come from measuring
 * alone on the axis asked about, while OnLayout distributes both axes and sets the windows'
 * bounds. No measurement is kept between calls.
 */
#include "shell/framework/table_layout.h"

#include <algorithm>

namespace torvi {

/// A row or a column. Its length includes the cell margins.
struct TableLayout::Track {
  int length = 0;
  bool fills = false;

  static int Total(const std::vector<Track>& tracks) {
    int total = 0;
    for (const Track& track : tracks) total += track.length;
    return total;
  }

  /// Filling tracks share the spare room equally, and what the division leaves over stays unused. Without any, every
  /// track grows in proportion to its length, or shrinks so where `may_shrink`; tracks too long for `room` that may not
  /// shrink overflow it.
  static void Distribute(std::vector<Track>& tracks, int room, bool may_shrink) {
    const int total = Total(tracks);
    const int spare = room - total;
    if (const int filling = static_cast<int>(std::ranges::count(tracks, true, &Track::fills))) {
      // With 100 pixels spare and three filling tracks, each gains 33. Negative spare counts as
      // none, so tracks that are too long keep their lengths here whatever `may_shrink` says.
      for (Track& track : tracks) track.length += track.fills ? std::max(spare, 0) / filling : 0;
      return;
    }
    // A total of zero, as when no cell is shown, would be a divisor of zero below.
    if (total == 0 || (spare < 0 && !may_shrink)) return;
    // In single precision, the track's part of the whole first; each new length is cut to a whole pixel.
    for (Track& track : tracks) {
      const float length = static_cast<float>(track.length);
      // Tracks of 30 and 90 in a room of 160 have 40 to spare and become 40 and 120.
      track.length = static_cast<int>(length + static_cast<float>(spare) * (length / static_cast<float>(total)));
    }
  }
};

namespace {

// A window larger than its cell makes `spare` negative: End then pushes it out over the near edge
// by the whole excess and Center by half, while Start lets it overhang the far edge.
int AlignedOffset(CellAlign align, int spare) {
  return align == CellAlign::End ? spare : align == CellAlign::Center ? spare / 2 : 0;
}

Rect PlaceInCell(const platform::Window& window, CellPlacement placement, const Rect& cell) {
  const int width = placement.horizontal == CellAlign::Fill ? cell.width : window.PreferredWidth();
  // The height is asked for the width just chosen, so the width has to be settled first.
  const int height = placement.vertical == CellAlign::Fill ? cell.height : window.PreferredHeight(width);
  return {cell.x + AlignedOffset(placement.horizontal, cell.width - width),
          cell.y + AlignedOffset(placement.vertical, cell.height - height), std::max(width, 0), std::max(height, 0)};
}

Rect Deflate(const Rect& area, const Margins& by) {
  return Rect::FromEdges(area.x + by.left, area.y + by.top, area.Right() - by.right, area.Bottom() - by.bottom);
}

}  // namespace

void TableLayout::AddCell(platform::Window& window, CellPlacement placement) {
  cells_.push_back({&window, placement});
  AddChild(window);
  RequestLayout();
}

// Never zero, even for an empty table, since the measuring methods divide by the number of
// columns.
size_t TableLayout::ColumnCount() const { return columns_ > 0 ? columns_ : std::max<size_t>(cells_.size(), 1); }

// Hidden cells count in the index too. The unused places at the end of an unfinished last row also
// give null.
platform::Window* TableLayout::GetCell(int row, int column) const {
  if (row < 0 || column < 0 || static_cast<size_t>(column) >= ColumnCount()) return nullptr;
  const size_t index = row * ColumnCount() + column;
  return index < cells_.size() ? cells_[index].window.Get() : nullptr;
}

void TableLayout::SetCellMargin(Margins margins) {
  cell_margin_ = margins;
  RequestLayout();
}

void TableLayout::SetOuterMargin(Margins margins) {
  outer_margin_ = margins;
  RequestLayout();
}

std::vector<TableLayout::Track> TableLayout::MeasureColumns() const {
  std::vector<Track> columns(ColumnCount());
  for (size_t i = 0; i < cells_.size(); ++i) {
    const auto& [window, placement] = cells_[i];
    // A hidden cell keeps its place in the grid but adds nothing, not even margins, so a column
    // with only hidden cells has length 0.
    if (!cells_[i].IsShown()) continue;
    Track& column = columns[i % columns.size()];
    const bool fills = placement.horizontal == CellAlign::Fill;
    // A filling window asks only for its margins here; its own preferred width is not counted.
    column.length =
        std::max(column.length, (fills ? 0 : window->PreferredWidth()) + cell_margin_.left + cell_margin_.right);
    column.fills |= fills;
  }
  return columns;
}

std::vector<TableLayout::Track> TableLayout::MeasureRows(int width) const {
  std::vector<Track> columns = MeasureColumns();
  // OnLayout distributes the columns in the same way over the same width, so the heights measured
  // here suit the widths that the windows get.
  Track::Distribute(columns, width, false);
  // Rounded up, so 7 cells in 3 columns make 3 rows; no cells make none.
  std::vector<Track> rows((cells_.size() + columns.size() - 1) / columns.size());
  for (size_t i = 0; i < cells_.size(); ++i) {
    const auto& [window, placement] = cells_[i];
    if (!cells_[i].IsShown()) continue;
    Track& row = rows[i / columns.size()];
    const bool fills = placement.vertical == CellAlign::Fill;
    const int cell_width = columns[i % columns.size()].length - cell_margin_.left - cell_margin_.right;
    row.length = std::max(row.length,
                          (fills ? 0 : window->PreferredHeight(cell_width)) + cell_margin_.top + cell_margin_.bottom);
    row.fills |= fills;
  }
  return rows;
}

int TableLayout::PreferredWidth() const {
  return std::max(Track::Total(MeasureColumns()) + outer_margin_.left + outer_margin_.right, AskedSize().width);
}

int TableLayout::PreferredHeight(int width) const {
  const int rows = Track::Total(MeasureRows(width - outer_margin_.left - outer_margin_.right));
  return std::max(rows + outer_margin_.top + outer_margin_.bottom, AskedSize().height);
}

void TableLayout::OnLayout() {
  const Rect inner = Deflate(ClientRect(), outer_margin_);
  std::vector<Track> columns = MeasureColumns();
  std::vector<Track> rows = MeasureRows(inner.width);
  Track::Distribute(columns, inner.width, false);
  // Only rows may be squeezed below their measured length, and only where none of them fills.
  Track::Distribute(rows, inner.height, true);

  Point corner = inner.Origin();
  for (size_t i = 0; i < cells_.size(); ++i) {
    const size_t column = i % columns.size();
    const Rect cell = Rect::At(corner, {columns[column].length, rows[i / columns.size()].length});
    if (const auto& [window, placement] = cells_[i]; cells_[i].IsShown())
      window->SetBounds(PlaceInCell(*window.Get(), placement, Deflate(cell, cell_margin_)));
    // The corner moves on past hidden cells too; after the last column it returns to the left
    // edge, below the row just placed.
    corner = column + 1 < columns.size() ? Point{cell.Right(), cell.y} : Point{inner.x, cell.Bottom()};
  }
}

}  // namespace torvi
