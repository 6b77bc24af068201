/*
 * Looks up the device's colours and fonts for pages and the user interface. Colours are held and
 * chosen as 0x00RRGGBB, and the public getters swap red and blue once, on the way out. The two
 * lookups combine the embedder's colour record, shades worked out from its button face, and fixed
 * values; only the colours of focused selected or highlighted text also ask the user's
 * preferences. Those preferences are one pointer shared by the whole file.
 */
#include "foundation/services/ui_info.h"

#include <algorithm>
#include <iterator>

#include "foundation/strings/format.h"

namespace torvi {
namespace {

/// The numbers of the CSS system-colour keywords that are not white.
enum Keyword {
  // Explicit values start a new run after a gap in the numbers. A number in a gap, such as 4116,
  // gets the default white. A name put into the middle of a run would shift the ones after it.
  kActiveBorder = 4112,
  kActiveCaption,
  kAppWorkspace,
  kBackground,
  kButtonHighlight = 4117,
  kButtonShadow,
  kButtonText,
  kCaptionText,
  kGrayText,
  kHighlight = 4128,
  kHighlightText,
  kInactiveBorder,
  kInactiveCaption,
  kInactiveCaptionText,
  kInfoBackground,
  kInfoText,
  kMenu,
  kMenuText,
  kScrollbar,
  kThreeDDarkShadow = 4144,
  kThreeDFace,
  kThreeDHighlight,
  kThreeDLightShadow,
  kThreeDShadow,
  kWindowFrame = 4150,
  kWindowText,
};

// Borrowed, not owned: whoever sets it must reset it to null before the object is destroyed.
const UiColorPreferences* color_preferences = nullptr;

uint32_t PreferredOr(uint32_t (UiColorPreferences::*preferred)() const, uint32_t color) {
  // 0 stands both for no preferences at all and for a preference that is not set. Black is also 0,
  // so it leaves `color` in place.
  const uint32_t chosen = color_preferences ? (color_preferences->*preferred)() : 0;
  return chosen != 0 ? chosen : color;
}

}  // namespace

// Six digits with leading zeros keep the form fixed: 0x0000F0, a red in this order, gives
// "#f00000", and 0xFF0000 gives "#0000ff".
WideString ColorToHexText(uint32_t color) { return Format(u"#%06x", SwapRedAndBlue(color)); }

void UiInfo::SetColorPreferences(const UiColorPreferences* preferences) { color_preferences = preferences; }

uint32_t UiInfo::GetSystemColor(SystemColor id) const { return SwapRedAndBlue(SystemRgb(id)); }

uint32_t UiInfo::GetUiColor(int keyword) const { return SwapRedAndBlue(KeywordRgb(keyword)); }

// Lightens or darkens each channel of the button face by that many eighths of its own value. With
// the default face 0xC8CDD0 and 1, the channels 200, 205 and 208 gain 25, 25 and 26, which gives
// 0xE1E6EA.
uint32_t UiInfo::ShadeButtonFace(int eighths) const {
  uint32_t shade = 0;
  for (const int shift : {0, 8, 16}) {
    const int channel = colors_.button_face >> shift & 0xFF;
    // The clamp keeps a bright channel from spilling into the next one: 240 would become 270 and
    // stops at 255.
    shade |= std::clamp(channel + (eighths * channel >> 3), 0, 255) << shift;
  }
  return shade;
}

uint32_t UiInfo::SystemRgb(SystemColor id) const {
  switch (id) {
    using enum SystemColor;
    case Button: return colors_.button_face;
    case ButtonLight: return ShadeButtonFace(1);
    case ButtonDark: return ShadeButtonFace(-1);
    case ButtonVeryDark: return ShadeButtonFace(-2);
    case ButtonText: return colors_.button_text;
    case Background: return colors_.background;
    case SelectedBackground:
    case HighlightedBackground:
      return PreferredOr(&UiColorPreferences::TextHighlightBackground, colors_.selected_background);
    case SelectedBackgroundUnfocused:
    case HighlightedBackgroundUnfocused: return colors_.unfocused_background;
    case DisabledBackground: return colors_.disabled_background;
    case Text:
    case InputText: return colors_.text;
    case SelectedText:
    case HighlightedText: return PreferredOr(&UiColorPreferences::TextHighlightForeground, colors_.selected_text);
    case SelectedTextUnfocused:
    case HighlightedTextUnfocused: return colors_.unfocused_text;
    case DisabledText: return colors_.disabled_text;
    case Scrollbar: return colors_.scrollbar;
    case DocumentBackground: return 0xFFFFFF;
    case Link: return 0x0000F0;
    case VisitedLink: return 0x000070;
    case Workspace: return 0x808080;
    case UiBackground: return 0xC0C0C0;
    case UiDisabled: return 0xAAAAAA;
    case UiHighlight: return 0x000080;
    case Skin: return 0xA0A0A0;
  }
  // Reached by numbers that have no enumerator, such as 27.
  return 0x000000;
}

uint32_t UiInfo::KeywordRgb(int keyword) const {
  switch (keyword) {
    case kActiveBorder: return colors_.active_border;
    case kBackground: return colors_.background;
    case kButtonText:
    case kCaptionText: return colors_.button_text;
    case kHighlight: return colors_.highlight;
    case kHighlightText: return colors_.highlight_text;
    case kScrollbar: return colors_.scrollbar;
    case kButtonHighlight:
    case kThreeDHighlight: return ShadeButtonFace(1);
    case kThreeDFace: return colors_.button_face;
    case kButtonShadow:
    case kThreeDLightShadow: return ShadeButtonFace(-1);
    case kThreeDShadow: return ShadeButtonFace(-2);
    case kThreeDDarkShadow: return ShadeButtonFace(-3);
    case kActiveCaption:
    case kInfoText:
    case kMenuText:
    case kWindowFrame:
    case kWindowText: return 0x000000;
    case kAppWorkspace: return 0x777777;
    case kGrayText: return 0xAAAAAA;
    case kInactiveBorder: return 0xCCCCCC;
    case kInactiveCaption: return 0x444444;
    case kInactiveCaptionText:
    case kMenu: return 0x888888;
    case kInfoBackground: return 0xE1FFFF;
    default: return 0xFFFFFF;
  }
}

UiInfo::SystemFont UiInfo::GetSystemFont(FontPref font) {
  static constexpr SystemFont kFonts[] = {
      {16, 4},  // normal text
      {29, 7},
      {21, 7},
      {18, 7},
      {16, 7},
      {14, 7},
      {12, 7},  // headings
      {13, 4, GenericFamily::Monospace},
      {13, 4, GenericFamily::Monospace},  // preformatted text and text areas
      {13, 4, GenericFamily::SansSerif},
      {13, 4, GenericFamily::SansSerif},  // input fields and buttons
  };
  static_assert(std::size(kFonts) == kSystemFontCount);
  const auto index = static_cast<size_t>(font);
  // The cast to an unsigned type turns a negative value into a huge one, so this single test
  // covers both ends. Outside the table the defaults of `SystemFont` apply: 12 pixels, weight 4,
  // serif.
  return index < std::size(kFonts) ? kFonts[index] : SystemFont();
}

}  // namespace torvi
