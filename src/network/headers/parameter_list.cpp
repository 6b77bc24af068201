/*
 * Takes received header text apart into names and optional values, and decodes the values that
 * carry a charset. Parse and ParseHeaderBlock fill the same ordered list, in which duplicates are
 * kept; the lookups then search it from the front. GetDecodedValue tries the RFC 2231 spellings
 * before the plain one, whose encoded words DecodeEncodedWords resolves. The views and pointers
 * that lookups return refer to the list's own strings, so they must not be used after the list has
 * changed.
 */
#include "network/headers/parameter_list.h"

#include <algorithm>
#include <charconv>

#include "foundation/strings/ascii.h"
#include "network/names/url_escape.h"
#include "text/encodings/base64.h"
#include "text/encodings/char_converter.h"

namespace torvi {
namespace {

/// The index of the first of `wanted` outside double quotes, or the text's size.
size_t FindUnquoted(std::string_view text, std::string_view wanted) {
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    // Skipping the character after a backslash keeps an escaped quote from ending the quoted part.
    // A quote that is never closed hides all separators up to the end of the text.
    if (quoted && text[i] == '\\')
      ++i;
    else if (text[i] == '"')
      quoted = !quoted;
    else if (!quoted && wanted.find(text[i]) != wanted.npos)
      return i;
  }
  return text.size();
}

NarrowString Unquote(std::string_view text, bool unescape) {
  text = TrimAsciiSpace(text);
  if (!text.starts_with('"')) return NarrowString(text);
  NarrowString result;
  // Reading stops at the closing quote and ignores what follows it; without a closing quote the
  // rest of the text is taken. A lone backslash at the very end is copied.
  for (size_t i = 1; i < text.size() && text[i] != '"'; ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      if (!unescape) result += '\\';
      ++i;
    }
    result += text[i];
  }
  return result;
}

WideString DecodeInCharset(std::string_view bytes, std::string_view charset) {
  const auto decoder = charset.empty() ? nullptr : CreateCharsetDecoder(charset);
  return decoder ? decoder->Decode(bytes) : FromUtf8OrLatin1(bytes);
}

/// Decodes "=?charset?B?text?=" at the start of `text` and steps past it.
std::optional<WideString> TakeEncodedWord(std::string_view& text) {
  const size_t charset_end = text.find('?', 2);
  if (charset_end == text.npos || charset_end + 2 >= text.size() || text[charset_end + 2] != '?') return {};
  const size_t start = charset_end + 3;
  // The search starts behind the third question mark, so in "=?utf-8?Q?=41?=" that mark and the
  // equals sign after it are not mistaken for the end.
  const size_t end = text.find("?=", start);
  const char form = ToLowerAscii(text[charset_end + 1]);
  if (end == text.npos || (form != 'b' && form != 'q')) return {};
  NarrowString bytes;
  if (form == 'b') {
    Base64Decode(text.substr(start, end - start), bytes);
  } else {
    // Q text is rewritten as percent-encoding. Literal percent signs are escaped before "=" turns
    // into "%", so "5%=41" becomes "5%25%41" and decodes to "5%A".
    for (char c : PercentEncode(text.substr(start, end - start), "%")) bytes += c == '=' ? '%' : c == '_' ? ' ' : c;
    bytes = PercentDecode(bytes);
  }
  WideString word = DecodeInCharset(bytes, text.substr(2, charset_end - 2));
  text.remove_prefix(end + 2);
  return word;
}

/// Splits "charset'language'" off an extended parameter's first segment.
std::string_view TakeCharset(std::string_view& value) {
  const size_t first = value.find('\'');
  const size_t second = first == value.npos ? first : value.find('\'', first + 1);
  // Without two apostrophes there is no prefix, and the value stays whole. From
  // "iso-8859-1'en'%A3" the charset is returned, "%A3" remains and the language is dropped.
  if (second == value.npos) return {};
  const std::string_view charset = value.substr(0, first);
  value.remove_prefix(second + 1);
  return charset;
}

}  // namespace

std::optional<uint64_t> ParameterElement::GetIntValue(int base) const {
  if (!value) return {};
  uint64_t number = 0;
  const char* end = value->data() + value->size();
  const auto parsed = std::from_chars(value->data(), end, number, base);
  // The whole value must be digits of the base: "10s", an empty value and a number beyond 64 bits
  // all give no result.
  return parsed.ec == std::errc() && parsed.ptr == end ? std::optional(number) : std::nullopt;
}

ParameterList ParameterList::Parse(std::string_view text, const ParameterSyntax& syntax) {
  ParameterList list;
  while (!text.empty()) {
    const std::string_view item = text.substr(0, FindUnquoted(text, syntax.separators));
    text.remove_prefix(std::min(item.size() + 1, text.size()));
    if (TrimAsciiSpace(item).empty()) continue;
    const size_t equals = syntax.has_values ? FindUnquoted(item, "=") : item.size();
    ParameterElement& element = list.elements_.emplace_back();
    element.name = Unquote(item.substr(0, equals), syntax.unescape);
    // "a=" gets an empty value but "a" gets none. Only the first "=" splits, so "a=b=c" has the
    // value "b=c".
    if (equals < item.size()) element.value = Unquote(item.substr(equals + 1), syntax.unescape);
  }
  return list;
}

ParameterList ParameterList::ParseHeaderBlock(std::string_view text) {
  ParameterList list;
  for (std::string_view line : Split(text, '\n')) {
    // Must be tested before trimming, which removes the blank that marks a continuation.
    const bool folded = line.starts_with(' ') || line.starts_with('\t');
    line = TrimAsciiSpace(line);
    if (folded && !list.empty()) {
      // Every element of this list was added below with a value, so there is one to extend.
      NarrowString& value = *list.elements_.back().value;
      if (!value.empty() && !line.empty()) value += ' ';
      value += line;
    } else if (const size_t colon = line.find(':'); colon != line.npos && colon > 0) {
      list.Add(TrimAsciiSpace(line.substr(0, colon)), TrimAsciiSpace(line.substr(colon + 1)));
    }
  }
  return list;
}

const ParameterElement* ParameterList::FindParameter(std::string_view name) const {
  for (const ParameterElement& element : elements_)
    if (EqualsIgnoreCase(element.name, name)) return &element;
  return nullptr;
}

std::string_view ParameterList::GetValue(std::string_view name) const {
  // An element without a value is passed over: "a; a=1" gives "1", although FindParameter returns
  // the first "a".
  for (const ParameterElement& element : elements_)
    if (element.value && EqualsIgnoreCase(element.name, name)) return *element.value;
  return {};
}

std::optional<NarrowString> ParameterList::GetJoinedValue(std::string_view name) const {
  std::optional<NarrowString> joined;
  for (const ParameterElement& element : elements_) {
    if (!element.value || !EqualsIgnoreCase(element.name, name)) continue;
    if (joined)
      *joined += ", " + *element.value;
    else
      joined = element.value;
  }
  return joined;
}

WideString ParameterList::GetDecodedValue(std::string_view name) const {
  const NarrowString starred = NarrowString(name) + '*';
  if (std::string_view value = GetValue(starred); !value.empty()) {
    const std::string_view charset = TakeCharset(value);
    return DecodeInCharset(PercentDecode(value), charset);
  }
  constexpr int kMaxSegments = 100;
  NarrowString bytes;
  std::string_view charset;
  // Segments are looked up by number, so their order in the header does not matter. The first gap
  // ends the value.
  for (int number = 0; number < kMaxSegments; ++number) {
    const NarrowString segment = starred + std::to_string(number);
    if (std::string_view value = GetValue(segment + '*'); !value.empty()) {
      if (number == 0) charset = TakeCharset(value);
      bytes += PercentDecode(value);
    } else if (Has(segment)) {
      bytes += GetValue(segment);
    } else {
      break;
    }
  }
  // The charset is applied only to the joined bytes, because a character may be split between
  // segments: %C3 in one and %A9 in the next form a single UTF-8 character.
  return bytes.empty() ? DecodeEncodedWords(GetValue(name)) : DecodeInCharset(bytes, charset);
}

void ParameterList::Add(std::string_view name, std::optional<std::string_view> value) {
  elements_.push_back({NarrowString(name), std::optional<NarrowString>(value)});
}

void ParameterList::Remove(std::string_view name) {
  std::erase_if(elements_, [name](const ParameterElement& element) { return EqualsIgnoreCase(element.name, name); });
}

std::vector<WideString> SplitWideList(WideView text, const ParameterSyntax& syntax) {
  std::vector<WideString> names;
  // The separators of these lists are ASCII, so splitting the UTF-8 form cannot cut a character in
  // two.
  for (const ParameterElement& element : ParameterList::Parse(ToUtf8(text), syntax))
    names.push_back(FromUtf8(element.name));
  return names;
}

WideString DecodeEncodedWords(std::string_view text) {
  WideString decoded;
  bool after_word = false;
  for (size_t start; (start = text.find("=?")) != text.npos;) {
    const std::string_view before = text.substr(0, start);
    text.remove_prefix(start);
    const std::optional<WideString> word = TakeEncodedWord(text);
    // White space between two encoded words is not part of the text (RFC 2047 §6.2).
    if (!word || !after_word || !TrimAsciiSpace(before).empty()) decoded += FromUtf8OrLatin1(before);
    decoded += word.value_or(u"=?");
    // Stepping past a "=?" that begins no valid word keeps the loop from finding it again; the two
    // characters were copied as text.
    if (!word) text.remove_prefix(2);
    after_word = word.has_value();
  }
  return decoded + FromUtf8OrLatin1(text);
}

}  // namespace torvi
