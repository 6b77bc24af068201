#include "shell/chrome/address_completion.h"

#include <algorithm>
#include <iterator>

#include "embedding/api/stores.h"
#include "foundation/strings/ascii.h"
#include "platform/windows/theme.h"
#include "shell/chrome/address_bar_icon.h"
#include "shell/files/address_parts.h"

namespace torvi {
namespace {

std::vector<Completion> ReadBookmarks() {
  std::vector<Completion> bookmarks;
  for (const ZupoNodeId id : ZupoHotlistWalk(ZupoHotlist::Bookmarks)) {
    const auto node = ZupoHotlistGetNode(ZupoHotlist::Bookmarks, id);
    if (node && !node->is_folder) bookmarks.push_back({node->address, node->title});
  }
  return bookmarks;
}

/// Equal over the length of the shorter, ignoring case: an empty text matches whatever is typed.
bool EitherBeginsOther(WideView a, WideView b) { return StartsWithIgnoreCase(a, b) || StartsWithIgnoreCase(b, a); }

bool BookmarkMatches(const Completion& bookmark, WideView typed) {
  return EitherBeginsOther(bookmark.title, typed) || EitherBeginsOther(bookmark.address, typed);
}

}  // namespace

platform::ListItem Completion::ToListItem(size_t address_length) const {
  const WideString shown =
      ShortenAddress(address, address_length).value_or(WideString(WideView(address).substr(0, address_length + 1)));
  return {.text = title.empty() ? shown : title,
          .detail = title.empty() ? WideString() : shown,
          .icon = LoadAddressIcon(address, platform::theme::IconSize())};
}

namespace {

bool OccursAfterAStart(WideView address, WideView typed) {
  const size_t at = address.find(typed);
  if (at == WideView::npos) return false;
  const WideView before = address.substr(0, at);
  // Secure addresses are written with their own scheme, and keep matching as the others do.
  return std::ranges::any_of(
      std::initializer_list<WideView>{u"http://", u"http://www.", u"https://", u"https://www.", u"www."},
      [before](WideView prefix) { return prefix.starts_with(before); });
}

}  // namespace

bool AddressCompletionMatches(WideView address, WideView typed) {
  if (typed.empty()) return false;
  if (OccursAfterAStart(address, typed)) return true;
  // The history files a local file under the host "localhost", which users leave out: "file:///" begins it too.
  constexpr WideView kLocalHost = u"file://localhost/";
  if (!address.starts_with(kLocalHost)) return false;
  const WideString without_host = WideString(u"file:///") + WideString(address.substr(kLocalHost.size()));
  return OccursAfterAStart(without_host, typed);
}

std::vector<Completion> CompletionSources::Query(WideView typed) {
  if (typed.empty()) return {};
  std::vector<Completion> found;
  for (const ZupoHistoryEntry& entry : ZupoHistorySearch(typed)) found.push_back({entry.address, entry.title});
  if (!bookmarks_) bookmarks_ = ReadBookmarks();
  // A bookmarked page that the history offers too is listed again among the bookmarks.
  std::ranges::copy_if(*bookmarks_, std::back_inserter(found),
                       [typed](const Completion& bookmark) { return BookmarkMatches(bookmark, typed); });
  return found;
}

}  // namespace torvi
