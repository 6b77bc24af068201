/*
 * Keeps a character class as sorted, separate ranges, with a table for its ASCII part. Finish sets
 * up both, and must run again after AddFoldedForms, which appends out of order.
 */
#include <algorithm>

#include "foundation/strings/ascii.h"
#include "foundation/unicode/character_class.h"
#include "script/regexp/es_regexp_program.h"

namespace torvi {

char16_t EsRegExpFoldBeyondAscii(char16_t c) {
  const char16_t upper = UnicodeToUpper(c);
  // U+017F has the capital "S", so it stays as it is rather than fold into ASCII.
  return EsIsAscii(upper) ? c : upper;
}

void EsRegExpClass::AddFoldedForms() {
  Finish();
  // Loops over a copy, since Add changes ranges_.
  for (const Range range : std::vector(ranges_)) {
    for (char32_t c = range.low; c <= range.high; ++c) {
      const char16_t folded = EsRegExpFold(static_cast<char16_t>(c));
      if (folded < range.low || folded > range.high) Add(folded, folded);
    }
  }
}

void EsRegExpClass::Finish(bool complement) {
  std::ranges::sort(ranges_, {}, &Range::low);
  std::vector<Range> result;
  char32_t next = 0;  // The first unit above the ranges seen so far.
  for (const Range range : ranges_) {
    if (complement && range.low > next)
      result.push_back({static_cast<char16_t>(next), static_cast<char16_t>(range.low - 1)});
    else if (!complement && (result.empty() || range.low > next))
      result.push_back(range);
    else if (!complement)
      result.back().high = std::max(result.back().high, range.high);
    // Wider than a unit, so a range ending at 0xFFFF gives 0x10000 and no tail is added. The
    // complement of "0" to "9" is 0 to 0x2F, then 0x3A to 0xFFFF.
    next = std::max<char32_t>(next, range.high + 1);
  }
  constexpr char16_t kLastUnit = std::numeric_limits<char16_t>::max();
  if (complement && next <= kLastUnit) result.push_back({static_cast<char16_t>(next), kLastUnit});
  ranges_ = std::move(result);

  ascii_.fill(false);
  for (const Range range : ranges_)
    for (size_t c = range.low; c <= range.high && c < ascii_.size(); ++c) ascii_[c] = true;
}

bool EsRegExpClass::InRanges(char16_t c) const {
  const auto found = std::ranges::lower_bound(ranges_, c, {}, &Range::high);
  return found != ranges_.end() && found->low <= c;
}

}  // namespace torvi
