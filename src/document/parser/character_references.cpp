#include "document/parser/character_references.h"

#include <algorithm>

#include "foundation/strings/ascii.h"

namespace torvi {
namespace {

struct Entity {
  WideView name;
  char16_t character;
};

constexpr Entity kEntities[] = {
#include "document/parser/character_entities.inc"
};
constexpr size_t kLongestEntityName = 8;
constexpr size_t kShortestEntityName = 2;
constexpr char16_t kLastLatin1 = 0xFF;

/// Pages that refer to the C1 controls mean what Windows-1252 has in their place.
constexpr WideView kWindowsC1 = u"€\x81‚ƒ„…†‡ˆ‰Š‹Œ\x8DŽ\x8F\x90‘’“”•–—˜™š›œ\x9DžŸ";
constexpr char32_t kFirstC1 = 0x80;
static_assert(kWindowsC1.size() == 32);

/// A reference that was read from the text after an "&", without its ";". A length of 0 is none.
struct Reference {
  char32_t character = 0;
  size_t length = 0;
};

Reference ReadNumeric(WideView text) {
  const bool hex = StartsWithIgnoreCase(text, "#x");
  const int radix = hex ? 16 : 10;
  const size_t first = hex ? 2 : 1;
  size_t end = first;
  char32_t value = 0;
  for (; end < text.size(); ++end) {
    const int digit = HexDigitValue(text[end]);
    if (digit < 0 || digit >= radix) break;
    value = std::min<char32_t>(value * radix + digit, kMaxCodePoint + 1);
  }
  if (end == first) return {};
  if (value == 0 || value > kMaxCodePoint || IsSurrogate(value)) return {kReplacementCharacter, end};
  return {value - kFirstC1 < kWindowsC1.size() ? kWindowsC1[value - kFirstC1] : value, end};
}

char16_t FindEntity(WideView name) {
  const Entity* found = std::ranges::lower_bound(kEntities, name, {}, &Entity::name);
  return found != std::end(kEntities) && found->name == name ? found->character : 0;
}

Reference ReadNamed(WideView text, ReferenceContext context) {
  size_t length = 0;
  while (length < std::min(text.size(), kLongestEntityName + 1) && IsAsciiAlphanumeric(text[length])) ++length;
  const WideView rest = text.substr(length);
  if (rest.starts_with(u';'))
    if (const char16_t character = FindEntity(text.substr(0, length))) return {character, length};
  if (context == ReferenceContext::Attribute && rest.starts_with(u'=')) return {};

  // Without the ";" only the Latin-1 names count, and in text they may run into what follows.
  const size_t shortest =
      context == ReferenceContext::Text ? kShortestEntityName : std::max(length, kShortestEntityName);
  for (; length >= shortest; --length)
    if (const char16_t character = FindEntity(text.substr(0, length)); character != 0 && character <= kLastLatin1)
      return {character, length};
  return {};
}

}  // namespace

WideString DecodeCharacterReferences(WideView text, ReferenceContext context) {
  WideString decoded;
  decoded.reserve(text.size());
  for (size_t ampersand; (ampersand = text.find(u'&')) != text.npos;) {
    decoded += text.substr(0, ampersand);
    text.remove_prefix(ampersand + 1);
    const Reference reference = text.starts_with(u'#') ? ReadNumeric(text) : ReadNamed(text, context);
    if (reference.length == 0) {
      decoded += u'&';
      continue;
    }
    AppendCodePoint(decoded, reference.character);
    text.remove_prefix(reference.length);
    if (text.starts_with(u';')) text.remove_prefix(1);
  }
  decoded += text;
  return decoded;
}

}  // namespace torvi
