// Times our UTF-8 and single-byte decoders against the C library's, and the start of the fonts. Fails when a decoder
// is the slower one.

#include <iconv.h>

#include <chrono>
#include <cstdio>

#include "foundation/memory/allocator.h"
#include "support/system_iconv.h"
#include "support/temporary_device.h"
#include "text/encodings/char_converter.h"
#include "text/text_module.h"

namespace torvi {
namespace {

// Each sample sentence is turned into its charset, repeated to at least this many bytes, and
// decoded to UTF-16 by our decoder and by iconv over the same input and output buffers.
// IsAsFastAsTheSystem prints both speeds and answers whether ours took no longer. main first sets
// up the device, the memory limits and the charset module, times the fonts, and then turns the
// answers into the exit code.
constexpr size_t kTextSize = 4 << 20;

double BestMilliseconds(int runs, const std::function<void()>& work) {
  std::chrono::duration<double, std::milli> best = std::chrono::hours(1);
  for (int run = 0; run < runs; ++run) {
    const auto start = std::chrono::steady_clock::now();
    work();
    best = std::min<decltype(best)>(best, std::chrono::steady_clock::now() - start);
  }
  return best.count();
}

bool IsAsFastAsTheSystem(const char* name, const char* charset, std::string_view sentence) {
  const std::string piece = *SystemIconv(sentence, "UTF-8", charset);
  std::string bytes;
  while (bytes.size() < kTextSize) bytes += piece;
  // One 16-bit unit per input byte is always enough: a single-byte character gives one, a UTF-8
  // sequence of up to three bytes gives one, and one of four bytes gives two.
  WideString output(bytes.size(), 0);

  const auto decoder = CreateCharsetDecoder(charset);
  const double ours = BestMilliseconds(9, [&] { decoder->Convert(bytes, output); });
  const iconv_t converter = iconv_open("UTF-16LE", charset);
  // iconv advances the pointers and counts it is given, so they are set up anew inside the timed
  // work; otherwise the second run would find no input left.
  const double theirs = BestMilliseconds(9, [&] {
    char* in = bytes.data();
    char* out = reinterpret_cast<char*>(output.data());
    size_t left = bytes.size();
    size_t room = 2 * output.size();
    iconv(converter, &in, &left, &out, &room);
  });
  iconv_close(converter);

  // Bytes per millisecond divided by 1,000 is megabytes per second: 4,194,304 bytes in 2 ms print
  // as 2097.
  std::printf("%-9s %-13s %6.0f MB/s, iconv %6.0f MB/s\n", name, charset, bytes.size() / ours / 1e3,
              bytes.size() / theirs / 1e3);
  return ours <= theirs;
}

}  // namespace
}  // namespace torvi

int main() {
  using namespace torvi;
  constexpr std::string_view kFrench = "<p class=\"note\">Où est passé l'été à Besançon ? Nul ne le sait.</p>\n";
  constexpr std::string_view kRussian = "<p>Москва и Петербург стоят на реках, а Волгу знают все.</p>\n";
  const TemporaryDevice device;
  AllocatorSetLimit(kUnlimitedMemory);
  AllocatorSetHeapLimit(kUnlimitedMemory);
  const CharsetModule charsets;
  std::printf("fonts start in %.1f ms\n", BestMilliseconds(1, [] { FontManager(); }));

  // The array is filled before anything is judged, so a slow decoder does not keep the later lines
  // from being printed.
  const bool results[] = {
      IsAsFastAsTheSystem("French", "UTF-8", kFrench),
      IsAsFastAsTheSystem("Russian", "UTF-8", kRussian),
      IsAsFastAsTheSystem("Japanese", "UTF-8", "<p>今日は天気がとても良いので、公園へ散歩に行きました。</p>\n"),
      IsAsFastAsTheSystem("French", "ISO-8859-1", kFrench),
      IsAsFastAsTheSystem("Russian", "WINDOWS-1251", kRussian),
  };
  return std::ranges::count(results, false) == 0 ? 0 : 1;
}
