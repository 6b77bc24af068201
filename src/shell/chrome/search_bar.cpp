#include "shell/chrome/search_bar.h"

#include "foundation/strings/ascii.h"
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

void SearchBar::Submit() {
  const WideView words = TrimAsciiSpace(WideView(field_.Text()));
  if (!words.empty()) open_(WideString(kDefaultEngineKey).append(words));
}

}  // namespace torvi
