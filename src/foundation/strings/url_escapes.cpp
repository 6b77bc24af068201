/*
 * Decodes the escapes in URL text, compares and hashes such text, and cuts file names out of it.
 * `EscapeAt` alone decides whether three characters form an escape. The decoders build a shorter
 * text, while the comparisons and the hash eat views from the front through `TakeCharacter`, so
 * that names `UrlCompare` finds equal also hash alike. The two functions for file names decode
 * nothing.
 */
#include "foundation/strings/url_escapes.h"

#include <algorithm>
#include <optional>

#include "foundation/strings/ascii.h"
#include "foundation/unicode/character_class.h"

namespace torvi {
namespace {

constexpr size_t kEscapeLength = 3;
constexpr uint8_t kEscapeCharacter = 0x1B;
constexpr uint8_t kDelete = 0x7F;

template <class View>
std::optional<uint8_t> EscapeAt(View text, size_t index) {
  // A "%" with fewer than two characters after it is plain text, and this length test has to come
  // before they are read. For "%41" the digits give 4 << 4 | 1 = 0x41.
  if (index + kEscapeLength > text.size() || text[index] != '%') return std::nullopt;
  const int high = HexDigitValue(text[index + 1]);
  const int low = HexDigitValue(text[index + 2]);
  return high >= 0 && low >= 0 ? std::optional<uint8_t>(high << 4 | low) : std::nullopt;
}

template <class String>
void UnescapeInPlace(String& text) {
  size_t length = 0;
  // Works in place because each step writes one unit and reads one or three, so `length` never
  // passes `i`. Decoded units are not read again: "%2541" becomes "%41".
  for (size_t i = 0; i < text.size(); ++length) {
    const auto byte = EscapeAt(AsView(text), i);
    const bool decode = byte && (*byte >= ' ' || *byte == kEscapeCharacter);
    text[length] = decode ? static_cast<typename String::value_type>(*byte) : text[i];
    i += decode ? kEscapeLength : 1;
  }
  text.resize(length);
}

bool IsInvisible(char32_t c) {
  return c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0x3000 || (c >= 0x2000 && c <= 0x200B);
}

/// Decodes a sequence of two or three escapes and steps past it.
std::optional<char16_t> TakeEscapedUtf8(WideView text, size_t& index, uint8_t lead) {
  // Four-byte leads get no length, so a decoded character always fits one UTF-16 unit.
  const size_t length = (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : 0;
  if (length == 0) return std::nullopt;
  char32_t c = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    const auto byte = EscapeAt(text, index + i * kEscapeLength);
    if (!byte || (*byte & 0xC0) != 0x80) return std::nullopt;
    c = c << 6 | (*byte & 0x3F);
  }
  // The lower bounds refuse overlong forms: "%C0%AF" adds up to 0x2F, below 0x80. `index` moves
  // only after this test, so a caller that gets nothing still stands on the "%".
  if (c < (length == 2 ? 0x80 : 0x800) || IsSurrogate(c) || IsInvisible(c)) return std::nullopt;
  index += length * kEscapeLength;
  return static_cast<char16_t>(c);
}

bool DecodesByte(UnescapeType type, uint8_t byte) {
  if (type == UnescapeType::Everything) return true;
  if (type == UnescapeType::General) return byte >= ' ' || UniIsSpace(byte);
  if (type != UnescapeType::UrlName) return byte >= ' ';
  return IsAsciiAlphanumeric(byte) || byte == kDelete || WideView(u"!'()*-._`~").find(byte) != WideView::npos;
}

bool EqualsItsEscape(uint8_t byte) {
  // So "%41" equals "A", but "%2F" stays three characters and differs from "/".
  return byte >= ' ' && !(byte >= 0x80 && byte <= 0x9F) &&
         WideView(u"\"#$%&+,/:;<=>?@[\\]^{|}").find(byte) == WideView::npos;
}

/// Takes the next character of a URL, or what an escape there stands for.
uint8_t TakeCharacter(std::string_view& text, bool decode_all) {
  // `text` must not be empty. An escape that is not decoded gives its "%" now and its digits on
  // the next calls, which is why "%2f" and "%2F" differ unless `decode_all` is set.
  const auto byte = EscapeAt(text, 0);
  const bool decode = byte && (decode_all || EqualsItsEscape(*byte));
  const uint8_t c = decode ? *byte : text.front();
  text.remove_prefix(decode ? kEscapeLength : 1);
  return c;
}

template <class Take>
int CompareBy(std::string_view a, std::string_view b, Take take) {
  while (!a.empty() && !b.empty()) {
    if (const int difference = take(a) - take(b)) return difference < 0 ? -1 : 1;
  }
  return !a.empty() - !b.empty();
}

}  // namespace

void UrlUnescapeInPlace(NarrowString& text) { UnescapeInPlace(text); }
void UrlUnescapeInPlace(WideString& text) { UnescapeInPlace(text); }

WideString UrlUnescapeTyped(WideView text, UnescapeType type, bool utf8_escapes) {
  const bool is_local = type == UnescapeType::LocalPath || type == UnescapeType::WmlVariable;
  const size_t end = is_local ? text.size() : std::min(text.find('?'), text.size());
  WideString result;
  for (size_t index = 0; index < end;) {
    const auto byte = EscapeAt(text, index);
    std::optional<char16_t> decoded;
    if (byte && *byte >= 0x80 && (is_local || utf8_escapes)) {
      decoded = TakeEscapedUtf8(text, index, *byte);
    } else if (byte && DecodesByte(type, *byte)) {
      decoded = *byte;
      index += kEscapeLength;
    }
    // A refused escape gives just its "%" here, and its digits follow as plain text.
    const char16_t c = decoded ? *decoded : text[index++];
    result += type == UnescapeType::LocalPath && c == '/' ? u'\\' : c;
  }
  return result.append(text.substr(end));
}

// A name cut off inside an escape never equals another: a "%" at its very end orders it first, a "%" with one
// character after it last.
int UrlCompare(std::string_view a, std::string_view b) {
  // This must come first: by the rules below, a name that ends in a lone "%" would not equal even
  // itself.
  if (a == b) return 0;
  while (!a.empty() && !b.empty()) {
    for (const std::string_view text : {a, b}) {
      if (text.front() == '%' && text.size() == 1) return -1;
    }
    for (const std::string_view text : {a, b}) {
      if (text.front() == '%' && text.size() == 2) return 1;
    }
    if (const int difference = TakeCharacter(a, false) - TakeCharacter(b, false)) return difference < 0 ? -1 : 1;
  }
  return !a.empty() - !b.empty();
}

int UrlCompareUnescaped(std::string_view a, std::string_view b) {
  // The cast to int8_t makes values from 0x80 to 0xFF negative, so that they sort before ASCII:
  // 0xE9 counts as -23.
  return CompareBy(
      a, b, [](std::string_view& text) { return static_cast<int8_t>(UnicodeToLower(TakeCharacter(text, true))); });
}

bool UrlIsPrefixUnescaped(std::string_view prefix, std::string_view text) {
  while (!prefix.empty()) {
    // A prefix that ends inside an escape matches once everything before it has, whatever `text`
    // holds there.
    if (prefix.front() == '%' && !EscapeAt(prefix, 0)) return prefix.size() < kEscapeLength;
    if (text.empty() || TakeCharacter(prefix, true) != TakeCharacter(text, true)) return false;
  }
  return true;
}

bool UrlNameLess::operator()(std::string_view a, std::string_view b) const {
  return CompareBy(a, b, [](std::string_view& text) { return TakeCharacter(text, false); }) < 0;
}

size_t UrlNameHash::operator()(std::string_view name) const {
  // Hashing the taken characters gives "%41" and "A" the same hash, as `UrlNameEqual` needs.
  size_t hash = 5381;
  while (!name.empty()) hash = hash * 33 + TakeCharacter(name, false);
  return hash;
}

std::optional<WideView> UrlFileExtension(WideView url) {
  if (const size_t scheme_end = url.find(u"://"); scheme_end != url.npos) url.remove_prefix(scheme_end + 3);
  const size_t query = url.find('?');
  if (query == url.npos) {
    // Without a slash `rfind` gives npos, and npos + 1 wraps to 0, so the whole text is the
    // segment.
    const WideView segment = url.substr(url.rfind('/') + 1);
    const size_t dot = segment.rfind('.');
    return dot == segment.npos ? std::nullopt : std::optional(segment.substr(dot + 1));
  }
  // Back from the query to the segment's start, which is not looked at, taking the first dot of the segment.
  std::optional<size_t> dot;
  // For "a/b.c.gif?x" the walk meets the dots at 5 and 3 and stops at the slash, leaving "c.gif".
  for (size_t at = query; at-- > 1 && url[at] != '/';)
    if (url[at] == '.') dot = at;
  return dot ? std::optional(url.substr(*dot + 1, query - *dot - 1)) : std::nullopt;
}

UrlFileName UrlFileNameAndFilter(WideView url) {
  constexpr size_t kLongestExtension = 254;
  url.remove_prefix(url.find(':') + 1);
  WideView name = url.substr(0, url.find_first_of(u";?"));
  name.remove_prefix(name.find_last_of(u"/\\") + 1);
  const size_t dot = name.rfind('.');
  WideView extension = dot == name.npos ? WideView() : name.substr(dot + 1, kLongestExtension);
  name = name.substr(0, dot);
  if (name.empty() && extension.empty()) return {};
  if (EqualsIgnoreCase(extension, "jpe")) extension = u"jpg";
  UrlFileName file{WideString(name), {}};
  // A name that ends in a dot loses it: "notes." gives "notes".
  if (!extension.empty()) file.name = Concat(name, u'.', extension);
  const WideString pattern = Concat(u"*.", extension);
  file.filter = Concat(pattern, u'\0', pattern, u'\0', u'\0');
  return file;
}

}  // namespace torvi
