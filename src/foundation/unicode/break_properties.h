#pragma once

#include <cstdint>

namespace torvi {

// The classes are those of Unicode 5.0.

enum class HangulType : uint8_t { Leading, Vowel, Trailing, LV, LVT, None };
HangulType HangulSyllableType(char32_t c);

/// UAX #29.
enum class WordBreakClass : uint8_t { Other, Format, Katakana, ALetter, MidLetter, MidNum, Numeric, ExtendNumLet };
WordBreakClass UnicodeWordBreak(char32_t c);

/// UAX #29.
enum class SentenceBreakClass : uint8_t { Other, Sep, Format, Sp, Lower, Upper, OLetter, Numeric, ATerm, STerm, Close };
SentenceBreakClass UnicodeSentenceBreak(char32_t c);

/// UAX #14.
enum class LineBreakClass : uint8_t {
  XX,
  BK,
  CR,
  LF,
  CM,
  NL,
  SG,
  WJ,
  ZW,
  GL,
  SP,
  B2,
  BA,
  BB,
  HY,
  CB,
  CL,
  EX,
  IN,
  NS,
  OP,
  QU,
  IS,
  NU,
  PO,
  PR,
  SY,
  AI,
  AL,
  H2,
  H3,
  ID,
  JL,
  JV,
  JT,
  SA,
};
/// A high surrogate gives the usual class of its plane, and a low one clings to it as a combining mark.
LineBreakClass UnicodeLineBreak(char32_t c);

}  // namespace torvi
