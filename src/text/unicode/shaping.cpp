#include "text/unicode/shaping.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace torvi {
namespace {

constexpr char16_t kNonJoiner = 0x200C;
constexpr char16_t kJoiner = 0x200D;
constexpr char16_t kDevanagariSignI = 0x093F;
constexpr char16_t kFirstArabicLetter = 0x0620;

struct ArabicLetter {
  JoiningType joining;
  char16_t forms[4];
};

#include "text/shaping_tables.inc"

const ArabicLetter* FindArabicLetter(char16_t character) {
  const size_t index = static_cast<size_t>(character) - kFirstArabicLetter;
  return index < std::size(kArabicLetters) ? &kArabicLetters[index] : nullptr;
}

bool JoinsBackward(JoiningType type) {
  return type == JoiningType::Dual || type == JoiningType::Right || type == JoiningType::Causing;
}

bool JoinsForward(JoiningType type) {
  return type == JoiningType::Dual || type == JoiningType::Left || type == JoiningType::Causing;
}

JoiningType NextJoiningType(WideView text) {
  for (const char16_t character : text) {
    if (const JoiningType type = ArabicJoiningType(character); type != JoiningType::Transparent) return type;
  }
  return JoiningType::None;
}

/// The isolated ligature of a lam and an alef at the start of `text`, or 0. The final form is the next character.
char16_t LamAlefLigature(WideView text) {
  constexpr WideView kAlefs = u"\u0622\u0623\u0625\u0627";
  if (text.size() < 2 || text[0] != u'\u0644') return 0;
  const size_t alef = kAlefs.find(text[1]);
  return alef == kAlefs.npos ? 0 : static_cast<char16_t>(0xFEF5 + 2 * alef);
}

/// The Malayalam chillu letter for a consonant, a virama and a joiner at the start of `text`, or 0.
char16_t ChilluLetter(WideView text) {
  constexpr WideView kConsonants = u"\u0D23\u0D28\u0D30\u0D32\u0D33";
  const size_t consonant = kConsonants.find(text[0]);
  if (consonant == kConsonants.npos || !text.substr(1).starts_with(u"\u0D4D\u200D")) return 0;
  return static_cast<char16_t>(0x0D7A + consonant);
}

}  // namespace

JoiningType ArabicJoiningType(char16_t character) {
  if (const ArabicLetter* letter = FindArabicLetter(character)) return letter->joining;
  return character == kJoiner ? JoiningType::Dual : JoiningType::None;
}

char16_t ArabicPresentationForm(char16_t character, ArabicForm form) {
  if (character == kJoiner || character == kNonJoiner) return 0;
  const ArabicLetter* letter = FindArabicLetter(character);
  // The vowel marks have spacing forms too, which are not for running text.
  return letter && letter->joining != JoiningType::Transparent ? letter->forms[static_cast<size_t>(form)] : character;
}

char16_t TextShaper::ShapeArabicCharacter(char16_t character, JoiningType next) {
  const JoiningType type = ArabicJoiningType(character);
  if (type == JoiningType::Transparent) return character;
  const bool joined = joins_forward_ && JoinsBackward(type);
  joins_forward_ = JoinsForward(type) && JoinsBackward(next);
  if (joins_forward_) return ArabicPresentationForm(character, joined ? ArabicForm::Medial : ArabicForm::Initial);
  return ArabicPresentationForm(character, joined ? ArabicForm::Final : ArabicForm::Isolated);
}

size_t TextShaper::SkipJoiners(WideView text, size_t position) {
  for (; position < text.size() && (text[position] == kJoiner || text[position] == kNonJoiner); ++position)
    joins_forward_ = text[position] == kJoiner;
  return position;
}

ShapedCluster TextShaper::ShapeNextCluster(WideView text) {
  const size_t start = SkipJoiners(text, 0);
  if (start == text.size()) return {text[0], 1};
  const WideView rest = text.substr(start);

  if (const char16_t ligature = LamAlefLigature(rest)) {
    const bool joined = std::exchange(joins_forward_, false);
    return {static_cast<char16_t>(ligature + joined), start + 2};
  }
  if (const char16_t chillu = ChilluLetter(rest)) {
    joins_forward_ = false;
    return {chillu, start + 3};
  }
  const bool looks_ahead = JoinsForward(ArabicJoiningType(rest[0]));
  const char16_t shaped =
      ShapeArabicCharacter(rest[0], looks_ahead ? NextJoiningType(rest.substr(1)) : JoiningType::None);
  return {shaped, SkipJoiners(text, start + 1)};
}

bool NeedsComplexShaping(WideView text) {
  return std::ranges::any_of(text, [](char16_t c) {
    if (c < kFirstArabicLetter) return false;
    return c <= 0x074F || c == kDevanagariSignI || (c >= 0x0D23 && c <= 0x0D33) || c == kNonJoiner || c == kJoiner;
  });
}

WideString ShapeComplexText(WideView text) {
  WideString shaped;
  shaped.reserve(text.size());
  TextShaper shaper;
  while (!text.empty()) {
    if (text.size() >= 2 && text[1] == kDevanagariSignI && text[0] >= 0x0900 && text[0] <= 0x097F) {
      shaped += {kDevanagariSignI, text[0]};
      text.remove_prefix(2);
      continue;
    }
    const ShapedCluster cluster = shaper.ShapeNextCluster(text);
    shaped += cluster.character;
    text.remove_prefix(cluster.consumed);
  }
  return shaped;
}

}  // namespace torvi
