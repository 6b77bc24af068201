#include "shell/page/checkerboard.h"

namespace torvi {
namespace {

constexpr int kSquareSize = 64;
/// The square at the page's corner takes the first, and the colours alternate along a row and between rows.
constexpr platform::Color kSquareColors[] = {platform::Color::From565(0xDEFB), platform::Color::From565(0xCE79)};

int FloorDivide(int value, int divisor) { return value / divisor - (value % divisor < 0 ? 1 : 0); }

}  // namespace

void PaintCheckerboard(const platform::DeviceContext& context, const Rect& area, Point offset, int scale) {
  if (scale == 0 || area.IsEmpty()) return;
  const platform::DeviceContext clipped = context.ClippedTo(area);
  // Indexes of squares counted from the page's corner.
  const int first_column = FloorDivide(area.x + offset.x, kSquareSize);
  const int first_row = FloorDivide(area.y + offset.y, kSquareSize);
  for (int row = first_row; row * kSquareSize - offset.y < area.Bottom(); ++row) {
    for (int column = first_column; column * kSquareSize - offset.x < area.Right(); ++column) {
      const Rect square{column * kSquareSize - offset.x, row * kSquareSize - offset.y, kSquareSize, kSquareSize};
      clipped.Fill(square, kSquareColors[(row + column) % 2 != 0 ? 1 : 0]);
    }
  }
}

}  // namespace torvi
