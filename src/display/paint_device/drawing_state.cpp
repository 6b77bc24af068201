/*
 * Looks the page colour up in the preferences on each call, as the background where none is set.
 */
#include "display/paint_device/drawing_state.h"

#include "prefs/collections/font_color_prefs.h"

namespace torvi {

CssColor PageColor() { return CssColor::FromRgb(FontColorPrefs::Get().GetColor(ColorPref::Background)); }

CssColor DrawingState::GetBackgroundColor() const { return background_color_ ? *background_color_ : PageColor(); }

}  // namespace torvi
