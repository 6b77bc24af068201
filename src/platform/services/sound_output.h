#pragma once

#include <cstdint>
#include <span>

#include "platform/status_codes.h"

namespace torvi::platform {

/// Samples as the device's audio takes them: 8-bit unsigned or 16-bit signed little-endian, interleaved.
struct SoundFormat {
  int rate = 0;
  int channels = 0;
  int bits = 0;
};

/// The device's audio output, which plays one sound at a time. The host's audio is reached through SDL, loaded
/// when the first sound plays, so that programs that never sound never load it; SDL_AUDIODRIVER chooses the driver.
class SoundOutput {
 public:
  /// Null when the device has no audio.
  static SoundOutput* Get();

  /// Stops what plays, and plays these samples, which are copied.
  Status Play(const SoundFormat& format, std::span<const uint8_t> samples);
  void Stop();
  /// Until the last sample has gone to the device.
  bool IsPlaying() const;

 private:
  SoundOutput() = default;

  uint32_t device_ = 0;
};

}  // namespace torvi::platform
