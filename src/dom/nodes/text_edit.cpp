/*
 * Turns the doubles of a script into unit positions inside a text, and splices by them.
 */
#include "dom/nodes/text_edit.h"

#include <cmath>

namespace torvi {

std::optional<size_t> CheckTextOffset(double offset, size_t length) {
  // Written as a negation so that NaN is refused too.
  if (!(offset >= 0) || offset > static_cast<double>(length)) return std::nullopt;
  return static_cast<size_t>(std::trunc(offset));
}

std::optional<TextSpan> CheckTextSpan(double offset, double count, size_t length) {
  const std::optional<size_t> start = CheckTextOffset(offset, length);
  if (!start || !(count >= 0)) return std::nullopt;
  const size_t rest = length - *start;
  const double whole_count = std::trunc(count);
  // Comparing as doubles keeps a huge count out of the cast: length 5, offset 2 and count 1e20
  // give 3.
  return TextSpan{*start, whole_count >= static_cast<double>(rest) ? rest : static_cast<size_t>(whole_count)};
}

WideString SpliceText(WideView text, TextSpan span, WideView inserted) {
  WideString result;
  result.reserve(text.size() - span.count + inserted.size());
  result.append(text.substr(0, span.offset));
  result.append(inserted);
  result.append(text.substr(span.offset + span.count));
  return result;
}

}  // namespace torvi
