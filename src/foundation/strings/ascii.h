// Text handling that knows only ASCII, as protocols and markup need it, for 8-bit and UTF-16 text alike.
#pragma once

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace torvi {

constexpr bool IsAsciiDigit(char32_t c) { return c >= '0' && c <= '9'; }
constexpr bool IsAsciiUpper(char32_t c) { return c >= 'A' && c <= 'Z'; }
constexpr bool IsAsciiLower(char32_t c) { return c >= 'a' && c <= 'z'; }
constexpr bool IsAsciiAlpha(char32_t c) { return IsAsciiUpper(c) || IsAsciiLower(c); }
constexpr bool IsAsciiAlphanumeric(char32_t c) { return IsAsciiAlpha(c) || IsAsciiDigit(c); }
/// Blank, tab, line feed, form feed or carriage return.
constexpr bool IsAsciiSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

template <std::integral Char>
constexpr Char ToLowerAscii(Char c) {
  return IsAsciiUpper(c) ? static_cast<Char>(c + ('a' - 'A')) : c;
}
template <std::integral Char>
constexpr Char ToUpperAscii(Char c) {
  return IsAsciiLower(c) ? static_cast<Char>(c - ('a' - 'A')) : c;
}

/// 0 to 15, or -1 for any other character.
constexpr int HexDigitValue(char32_t c) {
  if (IsAsciiDigit(c)) return static_cast<int>(c - '0');
  const char32_t lower = ToLowerAscii(c);
  return lower >= 'a' && lower <= 'f' ? static_cast<int>(lower - 'a' + 10) : -1;
}
constexpr bool IsHexDigit(char32_t c) { return HexDigitValue(c) >= 0; }
/// The digit of the low four bits of `value`, in upper case as escapes are written.
constexpr char UpperHexDigit(unsigned value) { return "0123456789ABCDEF"[value & 0x0F]; }
/// The same digit in lower case, as digests and style sheet escapes are written.
constexpr char LowerHexDigit(unsigned value) { return "0123456789abcdef"[value & 0x0F]; }

constexpr std::string_view AsView(std::string_view text) { return text; }
constexpr std::u16string_view AsView(std::u16string_view text) { return text; }

/// A string, view or literal of either width.
template <class T>
concept AnyText = requires(const T& text) {
  AsView(text);
};

/// The number of a character, without the sign that `char` may have.
template <class Char>
constexpr char32_t CodeUnit(Char c) {
  return static_cast<std::make_unsigned_t<Char>>(c);
}

inline constexpr auto kSameIgnoringCase = [](auto a, auto b) {
  return ToLowerAscii(CodeUnit(a)) == ToLowerAscii(CodeUnit(b));
};

/// Compares unit by unit, so that UTF-16 text can be held against an ASCII literal.
constexpr bool EqualsAscii(const AnyText auto& a, const AnyText auto& b) {
  return std::ranges::equal(AsView(a), AsView(b), [](auto x, auto y) { return CodeUnit(x) == CodeUnit(y); });
}

constexpr bool EqualsIgnoreCase(const AnyText auto& a, const AnyText auto& b) {
  return std::ranges::equal(AsView(a), AsView(b), kSameIgnoringCase);
}

constexpr bool StartsWithIgnoreCase(const AnyText auto& text, const AnyText auto& prefix) {
  return EqualsIgnoreCase(AsView(text).substr(0, AsView(prefix).size()), prefix);
}

constexpr bool EndsWithIgnoreCase(const AnyText auto& text, const AnyText auto& suffix) {
  const auto view = AsView(text);
  return EqualsIgnoreCase(view.substr(view.size() - std::min(view.size(), AsView(suffix).size())), suffix);
}

/// One row of a table that names values, as protocols and file formats spell them.
template <class Value>
struct NamedValue {
  std::string_view name;
  Value value;
};

/// The value of the row whose name equals `name`, or, with `as_prefix`, begins `name`; case is ignored.
template <class Value>
constexpr std::optional<Value> FindNamedValue(std::span<const NamedValue<Value>> table, std::string_view name,
                                              bool as_prefix = false) {
  for (const NamedValue<Value>& row : table)
    if (as_prefix ? StartsWithIgnoreCase(name, row.name) : EqualsIgnoreCase(row.name, name)) return row.value;
  return std::nullopt;
}

/// The index of the first occurrence at or after `from`, or npos.
constexpr size_t FindIgnoreCase(const AnyText auto& text, const AnyText auto& wanted, size_t from = 0) {
  const auto view = AsView(text);
  for (size_t index = from; index + AsView(wanted).size() <= view.size(); ++index)
    if (StartsWithIgnoreCase(view.substr(index), wanted)) return index;
  return view.npos;
}

auto ToLowerAscii(const AnyText auto& text) {
  std::basic_string result(AsView(text));
  for (auto& c : result) c = ToLowerAscii(c);
  return result;
}

auto ToUpperAscii(const AnyText auto& text) {
  std::basic_string result(AsView(text));
  for (auto& c : result) c = ToUpperAscii(c);
  return result;
}

/// A view into `text` without the white space at its ends.
constexpr auto TrimAsciiSpace(const AnyText auto& text) {
  auto view = AsView(text);
  while (!view.empty() && IsAsciiSpace(view.front())) view.remove_prefix(1);
  while (!view.empty() && IsAsciiSpace(view.back())) view.remove_suffix(1);
  return view;
}

/// Views of the pieces between separators, empty ones included.
auto Split(const AnyText auto& text, char16_t separator) {
  auto rest = AsView(text);
  using Char = typename decltype(rest)::value_type;
  std::vector<decltype(rest)> pieces;
  for (size_t end; (end = rest.find(static_cast<Char>(separator))) != rest.npos; rest.remove_prefix(end + 1))
    pieces.push_back(rest.substr(0, end));
  pieces.push_back(rest);
  return pieces;
}

/// Views of the words between runs of white space.
auto SplitOnAsciiSpace(const AnyText auto& text) {
  auto rest = TrimAsciiSpace(text);
  std::vector<decltype(rest)> words;
  while (!rest.empty()) {
    const auto length = static_cast<size_t>(std::ranges::find_if(rest, IsAsciiSpace) - rest.begin());
    words.push_back(rest.substr(0, length));
    rest = TrimAsciiSpace(rest.substr(length));
  }
  return words;
}

}  // namespace torvi
