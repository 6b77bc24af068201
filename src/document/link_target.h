#pragma once

#include "foundation/strings/wide_string.h"
#include "url/url.h"

namespace torvi {

/// The frame id of the top document of a tab.
inline constexpr int kTopFrameId = -1;
/// As the target of a link: a new window.
inline constexpr int kNewWindowFrameId = -2;

/// An address that a link leads to, and the frame or window that it names.
struct LinkTarget {
  Url url;
  WideString target;
  int frame_id = kTopFrameId;
};

/// Where the user wants a link opened.
struct LinkDisposition {
  bool new_window = false;
  bool in_background = false;
};

}  // namespace torvi
