#include "text/unicode/shaping.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace torvi {
namespace {

constexpr char16_t kNonJoiner = 0x200C;
constexpr char16_t kJoiner = 0x200D;
constexpr char16_t kDevanagariSignI = 0x093F;
constexpr char16_t kFirstDevanagari = 0x0900;
constexpr char16_t kLastDevanagari = 0x097F;
constexpr char16_t kFirstArabicLetter = 0x0620;
/// The end of the Syriac block: from the first Arabic letter on, letters may join.
constexpr char16_t kLastJoiningLetter = 0x074F;
constexpr char16_t kLam = 0x0644;
/// The isolated forms of lam with each alef follow one another, each with its final form after it.
constexpr char16_t kFirstLamAlefLigature = 0xFEF5;
constexpr WideView kChilluConsonants = u"\u0D23\u0D28\u0D30\u0D32\u0D33";
constexpr WideView kViramaAndJoiner = u"\u0D4D\u200D";
/// The chillu letters stand in the order of their consonants.
constexpr char16_t kFirstChillu = 0x0D7A;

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
  if (text.size() < 2 || text[0] != kLam) return 0;
  const size_t alef = kAlefs.find(text[1]);
  return alef == kAlefs.npos ? 0 : static_cast<char16_t>(kFirstLamAlefLigature + 2 * alef);
}

/// The Malayalam chillu letter for a consonant, a virama and a joiner at the start of `text`, or 0.
char16_t ChilluLetter(WideView text) {
  const size_t consonant = kChilluConsonants.find(text[0]);
  if (consonant == kChilluConsonants.npos || !text.substr(1).starts_with(kViramaAndJoiner)) return 0;
  return static_cast<char16_t>(kFirstChillu + consonant);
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
    return c <= kLastJoiningLetter || c == kDevanagariSignI ||
           (c >= kChilluConsonants.front() && c <= kChilluConsonants.back()) || c == kNonJoiner || c == kJoiner;
  });
}

WideString ShapeComplexText(WideView text) {
  WideString shaped;
  shaped.reserve(text.size());
  TextShaper shaper;
  while (!text.empty()) {
    if (text.size() >= 2 && text[1] == kDevanagariSignI && text[0] >= kFirstDevanagari && text[0] <= kLastDevanagari) {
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
