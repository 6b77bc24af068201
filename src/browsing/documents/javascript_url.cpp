#include "browsing/documents/javascript_url.h"

#include "foundation/strings/ascii.h"
#include "text/encodings/char_converter.h"

namespace torvi {
namespace {

/// Unlike a name, a script may hold control characters.
NarrowString UnescapeAll(std::string_view text) {
  NarrowString bytes;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool escape = text[i] == '%' && i + 2 < text.size() && IsHexDigit(text[i + 1]) && IsHexDigit(text[i + 2]);
    bytes += escape ? static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2])) : text[i];
    if (escape) i += 2;
  }
  return bytes;
}

}  // namespace

WideString DecodeJavascriptUrlText(std::string_view text, std::string_view charset) {
  const auto encoder = CreateCharsetEncoder(charset);
  const auto decoder = encoder ? CreateCharsetDecoder(encoder->GetCharacterSet()) : nullptr;
  return decoder ? decoder->Decode(UnescapeAll(encoder->Encode(FromUtf8(text)))) : FromUtf8(UnescapeAll(text));
}

}  // namespace torvi
