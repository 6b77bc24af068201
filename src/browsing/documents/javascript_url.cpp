#include "browsing/documents/javascript_url.h"

#include "network/names/url_escape.h"
#include "text/encodings/char_converter.h"

namespace torvi {

// Every escape is decoded: unlike a name, a script may hold control characters.
WideString DecodeJavascriptUrlText(std::string_view text, std::string_view charset) {
  const auto encoder = CreateCharsetEncoder(charset);
  const auto decoder = encoder ? CreateCharsetDecoder(encoder->GetCharacterSet()) : nullptr;
  return decoder ? decoder->Decode(PercentDecode(encoder->Encode(FromUtf8(text)))) : FromUtf8(PercentDecode(text));
}

}  // namespace torvi
