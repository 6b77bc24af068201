/*
 * Works on text one UTF-16 unit at a time and keeps no state. FindTextCut uses both helpers: a
 * place that MayBreakBetween allows must also pass StepOutOfReference.
 */
#include "document/tree/markup_text.h"

#include <algorithm>

#include "document/html_element.h"
#include "foundation/strings/ascii.h"
#include "foundation/unicode/character_class.h"
#include "text/unicode/text_boundaries.h"

namespace torvi {
namespace {

constexpr char16_t kNoBreakSpace = 0xA0;
constexpr size_t kLongestReference = 10;

/// Moves a cut back to the start of the character reference that it may fall in.
size_t StepOutOfReference(WideView text, size_t cut) {
  // Only the ten units before the cut are searched. In "a&amp;b", cut 4 finds the '&' at 1 and
  // moves there; cut 6 finds the ';' and stays.
  const size_t first = cut - std::min(cut, kLongestReference);
  const size_t found = text.substr(first, cut - first).find_last_of(u" ;&");
  return found != text.npos && text[first + found] == u'&' ? first + found : cut;
}

bool MayBreakBetween(char16_t before, char16_t after) {
  if (IsAsciiSpace(before)) return !IsAsciiSpace(after);
  return !IsLowSurrogate(after) && LineBreakBetween(before, after, false) == LineBreakOpportunity::Yes;
}

}  // namespace

bool IsWhiteSpaceText(WideView text) {
  return std::ranges::all_of(text, [](char16_t c) { return c <= ' ' || (c >= 0x7F && c <= 0x9F); });
}

WideString CollapseWhitespace(WideView text) {
  WideString collapsed;
  bool space_pending = false;
  for (char16_t c : text) {
    if (c != kNoBreakSpace && UniIsSpace(c)) {
      // A leading run is dropped because nothing precedes it; a trailing one stays pending and is
      // never written.
      space_pending = !collapsed.empty();
      continue;
    }
    if (std::exchange(space_pending, false)) collapsed += u' ';
    collapsed += c == kNoBreakSpace ? u' ' : c;
  }
  return collapsed;
}

size_t FindTextCut(WideView text) {
  // The text must be longer than kMaxTextLength, since text[limit] is read below.
  const size_t limit = StepOutOfReference(text, HtmlElement::kMaxTextLength);
  // Looking back only half the way keeps the pieces long and the work linear.
  for (size_t cut = limit; cut > limit / 2; --cut)
    if (MayBreakBetween(text[cut - 1], text[cut]) && StepOutOfReference(text, cut) == cut) return cut;
  // No break in the upper half: the cut falls at the limit, or one unit earlier to keep a
  // surrogate pair whole.
  return IsLowSurrogate(text[limit]) ? limit - 1 : limit;
}

}  // namespace torvi
