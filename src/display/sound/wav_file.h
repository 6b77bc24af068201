#pragma once

#include <optional>
#include <span>

#include "platform/services/sound_output.h"

namespace torvi {

/// The samples of a WAV file, which point into the file's bytes.
struct WavSound {
  platform::SoundFormat format;
  std::span<const uint8_t> samples;
};

/// PCM of 8 or 16 bits, mono or stereo; nullopt for anything else. A data chunk cut short keeps what is there, in
/// whole frames.
std::optional<WavSound> ReadWav(std::span<const uint8_t> bytes);

}  // namespace torvi
