#pragma once

#include "platform/geometry.h"
#include "prefs/input/keys.h"

namespace torvi {

/// Where and how the pointer acted on a document.
struct PointerEvent {
  Point position{};  ///< In document coordinates.
  Point offset{};    ///< Inside the target's box.
  int button = 0;    ///< 0 is the primary button.
  int click_count = 0;
  int wheel_delta = 0;
  KeyModifiers modifiers{};
  bool outside = false;  ///< The pointer is outside the view.
};

/// What a document made of a pointer action.
enum class PointerResult { Done, Dispatched, OnFrameBorder };

}  // namespace torvi
