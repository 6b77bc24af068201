/*
 * Declares the font and colour preferences and the collection that serves them. The enum values
 * double as indexes for host overrides and change broadcasts, so they are more than labels.
 * Callers use the typed getters and writers, while the text functions inherited from
 * PrefsCollection reach the same values by name. The private bases let the object hand itself to
 * the font manager and the display preferences without showing those roles to its users.
 */
#pragma once

#include <cstdint>
#include <map>

#include "foundation/singleton.h"
#include "prefs/collections/prefs_collection.h"
#include "prefs/prefs_listener.h"
#include "text/fonts/font_attributes.h"
#include "text/fonts/font_preferences.h"

namespace torvi {

// FormButton must stay last, because the system font count is checked against it. The order need
// not follow that of the table of names.
enum class FontPref { Normal, H1, H2, H3, H4, H5, H6, Pre, FormText, FormInput, FormButton };

/// The values are the system's colour ids.
enum class ColorPref {
  // SystemColorFor treats this value apart from the others.
  FormButton = 0,
  SelectedBackground = 6,
  SelectedBackgroundUnfocused = 7,
  HighlightedBackground = 8,
  HighlightedBackgroundUnfocused = 9,
  FormText = 11,
  FormInput = 12,
  SelectedText = 13,
  SelectedTextUnfocused = 14,
  HighlightedText = 15,
  HighlightedTextUnfocused = 16,
  Normal = 19,
  H1 = 20,
  H2 = 21,
  H3 = 22,
  H4 = 23,
  H5 = 24,
  H6 = 25,
  Background = 26,
  Pre = 27,
  Link = 28,
  VisitedLink = 29,
  Skin = 38,
};

constexpr PrefsCollectionId CollectionOf(FontPref) { return PrefsCollectionId::FontsAndColors; }
constexpr PrefsCollectionId CollectionOf(ColorPref) { return PrefsCollectionId::FontsAndColors; }

/// Default fonts and colours. Colours are 0x00BBGGRR.
/// Listeners hear of fonts through StringPrefChanged and of colours through IntegerPrefChanged.
/// Once read, they keep the font manager to the display preferences' generic families and font sizes.
class FontColorPrefs final : public PrefsCollection,
                             public Singleton<FontColorPrefs>,
                             private FontPreferences,
                             private PrefsListener {
 public:
  explicit FontColorPrefs(const PrefsContext& context);
  ~FontColorPrefs() override;

  // Without a host, or without an override for it, this gives the user's colour.
  uint32_t GetColor(ColorPref color, WideView host = {}) const;
  bool IsColorOverridden(ColorPref color, WideView host) const;
  Status WriteColor(ColorPref color, uint32_t value);
  // Gives false, and tells no listener, when the colour is unknown or its key cannot be deleted.
  bool ResetColor(ColorPref color);
  Status WriteColorOverride(WideView host, ColorPref color, uint32_t value, OverrideSource source);

  // Returns a copy, since an override is merged into it for the one call.
  FontAttributes GetFont(FontPref font, WideView host = {}) const;
  bool IsFontOverridden(FontPref font, WideView host) const;
  Status WriteFont(FontPref font, const FontAttributes& attributes);
  bool ResetFont(FontPref font);
  Status WriteFontOverride(WideView host, FontPref font, const FontAttributes& attributes, OverrideSource source);

  void ReadAllPrefs(const PrefsInitInfo& info) override;
  void GetPreferenceList(std::vector<PrefsListEntry>& list) const override;
  std::optional<WideString> ReadPreferenceText(PrefName name, bool want_default, WideView host) const override;
  Status WritePreferenceText(PrefName name, WideView text) override;
  Status WriteOverrideText(WideView host, PrefName name, WideView text, OverrideSource source) override;

 private:
  bool AcceptOverride(PrefName name, WideView text, HostValues& values) const override;
  void ReadColor(ColorPref color);
  void ReadFont(FontPref font);
  void ReadPreferredFonts(WideView section, bool monospace);

  WideView GenericFamilyFace(GenericFamily family) const override;
  // Calls GetFont without a host, so overrides do not affect it.
  FontAttributes NormalFont() const override { return GetFont(FontPref::Normal); }
  int MinimumFontSize() const override;
  int MaximumFontSize() const override;
  // Receives changes from the display preferences, not from this collection.
  void StringPrefChanged(PrefId pref, WideView text) override;

  // Values without overrides, filled by ReadAllPrefs. A missing key marks a colour that cannot be
  // written.
  std::map<ColorPref, uint32_t> colors_;
  std::map<FontPref, FontAttributes> fonts_;
};

}  // namespace torvi
