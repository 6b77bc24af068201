#pragma once

#include "foundation/services/ui_info.h"
#include "prefs/collections/table_prefs.h"

namespace torvi {

/// Each of the sections "RM1" to "RM4" holds every rendering setting.
inline constexpr int kRenderingModeCount = 4;
inline constexpr int kRenderingSettingCount = 0
#define RENDERING_SETTING(...) +1
#include "prefs/collections/rendering_modes.def"
    ;

enum class DisplayPref {
#define INTEGER_PREF(name, ...) name,
#define RENDERING_MODE_PREFS \
  FirstRenderingModePref,    \
      LastRenderingModePref = FirstRenderingModePref + kRenderingModeCount * kRenderingSettingCount - 1,
#include "prefs/collections/display_prefs.def"
#undef RENDERING_MODE_PREFS
};

enum class DisplayStringPref {
#define STRING_PREF(name, ...) name,
#include "prefs/collections/display_prefs.def"
};

constexpr PrefsCollectionId CollectionOf(DisplayPref) { return PrefsCollectionId::Display; }
constexpr PrefsCollectionId CollectionOf(DisplayStringPref) { return PrefsCollectionId::Display; }

/// The settings of a rendering mode, named by their keys.
enum class RenderingSetting {
#define RENDERING_SETTING(name, number, ...) name = number,
#include "prefs/collections/rendering_modes.def"
};

/// The values of DisplayPref::DocumentMode.
enum class DisplayMode { User, Author };
enum class DisplayModeSetting { AuthorCss, AuthorFontAndColors, UserCss, UserFontAndColors, UserLinkSettings };

/// The preference for `setting` in the section "RM1" (mode index 0) to "RM4" (3).
DisplayPref RenderingModePrefIndex(int mode_index, RenderingSetting setting);
DisplayPref DisplayModePrefIndex(DisplayMode mode, DisplayModeSetting setting);

/// How documents are shown: display and rendering modes, zoom, generic font families and default encodings.
/// While they live, their highlight colours replace the device's.
class DisplayPrefs final : public TablePrefs<DisplayPrefs, DisplayPref, DisplayStringPref>, private UiColorPreferences {
 public:
  explicit DisplayPrefs(const PrefsContext& context);
  ~DisplayPrefs() override;

  void ReadAllPrefs(const PrefsInitInfo& info) override;

  int Rendering(int mode_index, RenderingSetting setting, WideView host = {}) const {
    return Integer(RenderingModePrefIndex(mode_index, setting), host);
  }

 private:
  WideString CheckStringPref(int index, WideView text) const override;
  uint32_t TextHighlightBackground() const override { return Integer(DisplayPref::TextHighlightBg); }
  uint32_t TextHighlightForeground() const override { return Integer(DisplayPref::TextHighlightFg); }
};

}  // namespace torvi
