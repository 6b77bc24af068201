#include "embedding/services/search_history.h"

#include <algorithm>

#include "foundation/strings/ascii.h"

namespace torvi {
namespace {

constexpr WideView kHistory = u"searchhistory";
constexpr WideView kSearch = u"search";
constexpr WideView kKeywords = u"keywords";

}  // namespace

std::vector<WideString> MatchSearchHistory(ZupoXmlTree& history, WideView text) {
  std::vector<WideString> found;
  if (text.empty() || !history.EnterElement(kHistory)) return found;
  while (history.HasMoreElements()) {
    // Anything but a search ends the walk.
    if (!history.EnterElement(kSearch)) {
      history.LeaveElement();
      break;
    }
    if (!history.EnterElement(kKeywords)) {
      history.LeaveElement();
      break;
    }
    WideString keywords = history.GetText();
    if (!keywords.empty() && StartsWithIgnoreCase(keywords, text)) found.push_back(std::move(keywords));
    history.LeaveElement();
    history.LeaveElement();
  }
  return found;
}

Status AddToSearchHistory(ZupoXmlTree& history, WideView keywords, WideString& output) {
  history.LeaveElement();
  history.LeaveElement();
  history.Restart();
  const bool is_new = !history.EnterElement(kHistory);
  if (is_new) history.OpenElement(kHistory);
  // The cursor stands at the start of the history, where the newest search goes.
  history.OpenElement(kSearch);
  // XML has no way to write most control characters, and one of them in the tree would keep every later search from
  // being written.
  WideString writable(keywords);
  std::ranges::replace_if(
      writable, [](char16_t unit) { return unit < u' ' || unit >= 0xFFFE; }, u' ');
  history.AddElementWithText(kKeywords, writable);
  history.LeaveElement();
  if (is_new) history.LeaveElement();
  return history.Serialize(output, /*with_declaration=*/true, u"utf-8");
}

}  // namespace torvi
