/*
 * Undoes the transfer encoding of a body that arrives in pieces cut anywhere. Decode adds each
 * piece to pending_, the routine for the encoding takes the whole lines or base64 groups from it,
 * and what is incomplete waits there for the next call. The last call must set final, with empty
 * input if need be, or that remainder is never written. Output is appended to, and malformed input
 * sets had_error_ while decoding goes on.
 */
#include "url/mime/transfer_decoding.h"

#include <array>
#include <utility>

#include "foundation/strings/ascii.h"
#include "text/encodings/base64.h"
#include "url/mime/text_lines.h"

namespace torvi {
namespace {

using EncodingName = NamedValue<TransferEncoding>;

constexpr EncodingName kEncodingNames[] = {
    EncodingName{"7bit", TransferEncoding::SevenBit},
    EncodingName{"8bit", TransferEncoding::EightBit},
    EncodingName{"binary", TransferEncoding::Binary},
    EncodingName{"quoted-printable", TransferEncoding::QuotedPrintable},
    EncodingName{"base64", TransferEncoding::Base64},
    EncodingName{"x-uuencode", TransferEncoding::Uuencode},
    EncodingName{"x-uue", TransferEncoding::Uuencode},
};

bool IsLinearSpace(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::optional<TransferEncoding> TransferEncodingFromName(std::string_view name) {
  name = TrimAsciiSpace(name);
  // A part without the header arrives here as an empty name, and 7bit is the MIME default.
  if (name.empty()) return TransferEncoding::SevenBit;
  return FindNamedValue<TransferEncoding>(kEncodingNames, name);
}

void TransferDecoder::Decode(std::string_view input, bool final, NarrowString& output) {
  switch (encoding_) {
    case TransferEncoding::QuotedPrintable: pending_ += input; return DecodeQuotedPrintable(final, output);
    case TransferEncoding::Base64: pending_ += input; return DecodeBase64(final, output);
    case TransferEncoding::Uuencode: pending_ += input; return DecodeUuencode(final, output);
    // These encodings leave the bytes as they are, so nothing is held back and final makes no
    // difference.
    default: output += input;
  }
}

void TransferDecoder::DecodeQuotedPrintable(bool final, NarrowString& output) {
  std::string_view rest = pending_;
  for (size_t length; (length = LengthThroughLineFeed(rest)) != rest.npos; rest.remove_prefix(length)) {
    const std::string_view line = rest.substr(0, length);
    const std::string_view text = WithoutLineFeed(line);
    // Blanks after the "=" are ignored, as they are when the line is decoded: "a= " and its line
    // end give just "a", while "a=3D" gives "a=" and keeps its line end.
    const bool soft_break = text.substr(0, text.find_last_not_of(" \t") + 1).ends_with('=');
    DecodeQuotedPrintableLine(text, output);
    if (!soft_break) output += line.substr(text.size());
  }
  // An unended line waits until now because a piece may stop inside an escape, such as "=4" before
  // its "1".
  if (final && !rest.empty()) {
    DecodeQuotedPrintableLine(rest, output);
    rest = {};
  }
  pending_ = NarrowString(rest);
}

/// One line without its end; a final "=" (a soft line break) gives nothing.
void TransferDecoder::DecodeQuotedPrintableLine(std::string_view line, NarrowString& output) {
  while (!line.empty() && IsLinearSpace(line.back())) line.remove_suffix(1);
  if (line.ends_with('=')) line.remove_suffix(1);
  for (size_t index = 0; index < line.size(); ++index) {
    const char c = line[index];
    if (c != '=') {
      output += c;
      continue;
    }
    const int high = index + 1 < line.size() ? HexDigitValue(line[index + 1]) : -1;
    const int low = index + 2 < line.size() ? HexDigitValue(line[index + 2]) : -1;
    if (high < 0 || low < 0) {
      // Kept as it stands, as readers of broken mail expect.
      had_error_ = true;
      output += c;
      continue;
    }
    // "=41" gives 4 * 16 + 1 = 65, "A"; the loop's own step passes the third character.
    output += static_cast<char>(high * 16 + low);
    index += 2;
  }
}

void TransferDecoder::DecodeBase64(bool final, NarrowString& output) {
  const Base64Result result = Base64Decode(pending_, output);
  had_error_ |= result.bad_input;
  pending_.erase(0, result.consumed);
  if (!final) return;
  // An unfinished group at the end: its whole bytes still count.
  NarrowString group;
  for (const char c : pending_) {
    if (Base64Value(c) >= 0) group += c;
  }
  if (group.size() == 1) had_error_ = true;
  if (group.size() >= 2) {
    // "QUI" becomes "QUI=" and yields "AB". A single digit holds only six bits, less than a byte,
    // so it is dropped.
    group.append(4 - group.size(), '=');
    had_error_ = true;
    if (Base64Decode(group, output).bad_input) return pending_.clear();
  }
  pending_.clear();
}

void TransferDecoder::DecodeUuencode(bool final, NarrowString& output) {
  std::string_view rest = pending_;
  for (size_t length; (length = LengthThroughLineFeed(rest)) != rest.npos || (final && !rest.empty());) {
    if (length == rest.npos) length = rest.size();
    DecodeUuencodedLine(WithoutLineFeed(rest.substr(0, length)), output);
    rest.remove_prefix(length);
  }
  // Lines before "begin " give no output, and a body without one is not marked as an error here.
  if (final && uuencode_begun_ && !uuencode_ended_) had_error_ = true;
  pending_ = NarrowString(rest);
}

void TransferDecoder::DecodeUuencodedLine(std::string_view line, NarrowString& output) {
  if (uuencode_ended_) return;
  if (!uuencode_begun_) {
    uuencode_begun_ = line.starts_with("begin ");
    return;
  }
  // Tested before the count is read, since "e" would pass for a count of 5.
  if (EqualsIgnoreCase(line, std::string_view("end"))) {
    uuencode_ended_ = true;
    return;
  }
  if (line.empty()) return;
  // Space and "`" both give 0.
  const auto value = [](char c) { return (static_cast<unsigned char>(c) - ' ') & 0x3F; };
  size_t count = value(line[0]);
  line.remove_prefix(1);
  // Four characters carry three bytes, so a count of 4 needs 8. A shorter line is still decoded,
  // its missing characters read as 0.
  if ((count + 2) / 3 * 4 > line.size()) had_error_ = true;
  for (size_t at = 0; count > 0 && at + 1 < line.size(); at += 4) {
    const auto get = [&](size_t offset) { return at + offset < line.size() ? value(line[at + offset]) : 0u; };
    const std::array<unsigned, 3> bytes = {(get(0) << 2 | get(1) >> 4) & 0xFF, (get(1) << 4 | get(2) >> 2) & 0xFF,
                                           (get(2) << 6 | get(3)) & 0xFF};
    // "#0V%T" has count 3 and gives "Cat"; the count also keeps a last group's filler bytes out.
    for (size_t i = 0; i < 3 && count > 0; ++i, --count) output += static_cast<char>(bytes[i]);
  }
}

}  // namespace torvi
