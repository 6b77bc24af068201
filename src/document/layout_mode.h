#pragma once

#include <cstdint>
#include <optional>

#include "document/media_type.h"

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

/// How a document is fitted to its view: the layout mode that it has settled on, and what that mode's settings ask of
/// layout, style and frames. The document settles it whenever it checks its mode; everything else only reads it.
struct DocumentMode {
  LayoutMode layout = LayoutMode::Normal;
  bool automatic = false;  ///< The mode follows the view's width.
  int band_percent = 0;    ///< Where the view's width lies in the band of widths that selects the mode.
  NarrowPageRule narrow_page_rule = NarrowPageRule::Scale;
  WordBreakRule word_break_rule = WordBreakRule::Spaces;
  FramePolicy frame_policy = FramePolicy::Normal;
  std::optional<MediaType> preferred_medium;  ///< The medium whose style the mode prefers ("mrm").
  bool alternate_medium_active = false;       ///< The page has style for that medium, which therefore applies.
  int minimum_width = 0;                      ///< The narrowest that the page's layout fits, for the narrow-page rule.

  int Index() const { return LayoutModeIndex(layout); }
  MediaType GetMediaType() const {
    return alternate_medium_active ? preferred_medium.value_or(MediaType::Screen) : MediaType::Screen;
  }
  bool IsPagedMedia() const { return torvi::IsPagedMedia(GetMediaType()); }
  /// Whether the page keeps its minimum width and is scaled down to a narrower view.
  bool UsesMinimumWidth() const { return narrow_page_rule == NarrowPageRule::MinimumWidth; }
  bool IsNarrowerThanMinimum(int view_width) const { return UsesMinimumWidth() && view_width < minimum_width; }
  bool AreFramesStacked() const { return frame_policy == FramePolicy::Stacked; }
  bool AreFramesSmart() const { return frame_policy == FramePolicy::Smart; }
};

}  // namespace torvi
