/*
 * Looks up a page's stored icon at the asked size and falls back on a skin bitmap of that size.
 */
#include "shell/chrome/address_bar_icon.h"

#include "shell/files/page_icons.h"
#include "shell/framework/skin_image_set.h"

namespace torvi {

platform::Picture LoadAddressIcon(WideView address, int side) {
  const platform::Picture icon = LoadPageIcon(address, {side, side});
  return icon ? icon : LoadSkinBitmap("Doc Status Finished Enable", {side, side});
}

}  // namespace torvi
