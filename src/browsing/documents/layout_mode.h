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

/// Which inline frames are shown (the mode key "rfu").
enum class IframePolicy : uint8_t { Never = 0, SameServer = 1, SameServerOrListed = 2, Always = 3 };

}  // namespace torvi
