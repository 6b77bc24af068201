/*
 * Checks the text of an input against its format mask, reading from left to right with one
 * position in the mask and one in the text. A character that does not fit rejects the text, but a
 * part of the mask that cannot be read accepts whatever is left. An empty text is judged by
 * emptyok alone, if the input has it.
 */
#include "document/wml/input_format_mask.h"

#include <algorithm>

#include "document/html_element.h"
#include "foundation/strings/ascii.h"
#include "foundation/unicode/character_class.h"

namespace torvi {
namespace {

constexpr WideView kMaskCharacters = u"AaNnXxMm";
bool IsSymbolOrPunctuation(CharClass c) {
  using enum CharClass;
  switch (c) {
    case CurrencySymbol:
    case ModifierSymbol:
    case MathSymbol:
    case OtherSymbol:
    case ConnectorPunctuation:
    case DashPunctuation:
    case OpenPunctuation:
    case ClosePunctuation:
    case OtherPunctuation: return true;
    default: return false;
  }
}

bool IsMaskCharacter(char16_t c) { return kMaskCharacters.find(c) != WideView::npos; }

std::optional<WideString> FormatOf(const HtmlElement& input) {
  if (const std::optional<WideView> format = input.FindTextAttr(WmlAttr::Format)) return WideString(*format);
  return input.GetAttrByName(u"format");
}

// No value means that the input does not say. InputFormatMatches must tell that from false, as
// only then does the format decide about an empty text.
std::optional<bool> EmptyOkOf(const HtmlElement& input) {
  if (input.HasAttr(WmlAttr::Emptyok)) return input.GetBoolAttr(WmlAttr::Emptyok);
  const std::optional<WideString> text = input.GetAttrByName(u"emptyok");
  if (!text) return std::nullopt;
  return EqualsIgnoreCase(*text, "true");
}

/// Whether every one of `text` fits `mask`.
bool AllFit(char16_t mask, WideView text) {
  return std::ranges::all_of(text, [mask](char16_t c) { return FormatMaskCharMatches(mask, c); });
}

bool FormatMatches(WideView format, WideView text) {
  size_t at = 0;
  for (size_t f = 0; f < format.size(); ++f) {
    const char16_t symbol = format[f];
    const WideView rest = text.substr(std::min(at, text.size()));
    if (IsMaskCharacter(symbol)) {
      if (rest.empty() || !FormatMaskCharMatches(symbol, rest[0])) return false;
      ++at;
    } else if (symbol == '\\') {
      if (f + 1 == format.size()) return true;
      // The character after the backslash stands for itself, so N\-N fits 1-2 but not 112.
      if (rest.empty() || rest[0] != format[++f]) return false;
      ++at;
    } else if (symbol == '*') {
      // A star or a count is read only with a single mask character after it that ends the mask.
      if (f + 2 != format.size() || !IsMaskCharacter(format[f + 1])) return true;
      return AllFit(format[f + 1], rest);
    } else if (IsAsciiDigit(symbol)) {
      size_t digits_end = f;
      int count = 0;
      while (digits_end < format.size() && IsAsciiDigit(format[digits_end]))
        count = std::min(count * 10 + (format[digits_end++] - '0'), 1'000'000);
      // With 3N, both 12 and an empty text fit, while 1234 is too long. The cap on count keeps a
      // long run of digits from overflowing the int.
      if (digits_end + 1 != format.size() || !IsMaskCharacter(format[digits_end])) return true;
      return rest.size() <= static_cast<size_t>(count) && AllFit(format[digits_end], rest);
    } else if (symbol == '<') {
      const size_t close = format.find(u'>', f);
      if (close == WideView::npos) return true;
      if (rest.empty()) return false;
      ++at;
      f = close;
    } else {
      return true;
    }
  }
  // Text left over fails: NN uses up only two characters of 123.
  return at == text.size();
}

}  // namespace

bool FormatMaskCharMatches(char16_t mask, char16_t c) {
  using enum CharClass;
  const CharClass kind = UnicodeCharClass(c);
  // Symbols and punctuation fit every mask character but N, and modifier letters every one but N
  // and n. So A takes a dash, but no digit.
  const bool other = kind == ModifierLetter || IsSymbolOrPunctuation(kind);
  switch (mask) {
    case 'A': return kind == UppercaseLetter || other;
    case 'a': return kind == LowercaseLetter || other;
    case 'N': return kind == DecimalDigit;
    case 'n': return kind == DecimalDigit || IsSymbolOrPunctuation(kind);
    case 'X': return kind == UppercaseLetter || kind == DecimalDigit || other;
    case 'x': return kind == LowercaseLetter || kind == DecimalDigit || other;
    case 'M':
    case 'm': return true;
    default: return false;
  }
}

bool InputFormatMatches(const HtmlElement& input, WideView text) {
  if (text.empty())
    if (const std::optional<bool> empty_ok = EmptyOkOf(input)) return *empty_ok;
  const std::optional<WideString> format = FormatOf(input);
  return !format || FormatMatches(*format, text);
}

bool InputHasFormat(const HtmlElement& input) { return FormatOf(input) || EmptyOkOf(input); }

}  // namespace torvi
