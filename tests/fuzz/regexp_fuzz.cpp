// A pattern, a line break and a text to search, as a page's script gives them.
#include "fuzz_support.h"
#include "script/es_native_regexp.h"

using namespace torvi;

// Takes the options from the low three bits of the first byte, splits the rest into pattern and
// text, and traps if a capture of the match reaches outside the text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const EsRegExpOptions options{
      .ignore_case = (data[0] & 1) != 0, .multiline = (data[0] & 2) != 0, .extended = (data[0] & 4) != 0};
  const WideString input = FromUtf8(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  const size_t line_end = std::min(input.find(u'\n'), input.size());
  const WideView pattern = WideView(input).substr(0, line_end);
  // Without a line break, "ab" gives a line_end of 2, and the clamp starts the text at 2 rather
  // than 3, past the end, so it is empty.
  const WideView text = WideView(input).substr(std::min(line_end + 1, input.size()));

  EsNativeRegExp regexp;
  if (IsError(regexp.Compile(pattern, options))) return 0;
  EsRegExpMatch match;
  if (IsError(regexp.Match(text, match))) return 0;
  for (const auto& capture : match) {
    if (!capture) continue;
    const int64_t start = capture->start;
    const int64_t length = capture->length;
    if (start < 0 || length < 0 || start + length > static_cast<int64_t>(text.size())) __builtin_trap();
  }
  return 0;
}
