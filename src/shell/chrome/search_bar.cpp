#include "shell/chrome/search_bar.h"

#include <algorithm>

#include "platform/windows/theme.h"
#include "shell/framework/localized_string.h"

namespace torvi {
namespace {

namespace theme = platform::theme;

constexpr uint32_t kTextSearchHint = 0xC3C3CAC2;
constexpr WideView kDefaultEngineKey = u"g ";

}  // namespace

SearchBar::SearchBar(std::function<void(WideView)> open)
    : open_(std::move(open)),
      field_(MakeCell<AddrInputHost>(kFillWidth, GetLocalizedString(kTextSearchHint))),
      button_(AddButton(u"Search", "Search", [this] { Submit(); })) {
  SetOuterMargin({.left = theme::Gap()});
  button_.SetEnabled(false);
  field_.SetLeadingIcon(LoadSkinBitmap("Search Field", {theme::Units(16), theme::Units(16)}));
  field_.on_change = [this] { button_.SetEnabled(!field_.Text().empty()); };
  field_.on_return = [this] { Submit(); };
}

/// Only blanks are taken off: a field of nothing but blanks still asks the engine, which decides what "g " means.
void SearchBar::Submit() {
  WideView words = field_.Text();
  if (words.empty()) return;
  words.remove_prefix(std::min(words.find_first_not_of(u' '), words.size()));
  words.remove_suffix(words.size() - (words.find_last_not_of(u' ') + 1));
  open_(WideString(kDefaultEngineKey).append(words));
}

}  // namespace torvi
