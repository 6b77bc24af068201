#include "foundation/strings/content_encoding.h"

#include <algorithm>

#include "foundation/strings/ascii.h"

namespace torvi {
namespace {

constexpr size_t kBase64LineBytes = 48;
constexpr size_t kUuLineBytes = 45;

// The 65th character of each is the padding.
constexpr std::string_view kBase64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";
constexpr std::string_view kUuAlphabet = "`!\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`";

void AppendSixBitGroups(NarrowString& out, std::string_view bytes, std::string_view alphabet) {
  for (size_t start = 0; start < bytes.size(); start += 3) {
    const std::string_view group = bytes.substr(start, 3);
    uint32_t bits = 0;
    for (size_t i = 0; i < group.size(); ++i) bits |= static_cast<uint8_t>(group[i]) << (16 - 8 * i);
    for (size_t i = 0; i < 4; ++i) out += i <= group.size() ? alphabet[bits >> (18 - 6 * i) & 63] : alphabet.back();
  }
}

NarrowString Base64Encode(std::string_view bytes, std::string_view line_end) {
  NarrowString out;
  out.reserve((bytes.size() + 2) / 3 * 4 + bytes.size() / kBase64LineBytes * line_end.size());
  for (size_t start = 0; start < bytes.size(); start += kBase64LineBytes) {
    AppendSixBitGroups(out, bytes.substr(start, kBase64LineBytes), kBase64Alphabet);
    if (bytes.size() - start >= kBase64LineBytes) out += line_end;
  }
  return out;
}

NarrowString UuEncodeLines(std::string_view bytes) {
  NarrowString out;
  for (size_t start = 0; start < bytes.size(); start += kUuLineBytes) {
    const std::string_view line = bytes.substr(start, kUuLineBytes);
    out += kUuAlphabet[line.size()];
    AppendSixBitGroups(out, line, kUuAlphabet);
    out += "\r\n";
  }
  return out + "`\r\n";
}

bool QpMustEscape(uint8_t byte, bool in_word) {
  if (byte == ' ' || byte == '_' || byte == '?') return in_word;
  if (byte == '\t' || byte == '\n' || byte == '\r') return false;
  return byte < ' ' || byte == '=' || byte > '~';
}

NarrowString QuotedPrintableEncode(std::string_view bytes, bool in_word) {
  NarrowString out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    const uint8_t byte = bytes[i];
    const bool space_ends_line = byte == ' ' && bytes.substr(i + 1, 1).find_first_of("\r\n") == 0;
    // A raw line break inside an encoded word would end its header and begin another.
    const bool breaks_header = in_word && (byte == '\r' || byte == '\n');
    if (space_ends_line || breaks_header || QpMustEscape(byte, in_word))
      out += {'=', UpperHexDigit(byte >> 4), UpperHexDigit(byte)};
    else
      out += bytes[i];
  }
  return out;
}

}  // namespace

NarrowString ContentEncode(std::string_view bytes, ContentEncoding encoding) {
  switch (encoding) {
    using enum ContentEncoding;
    case Base64Lines: return Base64Encode(bytes, "\r\n");
    case Base64: return Base64Encode(bytes, "");
    case Base64UnixLines: return Base64Encode(bytes, "\n");
    case UuEncode: return UuEncodeLines(bytes);
    case QuotedPrintable: return QuotedPrintableEncode(bytes, false);
    case QuotedWord: return QuotedPrintableEncode(bytes, true);
    case None: return {};
    default: return NarrowString(bytes);
  }
}

size_t QpCountEscapes(std::string_view bytes) {
  return std::ranges::count_if(bytes, [](char byte) { return QpMustEscape(byte, true); });
}

}  // namespace torvi
