/*
 * Splits an ini value into comma-separated fields and builds such values again. ValueReader keeps
 * a view of the unread rest, and each read removes one field with its comma, so the calls must
 * follow the order of the fields. The views it returns point into the caller's text, which must
 * outlive them. ValueWriter delays its separators until a later field needs them.
 */
#include "prefs/files/value_tokenizer.h"

#include <algorithm>

#include "foundation/numbers/integer_text.h"
#include "foundation/services/ui_info.h"
#include "foundation/strings/ascii.h"
#include "foundation/strings/string_utilities.h"
#include "prefs/language/language_manager.h"

namespace torvi {

std::optional<uint32_t> ColorFromText(WideView text) {
  // "#112233" is read as 0x112233 and returned as 0x332211.
  if (text.size() != 7 || text[0] != u'#' || !std::ranges::all_of(text.substr(1), IsHexDigit)) return std::nullopt;
  return SwapRedAndBlue(UniStrToUL(text.substr(1), 16).value);
}

void ValueReader::SkipWhiteSpace() { rest_ = StripSpace(rest_, TextEnds::Leading); }

WideView ValueReader::ScanTo(char16_t stop) {
  size_t length = 0;
  // A stop character between quotes does not count: for a comma, `"a,b",c` gives `"a,b"` and
  // leaves `c`. When the stop is itself a quote, the first one ends the scan, as the test comes
  // before the toggle.
  for (bool quoted = false; length < rest_.size() && (quoted || rest_[length] != stop); ++length)
    quoted ^= rest_[length] == u'"';
  const WideView scanned = rest_.substr(0, length);
  // Also removes the stop character; the minimum covers a field that ends the text without one.
  rest_.remove_prefix(std::min(length + 1, rest_.size()));
  return scanned;
}

bool ValueReader::AtEnd() {
  SkipWhiteSpace();
  return rest_.empty();
}

bool ValueReader::NextIsQuoted() { return !AtEnd() && rest_.front() == u'"'; }

WideView ValueReader::ReadToken() { return StripSpace(ScanTo(u',')); }

WideView ValueReader::ReadTokenNoDigits() {
  const WideView token = ReadToken();
  // "abc12" gives "abc". For digits alone the search returns npos, and npos + 1 wraps to 0, giving
  // an empty view.
  return token.substr(0, token.find_last_not_of(u"0123456789") + 1);
}

WideView ValueReader::ReadString() {
  if (!NextIsQuoted()) return ReadToken();
  rest_.remove_prefix(1);
  const WideView text = ScanTo(u'"');
  // Skips whatever follows the closing quote, up to and including the comma.
  ScanTo(u',');
  return text;
}

std::optional<int> ValueReader::ReadInteger() {
  if (AtEnd()) return std::nullopt;
  const WideView token = ReadToken();
  // Only the first seven characters of a colour count, and a malformed one gives 0.
  return token.starts_with(u'#') ? static_cast<int>(ColorFromText(token.substr(0, 7)).value_or(0)) : UniAtoi(token);
}

ValueReader::Text ValueReader::ReadText() {
  // An unquoted digit or minus sign means a string id, so a literal text that starts with one
  // needs quotes. AtEnd was false, so ReadInteger has a value to give.
  if (!AtEnd() && (IsAsciiDigit(rest_.front()) || rest_.front() == u'-')) {
    const int id = *ReadInteger();
    return {GetLanguageString(static_cast<StringId>(id)), id};
  }
  WideString text(ReadString());
  // A backslash followed by "n" becomes one carriage return, not a line feed.
  for (size_t at = 0; (at = text.find(u"\\n", at)) != text.npos;) text.replace(at, 2, u"\r");
  return {text};
}

void ValueWriter::WriteToken(WideView token) {
  if (!token.empty()) {
    // The fields "a", empty, "b" give "a, , b", while "a" followed by empty ones stays "a".
    for (; pending_separators_ > 0; --pending_separators_) text_ += u", ";
    text_ += token;
  }
  ++pending_separators_;
}

void ValueWriter::WriteQuoted(WideView text) { WriteToken(text.empty() ? WideString() : Concat(u'"', text, u'"')); }

void ValueWriter::WriteInteger(int value, bool skip_zero) {
  WriteToken(value == 0 && skip_zero ? WideString() : ToWideString(value));
}

void ValueWriter::WriteRaw(WideView text) {
  // Forgets the commas owed for empty fields, so the next field starts a new list.
  pending_separators_ = 0;
  text_ += Concat(u' ', text, u' ');
}

}  // namespace torvi
