/*
 * Builds the text of an outgoing header from plain values and name=value parameters. A value
 * enters through HeaderValue::SetValue, which strips line ends before it quotes, and Text() joins
 * the collected values with the separator. AddExtendedParameter chooses the spelling of a
 * parameter and may turn a long one into several numbered entries. UTF-16 text passes through
 * Encode first, which may replace the requested charset, so the later steps work with the charset
 * it returns.
 */
#include "network/headers/header_value_list.h"

#include <algorithm>

#include "foundation/status.h"
#include "foundation/strings/ascii.h"
#include "foundation/strings/content_encoding.h"
#include "foundation/strings/format.h"
#include "network/names/url_escape.h"
#include "text/encodings/char_converter.h"

namespace torvi {
namespace {

constexpr size_t kLongestUnsplitParameter = 60;
constexpr size_t kSegmentLength = 40;
// Longer parameter names and charsets are refused: every segment repeats them, and one header line of 8 KB must
// still hold a segment with its name.
constexpr size_t kLongestNameOrCharset = 8172;

// The table is indexed by the enumerator's value and must keep the order of HeaderSeparator:
// Semicolon is number 4 and gives "; ".
std::string_view SeparatorText(HeaderSeparator separator) {
  constexpr std::string_view kTexts[] = {"", " ", "\r\n ", ", ", "; ", ",\r\n ", ";\r\n "};
  return kTexts[static_cast<size_t>(separator)];
}

NarrowString WithoutLineBreaks(std::string_view text) {
  // Without an empty line both searches give npos and the whole text stays. In "a\r\n\r\nb" the
  // cut falls before the first line feed, and the loop drops the carriage return left over.
  text = text.substr(0, std::min(text.find("\n\r\n"), text.find("\n\n")));
  NarrowString line;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool before_blank = i + 1 < text.size() && (text[i + 1] == ' ' || text[i + 1] == '\t');
    if (text[i] == '\n' && before_blank)
      line += "\r\n";
    else if (text[i] != '\r' && text[i] != '\n' && text[i] != '\0')
      line += text[i];
  }
  return line;
}

NarrowString Quote(std::string_view text) {
  if (text.starts_with('"')) {
    text.remove_prefix(1);
    if (text.ends_with('"')) text.remove_suffix(1);
  }
  NarrowString quoted = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + '"';
}

bool IsBinary(char c) { return CodeUnit(c) < ' ' || CodeUnit(c) > 0x7F; }
// Percent sign, apostrophe and asterisk are excluded because RFC 2231 gives them a meaning of
// their own in extended parameters.
bool IsPlain(char c) { return !IsBinary(c) && std::string_view(" \"%'()*,/:;<=>?@[\\]").find(c) == std::string::npos; }

struct EncodedText {
  NarrowString bytes;
  std::string_view charset;
};

// UTF-16, or a charset without an encoder, becomes UTF-8. The returned charset may be a view of
// the caller's string, which must outlive the result.
EncodedText Encode(WideView text, std::string_view charset) {
  const auto encoder = StartsWithIgnoreCase(charset, "utf-16") ? nullptr : CreateCharsetEncoder(charset);
  return encoder ? EncodedText{encoder->Encode(text), charset} : EncodedText{ToUtf8(text), "utf-8"};
}

}  // namespace

void HeaderValue::SetName(std::string_view name) {
  name_ = name.substr(0, name.find_first_of(std::string_view("\t\r\n \0", 5)));
}

void HeaderValue::SetValue(std::string_view text, Quoting quoting) {
  value_ = WithoutLineBreaks(text);
  if (quoting == Quoting::Quoted) value_ = Quote(*value_);
}

void HeaderValue::SetEncodedWord(std::string_view bytes, std::string_view charset, EncodedWordForm form,
                                 Quoting quoting) {
  const size_t escapes = QpCountEscapes(bytes);
  if (bytes.empty() || (form == EncodedWordForm::Shortest && escapes == 0)) return SetValue(bytes, quoting);
  // Base64 makes 4 characters of 3 bytes, while Q adds two per escape. For 10 bytes with 3 escapes
  // both need 16 and the tie goes to Q; with 4 escapes Q needs 18 and Base64 wins.
  const bool base64 = form == EncodedWordForm::Shortest ? (bytes.size() + 2) / 3 * 4 < bytes.size() + 2 * escapes
                                                        : form == EncodedWordForm::B;
  // The encoded word is set without quotes whatever `quoting` says; that argument counts only for
  // bytes that stay unencoded.
  SetValue(Format("=?%s?%s?%s?=", charset, base64 ? "B" : "Q",
                  ContentEncode(bytes, base64 ? ContentEncoding::Base64 : ContentEncoding::QuotedWord)));
}

void HeaderValue::SetEncodedWordFromWide(WideView text, std::string_view charset, EncodedWordForm form,
                                         Quoting quoting) {
  const EncodedText encoded = Encode(text, charset);
  SetEncodedWord(encoded.bytes, encoded.charset, form, quoting);
}

void HeaderValue::WriteTo(NarrowString& output) const {
  output += name_;
  if (!value_) return;
  if (!name_.empty()) output += '=';
  output += *value_;
}

void HeaderValueList::AddValue(std::string_view text, Quoting quoting) {
  values_.emplace_back().SetValue(text, quoting);
}

void HeaderValueList::AddParameter(std::string_view name, std::string_view value, Quoting quoting) {
  AddValue(value, quoting);
  values_.back().SetName(name);
}

void HeaderValueList::SetParameter(std::string_view name, std::string_view value, Quoting quoting) {
  // Only the first match is replaced, and it keeps the spelling of its name.
  for (HeaderValue& parameter : values_)
    if (EqualsIgnoreCase(parameter.Name(), name)) return parameter.SetValue(value, quoting);
  AddParameter(name, value, quoting);
}

void HeaderValueList::AddExtendedParameter(std::string_view name, std::string_view bytes, std::string_view charset) {
  if (name.size() > kLongestNameOrCharset || charset.size() > kLongestNameOrCharset) RaiseError(STATUS_BAD_ARGUMENT);
  const bool needs_no_label =
      charset.empty() || EqualsIgnoreCase(charset, "US-ASCII") || EqualsIgnoreCase(charset, "UTF-8");
  const auto first_unplain = std::ranges::find_if_not(bytes, IsPlain);
  const bool plain = first_unplain == bytes.end();
  // Without a charset nothing says what 8-bit bytes mean, so after a special byte they are quoted as they stand.
  const bool needs_encoding =
      !plain && (IsBinary(*first_unplain) || (!charset.empty() && std::any_of(first_unplain, bytes.end(), IsBinary)));
  // A charset other than ASCII or UTF-8 must be named, which only the encoded form can do. With
  // UTF-8, "a b" is merely quoted, while the bytes C3 A9 become utf-8''%C3%A9.
  if (!needs_no_label || needs_encoding) return AddEncodedSegments(name, bytes, charset);
  if (bytes.size() <= kLongestUnsplitParameter)
    return AddParameter(name, bytes, plain ? Quoting::Plain : Quoting::Quoted);
  plain ? AddEncodedSegments(name, bytes, charset) : AddQuotedSegments(name, bytes);
}

void HeaderValueList::AddExtendedParameterFromWide(std::string_view name, WideView text, std::string_view charset) {
  const EncodedText encoded = Encode(text, charset);
  AddExtendedParameter(name, encoded.bytes, encoded.charset);
}

void HeaderValueList::AddEncodedSegments(std::string_view name, std::string_view bytes, std::string_view charset) {
  std::vector<NarrowString> segments = {Format("%s''", charset)};
  for (char c : bytes) {
    // The length is tested before a byte is added, so that no escape is split between segments:
    // one of 39 characters can still grow to 42. The charset prefix counts towards the first
    // segment.
    if (segments.back().size() >= kSegmentLength) segments.emplace_back();
    if (IsPlain(c))
      segments.back() += c;
    else
      AppendPercentEscape(segments.back(), c);
  }
  if (segments.size() == 1) return AddParameter(Format("%s*", name), segments[0]);
  for (size_t number = 0; number < segments.size(); ++number)
    AddParameter(Format("%s*%d*", name, number), segments[number]);
}

void HeaderValueList::AddQuotedSegments(std::string_view name, std::string_view bytes) {
  for (int number = 0; !bytes.empty(); ++number) {
    // The last segment may be longer than the others, which avoids a tiny remainder: 95 bytes
    // leave as 40 and 55, but 100 as 40, 40 and 20.
    const size_t length = bytes.size() < kLongestUnsplitParameter ? bytes.size() : kSegmentLength;
    // Quote removes the quotes added here and escapes what is inside. Without them, a segment that
    // happens to begin with a quote would lose that byte.
    AddParameter(Format("%s*%d", name, number), Format("\"%s\"", bytes.substr(0, length)), Quoting::Quoted);
    bytes.remove_prefix(length);
  }
}

bool HeaderValueList::IsEmpty() const { return std::ranges::all_of(values_, &HeaderValue::IsEmpty); }

NarrowString HeaderValueList::Text() const {
  NarrowString text;
  for (const HeaderValue& value : values_) {
    if (value.IsEmpty()) continue;
    if (!text.empty()) text += SeparatorText(separator_);
    value.WriteTo(text);
  }
  return text;
}

}  // namespace torvi
