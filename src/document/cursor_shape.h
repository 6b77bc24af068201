#pragma once

#include <cstdint>

namespace torvi {

/// The shapes of the pointer. The embedder sees these numbers.
enum class CursorShape : uint8_t {
  Crosshair = 1,
  Arrow = 2,
  Link = 3,
  Move = 4,
  ResizeEast = 5,
  ResizeNorthEast = 6,
  ResizeNorthWest = 7,
  ResizeNorth = 8,
  ResizeSouthEast = 9,
  ResizeSouthWest = 10,
  ResizeSouth = 11,
  ResizeWest = 12,
  Text = 13,
  Busy = 14,
  Help = 15,
  RowSplitter = 16,
  ColumnSplitter = 17,
  ArrowBusy = 18,
};

}  // namespace torvi
