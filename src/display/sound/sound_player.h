#pragma once

#include <memory>

#include "foundation/status.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

/// Plays the background sound of a page.
class SoundPlayer {
 public:
  /// Null when the device has no media player.
  static std::unique_ptr<SoundPlayer> Create();
  virtual ~SoundPlayer() = default;

  virtual Status PlayWav(WideView path) = 0;
  virtual Status PlayMidi(WideView path) = 0;
  virtual void Stop() = 0;
};

}  // namespace torvi
