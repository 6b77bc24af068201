#include "foundation/strings/string_utilities.h"

#include <algorithm>

#include "foundation/strings/ascii.h"
#include "foundation/unicode/character_class.h"

namespace torvi {
namespace {

// Names compared this way are mostly ASCII, whose lower case needs no table.
constexpr auto kFold = [](auto c) {
  const auto unit = static_cast<char16_t>(CodeUnit(c));
  if (unit < 0x80) return static_cast<char16_t>(unit >= u'A' && unit <= u'Z' ? unit + (u'a' - u'A') : unit);
  return UnicodeToLower(unit);
};

template <class View>
int CompareFolded(View a, View b) {
  const auto [in_a, in_b] = std::ranges::mismatch(a, b, {}, kFold, kFold);
  if (in_a == a.end() || in_b == b.end()) return (in_a != a.end()) - (in_b != b.end());
  return kFold(*in_a) - kFold(*in_b);
}

template <class View>
size_t FindFolded(View text, View part, size_t from) {
  if (from > text.size()) return text.npos;
  const auto found = std::ranges::search(text.substr(from), part, {}, kFold, kFold);
  return found.size() == part.size() ? found.begin() - text.begin() : text.npos;
}

template <class View>
View Strip(View text, bool leading, bool trailing) {
  while (leading && !text.empty() && UniIsSpace(CodeUnit(text.front()))) text.remove_prefix(1);
  while (trailing && !text.empty() && UniIsSpace(CodeUnit(text.back()))) text.remove_suffix(1);
  return text;
}

template <class View>
std::optional<View> Extension(View name) {
  const size_t dot = name.rfind('.');
  if (dot == name.npos || dot == 0 || name[dot - 1] == '.') return std::nullopt;
  return name.substr(dot + 1);
}

template <class View, class Map>
uint32_t Djb2(View text, Map map) {
  uint32_t hash = 5381;
  for (const auto c : text) hash = hash * 33 + map(c);
  return hash;
}

WideString Mapped(WideView text, char16_t (*map)(char16_t)) {
  WideString result(text);
  std::ranges::transform(result, result.begin(), map);
  return result;
}

WideView Trim(WideView text, WideView set) {
  text.remove_prefix(std::min(text.find_first_not_of(set), text.size()));
  return text.substr(0, text.find_last_not_of(set) + 1);
}

}  // namespace

int UniStrICmp(WideView a, WideView b) { return CompareFolded(a, b); }
int StrICmp(std::string_view a, std::string_view b) { return CompareFolded(a, b); }

size_t UniStrIStr(WideView text, WideView part, size_t from) { return FindFolded(text, part, from); }
size_t StrIStr(std::string_view text, std::string_view part, size_t from) { return FindFolded(text, part, from); }

WideString UniStrLower(WideView text) { return Mapped(text, UnicodeToLower); }
WideString UniStrUpper(WideView text) { return Mapped(text, UnicodeToUpper); }

WideView StripSpace(WideView text, TextEnds ends) {
  return Strip(text, ends != TextEnds::Trailing, ends != TextEnds::Leading);
}
std::string_view StripSpace(std::string_view text, TextEnds ends) {
  return Strip(text, ends != TextEnds::Trailing, ends != TextEnds::Leading);
}

bool UniStrIsBlank(WideView text) {
  return std::ranges::all_of(text, [](char16_t c) { return UniIsSpace(c) && c != u'\u00A0' && c != u'\u3000'; });
}

void UniStrStripChars(WideString& text, WideView set) {
  std::erase_if(text, [set](char16_t c) { return set.find(c) != set.npos; });
}

void StrStripChars(NarrowString& text, std::string_view set) {
  std::erase_if(text, [set](char c) { return set.find(c) != set.npos; });
}

WideString LineBreaksToSpaces(WideView text) {
  WideString line(text);
  std::ranges::replace_if(
      line, [](char16_t c) { return c == u'\r' || c == u'\n'; }, u' ');
  return line;
}

std::vector<WideView> UniStrSplit(WideView text, WideView separators, WideView trim_set, size_t maximum,
                                  bool cut_last) {
  std::vector<WideView> tokens;
  while (!text.empty() && tokens.size() < maximum) {
    if (tokens.size() + 1 == maximum) {
      // The last token keeps the rest, or with `cut_last` what comes before the separators written together.
      tokens.push_back(Trim(cut_last ? text.substr(0, text.find(separators)) : text, trim_set));
      break;
    }
    const WideView token = text.substr(0, text.find_first_of(separators));
    tokens.push_back(Trim(token, trim_set));
    text.remove_prefix(std::min(token.size() + 1, text.size()));
  }
  if (tokens.size() == 1 && tokens.front().empty()) tokens.clear();
  return tokens;
}

std::vector<WideView> UniStrTok(WideView text, WideView delimiters) {
  std::vector<WideView> tokens = UniStrSplit(text, delimiters);
  std::erase(tokens, WideView());
  return tokens;
}

std::optional<WideView> UniFileExtension(WideView name) { return Extension(name); }
std::optional<std::string_view> FileExtension(std::string_view name) { return Extension(name); }

// The earliest place for each literal leaves the most room for the rest, so nothing is ever tried twice.
bool UniStrWildcardMatch(WideView text, WideView pattern, bool to_end) {
  const WideView head = pattern.substr(0, pattern.find('*'));
  if (!UniStrStartsWithNoCase(text, head)) return false;
  text.remove_prefix(head.size());
  pattern.remove_prefix(head.size());
  while (!pattern.empty()) {
    pattern.remove_prefix(std::min(pattern.find_first_not_of('*'), pattern.size()));
    const WideView literal = pattern.substr(0, pattern.find('*'));
    pattern.remove_prefix(literal.size());
    if (text.size() <= literal.size()) return false;
    const size_t found = UniStrIStr(text, literal, pattern.empty() && to_end ? text.size() - literal.size() : 1);
    if (found == text.npos) return false;
    text.remove_prefix(found + literal.size());
  }
  return !to_end || text.empty();
}

uint32_t UniStrHash(WideView text, bool case_sensitive) {
  return Djb2(text, [=](char16_t c) { return case_sensitive ? c : UnicodeToUpper(c); });
}

uint32_t HashString(std::string_view text, bool case_sensitive) {
  return Djb2(text, [=](char c) { return static_cast<signed char>(case_sensitive ? c : ToUpperAscii(c)); });
}

size_t NoCaseHash::operator()(WideView key) const { return Djb2(key, kFold); }
size_t NoCaseHash::operator()(std::string_view key) const { return Djb2(key, kFold); }

}  // namespace torvi
