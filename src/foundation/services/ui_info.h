#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/services/generic_family.h"
#include "foundation/singleton.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

enum class FontPref;

/// Turns 0x00RRGGBB into 0x00BBGGRR, and back.
constexpr uint32_t SwapRedAndBlue(uint32_t color) {
  return (color & 0xFF) << 16 | (color & 0xFF00) | (color >> 16 & 0xFF);
}

/// "#rrggbb" for a colour stored as 0x00BBGGRR; the bits above are ignored.
WideString ColorToHexText(uint32_t color);

/// The colours that the embedder may change, as 0x00RRGGBB.
struct UiColorRecord {
  uint32_t highlight = 0xFF6464;
  uint32_t active_border = 0xFFFFFF;
  uint32_t highlight_text = 0xFFFFFF;
  uint32_t scrollbar = 0xC0C0C0;
  uint32_t button_face = 0xC8CDD0;
  uint32_t button_text = 0x000000;
  uint32_t background = 0xFFFFFF;
  uint32_t selected_background = 0x3366FF;
  uint32_t text = 0x000000;
  uint32_t selected_text = 0xFFFF66;
  uint32_t disabled_background = 0xC0C0C0;
  uint32_t unfocused_background = 0x808080;
  uint32_t disabled_text = 0x808080;
  uint32_t unfocused_text = 0x000000;
};

/// The system's colour ids. Those of the colour preferences that are not named here are black.
enum class SystemColor {
  Button,
  ButtonLight,
  ButtonDark,
  ButtonVeryDark,
  ButtonText,
  Background,
  SelectedBackground,
  SelectedBackgroundUnfocused,
  HighlightedBackground,
  HighlightedBackgroundUnfocused,
  DisabledBackground,
  Text,
  InputText,
  SelectedText,
  SelectedTextUnfocused,
  HighlightedText,
  HighlightedTextUnfocused,
  DisabledText,
  Scrollbar,
  DocumentBackground = 26,
  Link = 28,
  VisitedLink = 29,
  Workspace = 31,
  UiBackground,
  UiDisabled,
  UiHighlight,
  Skin = 38,
};

/// The highlight colours that the user's preferences put in place of the device's, as 0x00RRGGBB; 0 keeps the
/// device's. The display preferences implement it and hand it to UiInfo while they live.
class UiColorPreferences {
 public:
  virtual uint32_t TextHighlightBackground() const = 0;
  virtual uint32_t TextHighlightForeground() const = 0;

 protected:
  ~UiColorPreferences() = default;
};

/// The device's look: its colours and the sizes of its fonts.
class UiInfo : public Singleton<UiInfo> {
 public:
  /// The number of fonts that GetSystemFont knows, the last of them FontPref::FormButton.
  static constexpr size_t kSystemFontCount = 11;

  struct SystemFont {
    int size = 12;   // pixels
    int weight = 4;  // 1 to 9
    GenericFamily face = GenericFamily::Serif;
  };

  /// Both give 0x00BBGGRR.
  uint32_t GetSystemColor(SystemColor id) const;
  /// For the number of a CSS system-colour keyword.
  uint32_t GetUiColor(int keyword) const;
  static SystemFont GetSystemFont(FontPref font);
  /// Null takes the preferences back.
  static void SetColorPreferences(const UiColorPreferences* preferences);

  UiColorRecord& Colors() { return colors_; }
  int GetScrollbarSize() const { return scrollbar_size_; }
  void SetScrollbarSize(int size) { scrollbar_size_ = size; }

 private:
  uint32_t ShadeButtonFace(int eighths) const;
  uint32_t SystemRgb(SystemColor id) const;
  uint32_t KeywordRgb(int keyword) const;

  UiColorRecord colors_;
  int scrollbar_size_ = 13;
};

}  // namespace torvi
