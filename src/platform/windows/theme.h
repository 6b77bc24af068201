#pragma once

#include <string>

#include "platform/gdi/color.h"
#include "platform/gdi/picture.h"
#include "platform/gdi/text_layout.h"

/// The device's look. Every measure derives from one unit, a 240th of the screen's shorter side.
namespace torvi::platform::theme {

inline constexpr Color kSurface = Color::Rgb(0xFFFFFF);
inline constexpr Color kSubtleSurface = Color::Rgb(0xEFF3F7);
inline constexpr Color kPressed = Color::Rgb(0xD6DFE7);
inline constexpr Color kSelection = Color::Rgb(0xDCE9FF);
inline constexpr Color kDivider = Color::Rgb(0xE1E5EA);
inline constexpr Color kBorder = Color::Rgb(0xB8C0CC);
inline constexpr Color kText = Color::Rgb(0x151A21);
inline constexpr Color kMutedText = Color::Rgb(0x5F6B7A);
inline constexpr Color kDisabledText = Color::Rgb(0xA0A9B5);
inline constexpr Color kAccent = Color::Rgb(0x1F6FEB);
inline constexpr Color kAccentPressed = Color::Rgb(0x1757BA);
inline constexpr Color kCritical = Color::Rgb(0xCF222E);
inline constexpr Color kChrome = Color::Rgb(0x1B2430);
inline constexpr Color kChromeRaised = Color::Rgb(0x364254);
inline constexpr Color kChromeText = Color::Rgb(0xFFFFFF);
/// Dims what lies behind a dialog.
inline constexpr Color kScrim = Color::Rgba(0x0B101880);

/// How much of a control shows while it is disabled: little ink on a soft key, more on a row and a box to tick.
inline constexpr uint8_t kOpaque = 255;
inline constexpr uint8_t kDisabledSoftKeyOpacity = 90;
inline constexpr uint8_t kDisabledRowOpacity = 100;
inline constexpr uint8_t kDisabledBoxOpacity = 110;

/// So many units in pixels; at least one when positive.
int Units(float units);

inline int Margin() { return Units(8); }
inline int Gap() { return Units(6); }
inline int CornerRadius() { return Units(5); }
inline int IconSize() { return Units(18); }
inline int ControlHeight() { return Units(28); }
inline int RowHeight() { return Units(30); }
inline int TitleBarHeight() { return Units(20); }
inline int SoftKeyBarHeight() { return Units(33); }
/// How far the pen may stray and still tap.
inline int TapSlop() { return Units(6); }

inline UiFont SmallFont() { return {Units(10)}; }
/// The size of the body font in units, which a picture drawn for another scale can be measured against.
inline constexpr int kBodyFontUnits = 12;
inline UiFont BodyFont() { return {Units(kBodyFontUnits)}; }
inline UiFont BoldFont() { return {Units(12), true}; }
inline UiFont HeadingFont() { return {Units(14), true}; }

/// The words that controls show of their own accord. A program may put in its own language.
struct Words {
  std::u16string ok = u"OK";
  std::u16string cancel = u"Cancel";
  std::u16string yes = u"Yes";
  std::u16string no = u"No";
  std::u16string select_all = u"Select all";
  std::u16string copy = u"Copy";
  std::u16string paste = u"Paste";
};
Words& GetWords();

/// The pictures beside the entries of the menus that controls open of their own accord; none until a program gives
/// them, so that its own menus and these look alike.
struct MenuIcons {
  Picture select_all;
  Picture copy;
  Picture paste;
};
MenuIcons& GetMenuIcons();

}  // namespace torvi::platform::theme
