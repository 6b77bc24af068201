// Times the PNG and JPEG decoders against the standard converters. Run it from the release preset; a photograph can
// be named in TORVI_BENCH_PHOTO.

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "images/image_samples.h"
#include "images/store/decoded_picture.h"

namespace torvi {
namespace {

// Compare makes an encoded picture with command-line tools, decodes it in memory with the engine's
// decoder, and has a standard converter decode the same bytes from a file. This helper gives the
// best time of each side, and the test fails when ours reaches the allowed multiple of the other.
// The peer's time includes starting its process and reading the file, which ours does not.
template <class Work>
double BestMilliseconds(Work work) {
  std::chrono::duration<double, std::milli> best = std::chrono::hours(1);
  for (int run = 0; run < 9; ++run) {
    const auto start = std::chrono::steady_clock::now();
    work();
    best = std::min<decltype(best)>(best, std::chrono::steady_clock::now() - start);
  }
  return best.count();
}

void Compare(ContentType type, const std::string& encoder, const std::string& peer, double allowed_ratio) {
  const char* const photo = std::getenv("TORVI_BENCH_PHOTO");
  // A photograph's path is quoted for the shell, so it may contain spaces. The generated picture
  // has a fixed seed, which keeps its content the same from run to run.
  const std::string source = photo ? "'" + std::string(photo) + "'" : "-seed 1 -size 2000x1500 plasma: -blur 0x1";
  const std::string path = std::filesystem::temp_directory_path() / ("image_bench_" + std::to_string(getpid()));
  // tee leaves the encoded picture in the file for the peer while the same bytes come back here
  // for our decoder.
  const FileBytes file = Shell("convert-im6 " + source + " -depth 8 ppm:- | " + encoder + " | tee " + path);
  Size size;
  ASSERT_EQ(FindFactory(type)->GetSize(file, size), SniffResult::Yes);

  const double ours = BestMilliseconds([&] {
    // A new picture for each run, so its creation is part of our time.
    DecodedPicture picture(size);
    EXPECT_EQ(FindFactory(type)->CreateImageDecoder(picture)->DecodeData(file, false).status, STATUS_OK);
  });
  const double theirs = BestMilliseconds([&] { Shell(peer + " " + path + " >/dev/null"); });
  std::filesystem::remove(path);
  std::printf("%s: %.1f ms, and %.1f ms for %s\n", encoder.c_str(), ours, theirs, peer.c_str());
  EXPECT_LT(ours, allowed_ratio * theirs);
}

TEST(ImageDecodingBench, Png) { Compare(ContentType::Png, "pnmtopng", "pngtopam", 1.5); }

// The encoders cover reduced colour resolution, full colour resolution and progressive scans. The
// variable before djpeg turns off libjpeg-turbo's SIMD code, so the comparison is with its plain
// code.
TEST(ImageDecodingBench, Jpeg) {
  for (const char* encoder : {"cjpeg -quality 85", "cjpeg -quality 95 -sample 1x1", "cjpeg -progressive"}) {
    Compare(ContentType::Jpeg, encoder, "JSIMD_FORCENONE=1 djpeg", 2);
  }
}

}  // namespace
}  // namespace torvi
