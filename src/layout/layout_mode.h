#pragma once

#include <cstdint>

namespace torvi {

/// How a page is fitted to the view. Modes 1 to 4 are configured by the preference sections "RM1" to "RM4".
enum class LayoutMode : uint8_t { Normal = 0, SmallScreen = 1, SingleColumn = 2, Compact = 3, FitToWidth = 4 };

/// True for the two modes that turn a page into one column.
constexpr bool IsSmallScreenMode(LayoutMode mode) {
  return mode == LayoutMode::SmallScreen || mode == LayoutMode::SingleColumn;
}

/// Index of the preference section that applies to a mode; normal layout reads "RM4".
constexpr int LayoutModeIndex(LayoutMode mode) { return mode == LayoutMode::Normal ? 3 : static_cast<int>(mode) - 1; }

/// How the frames of a frameset are shown (the mode key "mfp").
enum class FramePolicy : uint8_t {
  Normal = 0,
  Stacked = 1,  ///< One below the other, each as high as its document.
  Smart = 2,    ///< Arranged as written, but grown to fit their documents.
};

/// Which media a mode's style comes from (the mode key "mrm"). Values other than these stand for the screen.
enum class MediumSetting : uint8_t { Unset = 0, Handheld = 1, Projection = 4 };

/// What a layout mode does with a page that is wider than the view (the mode key "map"): value 2 keeps the page at
/// the minimum width that its layout needs and scales it down to the view; other values let layout narrow it.
enum class NarrowPageRule : uint8_t { Scale, MinimumWidth };

/// Where words may be cut (the mode key "awb"): value 1 also cuts them at brackets and at some signs (# $ % @ _), so
/// that long runs of code or addresses fit narrow lines.
enum class WordBreakRule : uint8_t { Spaces, Punctuation };

/// Which inline frames are shown (the mode key "rfu").
enum class IframePolicy : uint8_t { Never = 0, SameServer = 1, SameServerOrListed = 2, Always = 3 };

}  // namespace torvi
