/*
 * Finds the samples of a WAV file without copying them: ReadWav checks the header, then walks the
 * chunks in file order until it meets the data. The format chunk has to come before the data
 * chunk, because the frame size that trims the samples is derived from it. The little-endian
 * readers and the tag test check no bounds themselves, so the walk makes sure that the bytes are
 * there before it calls them.
 */
#include "display/sound/wav_file.h"

#include <algorithm>
#include <string_view>

namespace torvi {
namespace {

constexpr uint16_t kPcmFormat = 1;
constexpr int kHighestRate = 384'000;

uint32_t ReadLe32(std::span<const uint8_t> bytes, size_t at) {
  // The top byte is widened to unsigned first, as 128 or more shifted by 24 would reach the sign
  // bit of an int.
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}
uint16_t ReadLe16(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}
bool HasTag(std::span<const uint8_t> bytes, size_t at, std::string_view tag) {
  return std::equal(tag.begin(), tag.end(), bytes.begin() + static_cast<ptrdiff_t>(at));
}

}  // namespace

std::optional<WavSound> ReadWav(std::span<const uint8_t> bytes) {
  // RIFF header, then chunks of an id, a size and that many bytes, each padded to an even size.
  if (bytes.size() < 12 || !HasTag(bytes, 0, "RIFF") || !HasTag(bytes, 8, "WAVE")) return std::nullopt;
  std::optional<platform::SoundFormat> format;
  // `at` does not exceed the size here, so the subtraction cannot wrap.
  for (size_t at = 12; bytes.size() - at >= 8;) {
    const uint32_t size = ReadLe32(bytes, at + 4);
    const size_t body = at + 8;
    const size_t available = std::min<size_t>(size, bytes.size() - body);
    if (HasTag(bytes, at, "fmt ")) {
      if (available < 16 || ReadLe16(bytes, body) != kPcmFormat) return std::nullopt;
      // The rate is capped while still unsigned, so that a huge one cannot turn negative as an
      // int.
      format =
          platform::SoundFormat{.rate = static_cast<int>(std::min<uint32_t>(ReadLe32(bytes, body + 4), kHighestRate)),
                                .channels = ReadLe16(bytes, body + 2),
                                .bits = ReadLe16(bytes, body + 14)};
      const bool usable = format->rate > 0 && (format->channels == 1 || format->channels == 2) &&
                          (format->bits == 8 || format->bits == 16);
      if (!usable) return std::nullopt;
    } else if (HasTag(bytes, at, "data")) {
      if (!format) return std::nullopt;
      // 16-bit stereo has frames of 4 bytes, so 1003 available bytes give 1000.
      const size_t frame = static_cast<size_t>(format->channels * format->bits / 8);
      return WavSound{*format, bytes.subspan(body, available - available % frame)};
    }
    if (available < size) break;
    at = body + size + (size & 1);
    // The padding byte of a last chunk may be absent, which puts `at` one past the end.
    if (at > bytes.size()) break;
  }
  return std::nullopt;
}

}  // namespace torvi
