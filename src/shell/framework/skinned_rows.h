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

/// A menu row is as high as its icon, or as the screen's icons for an entry without, but no higher than lets nine
/// rows fit on the screen, or eleven in a menu without icons; and never lower than its text needs.
int MenuRowHeight(const platform::MenuEntry& entry, bool has_icons);

/// A pop-up menu drawn in the skin's colours, as a list is; the selected entry takes the whole row's gradient. An
/// entry that cannot be chosen keeps its picture and is written in a dark grey, and is never lit.
inline platform::Menu SkinnedMenu(std::vector<platform::MenuEntry> entries = {}) {
  constexpr int kSeparatorHeight = 10;
  platform::Menu menu(std::move(entries));
  menu.row_skin = [] {
    platform::RowSkin skin = ReadRowSkin(RowForm::List);
    skin.disabled_text = platform::Color::Rgb(0x393831);
    return skin;
  };
  menu.row_height = MenuRowHeight;
  menu.separator_height = kSeparatorHeight;
  return menu;
}

}  // namespace torvi
