/*
 * Reads the bytes whole before decoding, because the charset is sniffed from the same bytes that
 * are then decoded with it.
 */
#include "driver/xml_file.h"

#include <fstream>
#include <sstream>

#include "text/encodings/char_converter.h"
#include "text/encodings/charset_sniffers.h"

namespace torvi::driver {

std::optional<WideString> ReadXmlFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream bytes;
  bytes << file.rdbuf();
  const std::string data = bytes.str();
  std::string_view charset = SniffXmlDeclarationCharset(data);
  if (charset.empty()) charset = "utf-8";
  const auto decoder = CreateCharsetDecoder(charset);
  if (!decoder) return std::nullopt;
  WideString text = decoder->Decode(data);
  // Decoding may leave the mark as the first character, where it would stand before the XML
  // declaration.
  if (text.starts_with(u'\uFEFF')) text.erase(0, 1);
  return text;
}

}  // namespace torvi::driver
