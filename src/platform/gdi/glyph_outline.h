#pragma once

#include <cstdint>
#include <vector>

namespace torvi::platform {

/// The outline of one glyph with the em square as unit and y pointing up, so that it scales to any size.
struct GlyphOutline {
  enum class Op : uint8_t {
    Move,       ///< One point.
    Line,       ///< One point.
    Quadratic,  ///< The control point, then the end.
    Cubic,      ///< Two control points, then the end.
  };

  std::vector<Op> ops;
  /// x and y of the points of every op in turn.
  std::vector<float> points;
  float advance = 0;
};

/// Where a face draws the lines through its text, with the em square as unit and y pointing up: the middle of each
/// line above the baseline, and its thickness.
struct DecorationLines {
  float underline_position = 0;
  float underline_thickness = 0;
  /// Both 0 when the face does not say.
  float strikeout_position = 0;
  float strikeout_thickness = 0;
};

}  // namespace torvi::platform
