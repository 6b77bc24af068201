/*
 * Writes and reads percent escapes for addresses, form values and display. The encoders work byte
 * by byte, while PercentDecodeForDisplay takes whole runs of escapes, because a character in UTF-8
 * spans several of them.
 */
#include "network/names/url_escape.h"

#include <algorithm>

#include "foundation/strings/ascii.h"

namespace torvi {
namespace {

/// The byte that an escape at the start of `text` stands for, or -1.
int EscapedByte(std::string_view text) {
  if (text.size() < 3 || text[0] != '%' || !IsHexDigit(text[1]) || !IsHexDigit(text[2])) return -1;
  return HexDigitValue(text[1]) * 16 + HexDigitValue(text[2]);
}

/// Blanks and direction marks would let an address pass for another.
bool IsInvisible(char16_t c) {
  return c <= 0xA0 || c == 0xAD || (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) ||
         (c >= 0x205F && c <= 0x206F) || c == 0x3000 || c == 0xFEFF || c >= 0xFFF9;
}

}  // namespace

void AppendPercentEscape(NarrowString& text, char byte) {
  text += {'%', UpperHexDigit(CodeUnit(byte) >> 4), UpperHexDigit(CodeUnit(byte))};
}

NarrowString PercentEncode(std::string_view bytes, std::string_view also) {
  NarrowString text;
  text.reserve(bytes.size());
  for (char c : bytes) {
    // Letters and digits are tested first, so listing them in `also` has no effect. A "%" passes
    // unless `also` names it.
    if (IsAsciiAlphanumeric(CodeUnit(c)) || (CodeUnit(c) > ' ' && CodeUnit(c) < 0x7F && also.find(c) == also.npos))
      text += c;
    else
      AppendPercentEscape(text, c);
  }
  return text;
}

NarrowString EncodeQueryValue(std::string_view bytes) {
  NarrowString text;
  for (char c : bytes) {
    // "+" itself is escaped, which keeps it apart from a blank: "a b+c" becomes "a+b%2Bc".
    if (IsAsciiAlphanumeric(CodeUnit(c)) || c == '-' || c == '.' || c == '_')
      text += c;
    else if (c == ' ')
      text += '+';
    else
      AppendPercentEscape(text, c);
  }
  return text;
}

NarrowString PercentDecode(std::string_view text) {
  NarrowString bytes;
  bytes.reserve(text.size());
  while (!text.empty()) {
    // Decodes once only: "%2541" gives "%41", not "A".
    const int byte = EscapedByte(text);
    bytes += byte < 0 ? text[0] : static_cast<char>(byte);
    text.remove_prefix(byte < 0 ? 1 : 3);
  }
  return bytes;
}

WideString PercentDecodeForDisplay(std::string_view text) {
  WideString shown;
  while (!text.empty()) {
    size_t length = 0;
    while (EscapedByte(text.substr(length)) >= 0x80) length += 3;
    const std::string_view run = text.substr(0, std::max<size_t>(length, 1));
    const WideString decoded = length ? FromUtf8(PercentDecode(run)) : WideString();
    // A run is shown decoded as a whole or not at all. "%C3%A9" becomes "é", but "%E2%80%8B", a
    // zero-width space, stays; "%2F" never forms a run, being ASCII.
    shown += length && std::ranges::none_of(decoded, IsInvisible) ? decoded : FromLatin1(run);
    text.remove_prefix(run.size());
  }
  return shown;
}

WideString FromUtf8OrLatin1(std::string_view bytes) {
  WideString text = FromUtf8(bytes);
  // Only valid UTF-8 survives the way there and back unchanged.
  return ToUtf8(text) == bytes ? text : FromLatin1(bytes);
}

}  // namespace torvi
