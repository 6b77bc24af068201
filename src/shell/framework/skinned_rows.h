#pragma once

#include "platform/controls/list_view.h"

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

}  // namespace torvi
