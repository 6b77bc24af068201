/*
 * Text helpers for feeds: they split author lines into email and name, strip, detect and escape
 * markup, decode Base64 and resolve addresses. FillAuthor builds on SplitAuthorText and
 * StripMarkupTags, and both escapers share EscapeSome. The functions keep no state between calls,
 * and those that can fail return an empty optional, so a caller can keep the value it has.
 */
#include "browsing/feeds/feed_text.h"

#include "browsing/feeds/feed.h"
#include "document/names/markup_names.h"
#include "foundation/strings/ascii.h"
#include "foundation/unicode/character_class.h"
#include "text/encodings/base64.h"
#include "url/url_api.h"

namespace torvi {
namespace {

constexpr WideView kMailto = u"mailto:";

// Used while scanning left from the "@". A colon stops the scan unless it closes "mailto:", which
// is kept as part of the address; the size test keeps the substring from starting before the text.
bool EndsAddressBackwards(WideView text, size_t index) {
  const char16_t c = text[index];
  if (c == u':')
    return !(index + 1 >= kMailto.size() &&
             EqualsIgnoreCase(text.substr(index + 1 - kMailto.size(), kMailto.size()), kMailto));
  return c == u' ' || c == u'<' || c == u'[' || c == u'(';
}

bool EndsAddressForwards(char16_t c) { return c == u' ' || c == u':' || c == u'>' || c == u']' || c == u')'; }

bool IsReferenceLetter(char16_t c) { return UniIsAlpha(c); }

/// Whether the text between "&" and ";" names a character.
bool IsCharacterReference(WideView name) {
  if (name.empty()) return false;
  if (name[0] == u'#')
    return name.size() > 1 && std::ranges::all_of(name.substr(1), [](char16_t c) { return IsHexDigit(c); });
  return std::ranges::all_of(name, IsReferenceLetter);
}

// A letter, then letters, digits, "+", "-" or ".", up to a colon. "a/b:c" has none, because the
// slash comes before the colon.
bool HasScheme(WideView address) {
  if (address.empty() || !IsAsciiAlpha(address[0])) return false;
  for (const char16_t c : address.substr(1)) {
    if (c == u':') return true;
    if (!IsAsciiAlphanumeric(c) && c != u'+' && c != u'-' && c != u'.') return false;
  }
  return false;
}

// Works on one character at a time, so the ampersands it writes are not escaped again. Attribute
// values are put in double quotes, which is why the quote is escaped there and the closing bracket
// is not.
WideString EscapeSome(WideView text, bool attribute) {
  WideString escaped;
  for (const char16_t c : text) {
    if (c == u'&')
      escaped += u"&amp;";
    else if (c == u'<')
      escaped += u"&lt;";
    else if (c == u'>' && !attribute)
      escaped += u"&gt;";
    else if (c == u'"' && attribute)
      escaped += u"&quot;";
    else
      escaped += c;
  }
  return escaped;
}

}  // namespace

// Splits around the first "@". For "Ann [a@b]" the scan stops at both brackets and takes them
// along: the email is "[a@b]" and the rest "Ann ". Without an "@" the whole text is the rest.
AuthorParts SplitAuthorText(WideView text) {
  if (text.empty()) return {};
  const size_t at = text.find(u'@');
  if (at == WideView::npos) return {std::nullopt, WideString(text)};
  size_t start = at;
  while (start > 0 && !EndsAddressBackwards(text, start - 1)) --start;
  if (start > 0) --start;  // the stopping character belongs to the address
  size_t end = at + 1;
  while (end < text.size() && !EndsAddressForwards(text[end])) ++end;
  if (end < text.size()) ++end;
  return {WideString(text.substr(start, end - start)), Concat(text.substr(0, start), text.substr(end))};
}

// Only parts that are not empty are written, so a text with just an email keeps the name set
// before.
void FillAuthor(FeedAuthor& author, WideView text) {
  const AuthorParts parts = SplitAuthorText(text);
  if (parts.email && !parts.email->empty()) author.email = *parts.email;
  if (parts.rest && !parts.rest->empty()) author.name = StripMarkupTags(*parts.rest);
}

WideString StripMarkupTags(WideView text) {
  WideString stripped;
  size_t index = 0;
  while (index < text.size()) {
    const size_t open = text.find(u'<', index);
    stripped += text.substr(index, open - index);
    if (open == WideView::npos) break;
    size_t scan = open + 1;
    if (scan < text.size() && text[scan] == u'/') ++scan;
    while (scan < text.size() && UnicodeCharClass(text[scan]) == CharClass::SpaceSeparator) ++scan;
    while (scan < text.size() && UniIsAlnum(text[scan])) ++scan;
    // Inside quotes a closing bracket is part of an attribute value and does not end the tag.
    char16_t quote = 0;
    for (; scan < text.size(); ++scan) {
      if (quote) {
        if (text[scan] == quote) quote = 0;
      } else if (text[scan] == u'"' || text[scan] == u'\'') {
        quote = text[scan];
      } else if (text[scan] == u'>') {
        break;
      }
    }
    if (scan >= text.size()) {
      // An unfinished tag is text after all.
      WideString rest(text.substr(open));
      WideStringReplaceAll(rest, u"<", u"&lt;");
      stripped += rest;
      break;
    }
    // Goes on behind the closing bracket, so the whole tag is dropped and the text on both sides
    // is joined.
    index = scan + 1;
  }
  return stripped;
}

bool LooksLikeMarkup(WideView text) {
  for (size_t index = 0; index < text.size();) {
    if (text[index] == u'&') {
      const size_t end = text.find_first_of(u";<", index + 1);
      // Neither a semicolon nor an opening bracket is left, so no reference or tag can follow.
      if (end == WideView::npos) return false;
      if (text[end] == u'<') {
        index = end;  // the reference is abandoned, and a tag starts
        continue;
      }
      if (IsCharacterReference(text.substr(index + 1, end - index - 1))) return true;
      index = end + 1;
    } else if (text[index] == u'<') {
      size_t end = index + 1;
      while (end < text.size() && text[end] != u'>' && text[end] != u'/' && !IsAsciiSpace(text[end])) ++end;
      const WideView name = text.substr(index + 1, end - index - 1);
      // Only names of known HTML elements count, so "a < b" is no markup: the name after the
      // bracket is empty.
      if (!name.empty() && HtmlElementTypeFromName(name, NameCase::Ignore) != ElementType::Unknown) return true;
      index = std::max(end, index + 1);
    } else {
      ++index;
    }
  }
  return false;
}

std::optional<std::vector<uint8_t>> DecodeBase64Content(WideView text) {
  NarrowString narrow;
  narrow.reserve(text.size());
  for (const char16_t c : text) narrow += static_cast<char>(c & 0xFF);
  NarrowString bytes;
  const Base64Result result = Base64Decode(narrow, bytes);
  // All of the input must decode; data with something left over behind it is refused as a whole.
  if (result.bad_input || result.consumed != narrow.size()) return std::nullopt;
  return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// An address with a scheme stands alone and ignores the base. Any other needs a base that is
// itself a valid address, or there is no result.
std::optional<WideString> ResolveFeedAddress(WideView address, WideView base) {
  if (address.empty()) return std::nullopt;
  if (HasScheme(address)) {
    const Url absolute = UrlApi::GetUrl(address);
    return absolute.IsEmpty() ? std::nullopt : std::optional(absolute.UniNameWithRelative());
  }
  if (base.empty()) return std::nullopt;
  const Url base_url = UrlApi::GetUrl(base);
  if (base_url.IsEmpty()) return std::nullopt;
  const Url resolved = UrlApi::GetRelativeUrl(base_url, address);
  return resolved.IsEmpty() ? std::nullopt : std::optional(resolved.UniNameWithRelative());
}

void WideStringReplaceAll(WideString& text, WideView find, WideView replacement) {
  // An empty search text would be found at every position, and the loop would not end.
  if (find.empty()) return;
  // The search goes on behind the replacement, so a replacement that contains the searched text is
  // not replaced again.
  for (size_t at = text.find(find); at != WideString::npos; at = text.find(find, at + replacement.size()))
    text.replace(at, find.size(), replacement);
}

WideString EscapeFeedText(WideView text) { return EscapeSome(text, false); }

WideString EscapeFeedAttribute(WideView value) { return EscapeSome(value, true); }

}  // namespace torvi
