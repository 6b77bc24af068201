// Text in a charset that a page or a mail may declare, decoded in pieces into a small buffer.
#include <array>

#include "fuzz_support.h"
#include "prefs/collections/display_prefs.h"
#include "text/encodings/char_converter.h"
#include "text/encodings/charset_detector.h"
#include "text/encodings/charset_sniffers.h"

using namespace torvi;

namespace {

// The input's first byte picks an entry by its remainder: with 28 names, byte 30 gives index 2,
// "utf-16be". Adding, removing or moving a name changes which charset a stored input reaches.
constexpr std::array kCharsets = {
    "utf-8",      "utf-16",     "utf-16be",    "utf-32",        "utf-7",       "us-ascii",     "iso-8859-1",
    "iso-8859-2", "iso-8859-6", "iso-8859-7",  "iso-8859-8-i",  "iso-8859-11", "windows-1252", "koi8-r",
    "shift_jis",  "euc-jp",     "iso-2022-jp", "iso-2022-jp-1", "euc-kr",      "iso-2022-kr",  "big5",
    "big5-hkscs", "euc-tw",     "gbk",         "gb18030",       "hz-gb-2312",  "iso-2022-cn",  "utf-16le"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartEngineOnce();
  // One byte goes to the charset and one to the piece size, so a two-byte input still decodes an
  // empty text.
  if (size < 2) return 0;
  const char* const charset = kCharsets[data[0] % kCharsets.size()];
  const fuzz::Pieces input(data + 1, size - 1);

  const std::unique_ptr<CharDecoder> decoder = CreateCharsetDecoder(charset);
  if (!decoder) return 0;
  // Seven units are fewer than many pieces decode to, so the decoder has to stop inside a piece
  // and go on from there.
  std::array<char16_t, 7> buffer;
  input.Each([&](std::string_view piece, bool) {
    while (!piece.empty()) {
      const ConvertResult result = decoder->Convert(piece, buffer);
      if (result.read > piece.size() || result.written > buffer.size()) __builtin_trap();
      // A call that neither reads nor writes would repeat for ever, so the rest of this piece is
      // dropped.
      if (result.read == 0 && result.written == 0) break;
      piece.remove_prefix(result.read);
    }
  });
  // Clears what the pieces left in the decoder before it takes the whole text at once.
  decoder->Reset();
  (void)decoder->Decode(input.Text());

  CharsetDetector detector({}, DisplayPrefs::Get().Latin1(DisplayStringPref::ForceEncoding));
  input.Each([&](std::string_view piece, bool) { detector.PeekAtBuffer(piece); });
  (void)detector.GetDetectedCharset();

  const std::string_view text = input.Text();
  (void)SniffByteOrderMark(text);
  (void)SniffXmlDeclarationCharset(text);
  (void)SniffCssCharset(text);
  (void)SniffHtmlMetaCharset(text);
  (void)SniffLineCharset(text);
  // The guard is for `text[0]`, which an empty text doesn't have.
  if (!text.empty()) (void)SniffUtf16Or32Pattern(text, text[0]);
  return 0;
}
