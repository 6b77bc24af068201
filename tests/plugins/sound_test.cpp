#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "display/sound/wav_file.h"
#include "platform/services/sound_output.h"
#include "prefs/collections/doc_prefs.h"
#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"
#include "support/real_time_wait.h"

namespace torvi {
namespace {

void PutLe(std::string& bytes, uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>(value >> (8 * i)));
}

std::string Chunk(std::string_view id, const std::string& body) {
  std::string chunk(id);
  PutLe(chunk, static_cast<uint32_t>(body.size()), 4);
  return chunk + body + (body.size() % 2 ? std::string(1, '\0') : "");
}

std::string Format(int rate, int channels, int bits, int encoding = 1) {
  std::string format;
  PutLe(format, encoding, 2);
  PutLe(format, channels, 2);
  PutLe(format, rate, 4);
  PutLe(format, rate * channels * bits / 8, 4);
  PutLe(format, channels * bits / 8, 2);
  PutLe(format, bits, 2);
  return format;
}

std::string Wav(const std::string& chunks) {
  std::string file = "RIFF";
  PutLe(file, static_cast<uint32_t>(chunks.size() + 4), 4);
  return file + "WAVE" + chunks;
}

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(WavFileTest, ReadsPcmOfEightAndSixteenBitsAndRefusesTheRest) {
  struct Case {
    std::string file;
    int bits;  ///< 0: refused.
    size_t samples;
  };
  const std::string odd = Chunk("LIST", "abc");  // a chunk of odd size before the format
  const Case cases[] = {
      {Wav(Chunk("fmt ", Format(8000, 1, 8)) + Chunk("data", "abcd")), 8, 4},
      {Wav(odd + Chunk("fmt ", Format(22050, 2, 16)) + Chunk("data", std::string(8, 'x'))), 16, 8},
      // A data chunk cut short keeps its whole frames.
      {Wav(Chunk("fmt ", Format(8000, 2, 16))) + "data" + std::string("\x40\0\0\0", 4) + "123456", 16, 4},
      {Wav(Chunk("fmt ", Format(8000, 1, 8, 3)) + Chunk("data", "abcd")), 0, 0},  // floating point
      {Wav(Chunk("fmt ", Format(8000, 6, 16)) + Chunk("data", "abcd")), 0, 0},
      {Wav(Chunk("fmt ", Format(8000, 1, 24)) + Chunk("data", "abcd")), 0, 0},
      {Wav(Chunk("data", "abcd") + Chunk("fmt ", Format(8000, 1, 8))), 0, 0},  // samples of no known format
      {Wav(Chunk("fmt ", "short")), 0, 0},
      {"RIFF\4\0\0\0WAVX", 0, 0},
      {"RIFF", 0, 0},
  };
  for (const Case& test : cases) {
    const std::optional<WavSound> sound = ReadWav(Bytes(test.file));
    ASSERT_EQ(sound.has_value(), test.bits != 0) << testing::PrintToString(test.file);
    if (!sound) continue;
    EXPECT_EQ(sound->format.bits, test.bits);
    EXPECT_EQ(sound->samples.size(), test.samples);
  }
}

/// Pages with sounds, whose samples the audio device writes to a file.
class PageSoundTest : public PageTest {
 protected:
  static void SetUpTestSuite() {
    // The same process opens the audio device once, with the driver that SDL finds named here.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", AudioFile().c_str(), 1);
  }
  static void TearDownTestSuite() { std::filesystem::remove(AudioFile()); }
  static const std::string& AudioFile() {
    static const std::string file =
        std::filesystem::temp_directory_path() / ("torvi-audio-" + std::to_string(getpid()));
    return file;
  }
  /// What the device has played since the sound was queued. The device writes silence while it is opened and not
  /// yet started, which on a busy machine can be a block or more; 8-bit silence is 0x80, which the ramp never holds.
  static std::string Played() {
    std::ifstream file(AudioFile(), std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    const std::string played = content.str();
    return played.substr(std::min(played.find_first_not_of('\x80'), played.size()));
  }
  /// Waits until the device has taken `bytes` bytes; false after a few seconds.
  static bool WaitForSamples(size_t bytes) {
    return WaitInRealTime([&] { return Played().size() >= bytes; });
  }

  /// Four seconds of 8 kHz, 8 bits: a ramp that no silence resembles.
  static std::string Samples() {
    std::string samples;
    for (int i = 0; i < 32'000; ++i) samples.push_back(static_cast<char>(i % 100 + 1));
    return samples;
  }

  LoopbackServer server_{[](const LoopbackServer::Exchange& exchange) {
    const std::string path = exchange.Path();
    if (path == "/tone")
      return exchange.Respond(Wav(Chunk("fmt ", Format(8000, 1, 8)) + Chunk("data", Samples())),
                              "Content-Type: audio/wav\r\n");
    if (path == "/embed")
      return exchange.Respond("<p>a sound<embed src=tone hidden=true>", "Content-Type: text/html\r\n");
    if (path == "/bgsound") return exchange.Respond("<bgsound src=tone><p>a sound", "Content-Type: text/html\r\n");
    exchange.Respond("<p>quiet", "Content-Type: text/html\r\n");
  }};
};

TEST_F(PageSoundTest, AnEmbeddedSoundPlaysUntilThePageGoes) {
  ASSERT_NE(platform::SoundOutput::Get(), nullptr);
  for (const char* page : {"/embed", "/bgsound"}) {
    SCOPED_TRACE(page);
    std::filesystem::remove(AudioFile());
    LoadUrl(server_.Address(page));
    ASSERT_TRUE(WaitForSamples(2000));
    EXPECT_EQ(Played().substr(0, 2000), Samples().substr(0, 2000));
    EXPECT_TRUE(platform::SoundOutput::Get()->IsPlaying());

    LoadUrl(server_.Address("/quiet"));
    EXPECT_FALSE(platform::SoundOutput::Get()->IsPlaying());
    EXPECT_LT(Played().size(), Samples().size());
  }
}

TEST_F(PageSoundTest, AFrameThatFailsToLoadSoundsTheFailure) {
  ASSERT_NE(platform::SoundOutput::Get(), nullptr);
  const std::string sound = std::filesystem::temp_directory_path() / ("torvi-failure-" + std::to_string(getpid()));
  std::ofstream(sound, std::ios::binary) << Wav(Chunk("fmt ", Format(8000, 1, 8)) + Chunk("data", Samples()));
  ASSERT_EQ(DocPrefs::Get().Write(DocStringPref::SoundFailure, FromUtf8(sound)), STATUS_OK);
  std::filesystem::remove(AudioFile());
  LoadHtml("<iframe src='http://127.0.0.1:" + std::to_string(FreePort()) + "/'></iframe>");
  EXPECT_TRUE(WaitForSamples(2000));
  EXPECT_EQ(Played().substr(0, 2000), Samples().substr(0, 2000));
  IgnoreStatus(DocPrefs::Get().Write(DocStringPref::SoundFailure, u""));
  std::filesystem::remove(sound);
}

}  // namespace
}  // namespace torvi
