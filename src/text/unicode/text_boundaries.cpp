/*
 * Decides from two neighbouring UTF-16 units whether a grapheme cluster or a line may end between
 * them. Nothing is remembered between calls, so the answer rests on the arguments alone. Cluster
 * boundaries come from a series of tests in which the first match wins; line breaks settle the
 * special cases first and then read a table of class pairs.
 */
#include "text/unicode/text_boundaries.h"

#include <string_view>

#include "foundation/strings/wide_string.h"
#include "foundation/unicode/break_properties.h"
#include "foundation/unicode/character_class.h"

namespace torvi {
namespace {

// Rows are the class before, columns the class after. "_" allows a break, "%" only after a space, "^" never.
constexpr size_t kColumnWidth = 3;
// clang-format off
constexpr std::string_view kPairTable[] = {
  // WJ ZW GL SP B2 BA BB HY CB CL EX IN NS OP QU IS NU PO PR SY AI AL H2 H3 ID JL JV JT SA
    "^  ^  ^  ^  ^  %  ^  %  ^  ^  ^  ^  %  ^  %  ^  ^  ^  ^  ^  %  ^  ^  ^  %  ^  ^  ^  %",  // WJ
    "_  ^  _  ^  _  _  _  _  _  _  _  _  _  _  _  _  _  _  _  _  %  _  _  _  _  _  _  _  %",  // ZW
    "^  ^  %  ^  %  %  %  %  %  ^  ^  %  %  %  %  ^  %  %  %  ^  %  %  %  %  %  %  %  %  %",  // GL
    "^  ^  _  ^  ^  %  ^  %  ^  ^  ^  ^  %  ^  %  ^  ^  ^  ^  ^  %  ^  ^  ^  %  ^  ^  ^  %",  // SP
    "^  ^  %  ^  ^  %  _  %  _  ^  ^  _  %  _  %  ^  _  _  _  ^  %  _  _  _  _  _  _  _  %",  // B2
    "^  ^  %  ^  _  %  _  %  _  ^  ^  _  %  _  %  ^  _  _  _  ^  %  _  _  _  _  _  _  _  %",  // BA
    "^  ^  %  ^  %  %  %  %  _  ^  ^  %  %  %  %  ^  %  %  %  ^  %  %  %  %  %  %  %  %  %",  // BB
    "^  ^  %  ^  _  %  _  %  _  ^  ^  _  %  _  %  ^  %  _  _  ^  %  _  _  _  _  _  _  _  %",  // HY
    "^  ^  %  ^  _  _  _  _  _  ^  ^  _  _  _  %  ^  _  _  _  ^  %  _  _  _  _  _  _  _  %",  // CB
    "^  ^  %  ^  _  %  _  %  _  ^  ^  _  ^  _  %  ^  %  %  %  ^  %  %  _  _  _  _  _  _  %",  // CL
    "^  ^  %  ^  _  %  _  %  _  ^  ^  _  %  _  %  ^  _  _  _  ^  %  _  _  _  _  _  _  _  %",  // EX
    "^  ^  %  ^  _  %  _  %  _  ^  ^  %  %  _  %  ^  _  _  _  ^  %  _  _  _  _  _  _  _  %",  // IN
    "^  ^  %  ^  _  %  _  %  _  ^  ^  _  %  _  %  ^  _  _  _  ^  %  _  _  _  _  _  _  _  %",  // NS
    "^  ^  ^  ^  ^  ^  ^  ^  ^  ^  ^  ^  ^  ^  ^  ^  ^  ^  ^  ^  %  ^  ^  ^  ^  ^  ^  ^  %",  // OP
    "^  ^  %  ^  %  %  %  %  %  ^  ^  %  %  ^  %  ^  %  %  %  ^  %  %  %  %  %  %  %  %  %",  // QU
    "^  ^  %  ^  _  %  _  %  _  ^  ^  _  %  _  %  ^  %  _  _  ^  %  %  _  _  _  _  _  _  %",  // IS
    "^  ^  %  ^  _  %  _  %  _  ^  ^  %  %  %  %  ^  %  %  %  ^  %  %  _  _  _  _  _  _  %",  // NU
    "^  ^  %  ^  _  %  _  %  _  ^  ^  _  %  %  %  ^  %  _  _  ^  %  %  _  _  _  _  _  _  %",  // PO
    "^  ^  %  ^  _  %  _  %  _  ^  ^  _  %  %  %  ^  %  _  _  ^  %  %  %  %  %  %  %  %  %",  // PR
    "^  ^  %  ^  _  %  _  %  _  ^  ^  _  %  _  %  ^  %  _  _  ^  %  _  _  _  _  _  _  _  %",  // SY
    "%  %  %  %  %  %  %  %  %  %  %  %  %  %  %  %  %  %  %  %  %  %  %  %  %  %  %  %  %",  // AI
    "^  ^  %  ^  _  %  _  %  _  ^  ^  %  %  _  %  ^  %  _  _  ^  %  %  _  _  _  _  _  _  %",  // AL
    "^  ^  %  ^  _  %  _  %  _  ^  ^  %  %  _  %  ^  %  %  _  ^  %  _  _  _  _  _  %  %  %",  // H2
    "^  ^  %  ^  _  %  _  %  _  ^  ^  %  %  _  %  ^  _  %  _  ^  %  _  _  _  _  _  _  %  %",  // H3
    "^  ^  %  ^  _  %  _  %  _  ^  ^  %  %  _  %  ^  _  %  _  ^  %  _  _  _  _  _  _  _  %",  // ID
    "^  ^  %  ^  _  %  _  %  _  ^  ^  %  %  _  %  ^  _  %  _  ^  %  _  %  %  _  %  %  _  %",  // JL
    "^  ^  %  ^  _  %  _  %  _  ^  ^  %  %  _  %  ^  _  %  _  ^  %  _  _  _  _  _  %  %  %",  // JV
    "^  ^  %  ^  _  %  _  %  _  ^  ^  %  %  _  %  ^  _  %  _  ^  %  _  _  _  _  _  _  %  %",  // JT
    "%  %  %  %  %  %  %  %  %  %  %  %  %  %  %  %  %  %  %  %  %  %  %  %  %  %  %  %  %",  // SA
};
// clang-format on

LineBreakClass LineBreakClassFold(LineBreakClass value) {
  using enum LineBreakClass;
  // XX and SG have no row in the table, so they must be folded before the lookup; like AI and SA,
  // they then break as letters do.
  if (value == XX || value == SG || value == AI || value == SA) return AL;
  return value == CB ? ID : value;
}

bool IsForcedBreak(LineBreakClass value) {
  using enum LineBreakClass;
  return value == BK || value == CR || value == LF || value == NL;
}

size_t PairTableIndex(LineBreakClass value) {
  // Holds only for classes declared from WJ on, in the order of the table's rows: WJ gives 0 and
  // ZW gives 1. A class declared before WJ would wrap to a huge index, so LineBreakBetween has to
  // deal with classes outside the table first.
  return static_cast<size_t>(value) - static_cast<size_t>(LineBreakClass::WJ);
}

bool IsGraphemeControl(char16_t character, CharClass value) {
  using enum CharClass;
  // The non-joiner and the joiner do not cut a cluster as other format characters do: a nonspacing
  // mark after U+200D stays with it, but after U+200B, if classed as Format, it would stand apart.
  if (value == Format) return character != u'\u200C' && character != u'\u200D';
  return value == Control || value == LineSeparator || value == ParagraphSeparator;
}

bool ContinuesHangulSyllable(HangulType previous, HangulType next) {
  using enum HangulType;
  if (previous == None || next == None) return false;
  // A leading consonant keeps any Hangul after it, and a trailing one attaches to any Hangul
  // before it. Otherwise a vowel needs a vowel or an LV syllable before it, so it starts a new
  // cluster after a trailing consonant.
  return previous == Leading || next == Trailing || (next == Vowel && (previous == Vowel || previous == LV));
}

}  // namespace

bool IsGraphemeBoundary(char16_t previous, char16_t character) {
  if (previous == u'\r' && character == u'\n') return false;
  // The line feed handled above is the one ASCII unit that continues a cluster, so plain text
  // needs no lookups. The 0 at the end of the text leaves here too.
  if (character < 0x80) return true;
  const CharClass value = UnicodeCharClass(character);
  // Must come before the test for marks: U+0301 after a line feed has no base to join, so it
  // starts a cluster of its own.
  if (IsGraphemeControl(previous, UnicodeCharClass(previous)) || IsGraphemeControl(character, value)) return true;
  if (ContinuesHangulSyllable(HangulSyllableType(previous), HangulSyllableType(character))) return false;
  if (IsHighSurrogate(previous) && IsLowSurrogate(character)) return false;
  return value != CharClass::NonspacingMark && value != CharClass::EnclosingMark;
}

LineBreakOpportunity LineBreakBetween(char16_t before, char16_t after, bool space_between) {
  using enum LineBreakClass;
  using enum LineBreakOpportunity;
  // In this order, an empty text, with 0 on both sides, gives No.
  if (before == 0) return No;
  if (after == 0) return Yes;

  const LineBreakClass first = LineBreakClassFold(UnicodeLineBreak(before));
  const LineBreakClass second = LineBreakClassFold(UnicodeLineBreak(after));
  if (first == CM || first == SP || second == CM || second == SP) return Undecided;
  // The break falls after a newline character, not before it: LF and LF part, a letter and LF do
  // not, and CR LF stays whole.
  if (IsForcedBreak(first)) return first == CR && second == LF && !space_between ? No : Yes;
  if (IsForcedBreak(second)) return No;

  // Each rule takes three characters, itself and two blanks. For two letters, column 21 of row AL
  // is character 63, a '%', so they part only at a space; in row OP it is '^', so a letter stays
  // with an opening bracket even across one.
  const char rule = kPairTable[PairTableIndex(first)][PairTableIndex(second) * kColumnWidth];
  return rule == '_' || (rule == '%' && space_between) ? Yes : No;
}

}  // namespace torvi
