#pragma once

#include "platform/controls/list_view.h"
#include "platform/controls/menu.h"

namespace torvi {

/// The history tree makes its selected row bold and shades only its text; the bookmark list shades the whole row.
enum class RowForm { Tree, List };

/// The rows' colours from the skin's "WMText", "WMText.hover" and "Highlight Gradient". What the skin lacks keeps the
/// theme's colour.
platform::RowSkin ReadRowSkin(RowForm form);

/// The list reads the skin again at each paint, so a change of skin shows at once.
inline void SkinRows(platform::ListView& list, RowForm form) {
  list.row_skin = [form] { return ReadRowSkin(form); };
}

/// A pop-up menu drawn in the skin's colours, as a list is; the selected entry takes the whole row's gradient.
inline platform::Menu SkinnedMenu(std::vector<platform::MenuEntry> entries = {}) {
  platform::Menu menu(std::move(entries));
  menu.row_skin = [] { return ReadRowSkin(RowForm::List); };
  return menu;
}

}  // namespace torvi
