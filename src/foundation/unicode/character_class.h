#pragma once

#include <cstdint>

namespace torvi {

// Properties of the characters of Unicode 5.0 in the Basic Multilingual Plane. Surrogates are not combined.

/// The general category.
enum class CharClass : uint8_t {
  Unassigned,
  Control,
  Format,
  PrivateUse,
  Surrogate,
  LowercaseLetter,
  ModifierLetter,
  OtherLetter,
  TitlecaseLetter,
  UppercaseLetter,
  SpacingMark,
  EnclosingMark,
  NonspacingMark,
  DecimalDigit,
  LetterNumber,
  OtherNumber,
  ClosePunctuation,
  OtherPunctuation,
  OpenPunctuation,
  ConnectorPunctuation,
  DashPunctuation,
  FinalQuote,
  InitialQuote,
  CurrencySymbol,
  ModifierSymbol,
  MathSymbol,
  OtherSymbol,
  LineSeparator,
  ParagraphSeparator,
  SpaceSeparator,
};

/// TAB, LF, VT, FF and CR count as space separators.
CharClass UnicodeCharClass(char32_t c);

inline bool IsInClasses(char32_t c, CharClass first, CharClass last) {
  const CharClass found = UnicodeCharClass(c);
  return found >= first && found <= last;
}
/// The engine's white space, which includes the no-break space.
inline bool UniIsSpace(char32_t c) {
  if (c < 0x80) return c == ' ' || (c >= '\t' && c <= '\r');
  return UnicodeCharClass(c) >= CharClass::LineSeparator;
}
inline bool UniIsUpper(char32_t c) { return UnicodeCharClass(c) == CharClass::UppercaseLetter; }
inline bool UniIsLower(char32_t c) { return UnicodeCharClass(c) == CharClass::LowercaseLetter; }
inline bool UniIsLetter(char32_t c) { return IsInClasses(c, CharClass::LowercaseLetter, CharClass::UppercaseLetter); }
inline bool UniIsMark(char32_t c) { return IsInClasses(c, CharClass::SpacingMark, CharClass::NonspacingMark); }
inline bool UniIsDigit(char32_t c) { return UnicodeCharClass(c) == CharClass::DecimalDigit; }
inline bool UniIsAlpha(char32_t c) { return UniIsLetter(c) || UnicodeCharClass(c) == CharClass::LetterNumber; }
inline bool UniIsAlnum(char32_t c) {
  return UniIsLetter(c) || IsInClasses(c, CharClass::DecimalDigit, CharClass::OtherNumber);
}
inline bool UniIsControl(char32_t c) { return c < ' ' || UnicodeCharClass(c) == CharClass::Control; }
inline bool UniIsPunct(char32_t c) { return IsInClasses(c, CharClass::ClosePunctuation, CharClass::OpenPunctuation); }
inline bool IsPrintableLatin1(char32_t c) { return c < 0x100 && !UniIsControl(c); }

/// The simple, one-to-one case mappings.
char16_t UnicodeToLower(char16_t c);
char16_t UnicodeToUpper(char16_t c);

}  // namespace torvi
