/*
 * Works out where display preferences lie in their table, which defaults suit the user's language
 * and fonts, and which strings are acceptable. The index functions turn a mode and a setting into
 * a row by arithmetic, so they depend on the order of the rows. ReadAllPrefs sets the computed
 * defaults first and then lets the base class read, since CheckStringPref replaces unusable values
 * with those defaults. For as long as the object lives, it also supplies the highlight colours to
 * UiInfo.
 */
#include "prefs/collections/display_prefs.h"

#include <algorithm>

#include "foundation/strings/ascii.h"
#include "text/encodings/charset_names.h"
#include "text/encodings/writing_system.h"
#include "text/fonts/font_manager.h"

namespace torvi {
namespace {

constexpr RenderingSetting kSettingsInKeyOrder[] = {
#define RENDERING_SETTING(name, ...) RenderingSetting::name,
#include "prefs/collections/rendering_modes.def"
};

// Does no range check: callers must pass an offset that stays inside the block of rows starting at
// `first`.
DisplayPref PrefAfter(DisplayPref first, ptrdiff_t offset) {
  return static_cast<DisplayPref>(static_cast<int>(first) + offset);
}

WideView UsualEncodingFor(std::string_view language) {
  switch (WritingSystemForLanguage(language)) {
    case WritingSystem::Cyrillic: return u"windows-1251";
    case WritingSystem::SimplifiedChinese:
    case WritingSystem::Chinese: return u"gbk";
    case WritingSystem::TraditionalChinese: return u"big5";
    case WritingSystem::Japanese: return u"shift_jis";
    case WritingSystem::Korean: return u"euc-kr";
    case WritingSystem::CentralEuropean:
      // The prefix test sees the start of the whole language text, so "hu" and "pl-PL" both give
      // iso-8859-2, and the rest of the group windows-1250.
      return StartsWithIgnoreCase(language, "hu") || StartsWithIgnoreCase(language, "pl") ? u"iso-8859-2"
                                                                                          : u"windows-1250";
    case WritingSystem::Turkish: return u"iso-8859-9";
    default: return u"iso-8859-1";
  }
}

}  // namespace

DisplayPref RenderingModePrefIndex(int mode_index, RenderingSetting setting) {
  // The enumerators carry numbers of their own, so the offset is the setting's place in the list,
  // not its value. With N settings, mode index 2 and place 5 give row 2 * N + 5 after the first.
  const ptrdiff_t position = std::ranges::find(kSettingsInKeyOrder, setting) - kSettingsInKeyOrder;
  // A mode or setting out of range reads the first mode's "fxf" rather than a neighbouring row.
  if (mode_index < 0 || mode_index >= kRenderingModeCount || position == std::ssize(kSettingsInKeyOrder))
    return RenderingModePrefIndex(0, RenderingSetting::Fxf);
  return PrefAfter(DisplayPref::FirstRenderingModePref, mode_index * std::ssize(kSettingsInKeyOrder) + position);
}

DisplayPref DisplayModePrefIndex(DisplayMode mode, DisplayModeSetting setting) {
  const int offset = static_cast<int>(setting);
  if (offset < 0 || offset > static_cast<int>(DisplayModeSetting::UserLinkSettings))
    return DisplayPref::UserModeAuthorCss;
  // The rows of each mode must follow the order of DisplayModeSetting: UserCss is 2, so it lies
  // two rows after the mode's AuthorCss row. An unknown mode reads the user mode's first row.
  if (mode == DisplayMode::Author) return PrefAfter(DisplayPref::AuthorModeAuthorCss, offset);
  return PrefAfter(DisplayPref::UserModeAuthorCss, mode == DisplayMode::User ? offset : 0);
}

DisplayPrefs::DisplayPrefs(const PrefsContext& context) : TablePrefs(context) { UiInfo::SetColorPreferences(this); }

// Withdraws the pointer given in the constructor, so UiInfo does not keep one to a destroyed
// object.
DisplayPrefs::~DisplayPrefs() { UiInfo::SetColorPreferences(nullptr); }

void DisplayPrefs::ReadAllPrefs(const PrefsInitInfo& info) {
  // The checks fall back on these defaults, so they come first.
  const FontManager& fonts = FontManager::Get();
  SetDefault(DisplayStringPref::GenericCursive, fonts.GetDefaultFace(GenericFamily::Cursive));
  SetDefault(DisplayStringPref::GenericFantasy, fonts.GetDefaultFace(GenericFamily::Fantasy));
  SetDefault(DisplayStringPref::GenericMonospace, fonts.GetDefaultFace(GenericFamily::Monospace));
  SetDefault(DisplayStringPref::GenericSansSerif, fonts.GetDefaultFace(GenericFamily::SansSerif));
  SetDefault(DisplayStringPref::GenericSerif, fonts.GetDefaultFace(GenericFamily::Serif));

  const NarrowString language = ToLatin1(info.user_languages);
  const AutodetectKind detection = AutodetectKindForGroup(WritingSystemForLanguage(language));
  // This default is an autodetection setting, not a charset name; CheckStringPref accepts both for
  // ForceEncoding.
  SetDefault(DisplayStringPref::ForceEncoding, FromLatin1(AutodetectSettingText(detection)));
  SetDefault(DisplayStringPref::FallbackHtmlEncoding, UsualEncodingFor(language));
  TablePrefs::ReadAllPrefs(info);
}

WideString DisplayPrefs::CheckStringPref(int index, WideView text) const {
  const auto pref = static_cast<DisplayStringPref>(index);
  const WideString& default_text = strings_[index].default_value;
  // Every string except the two encodings is taken for a font name, and an unknown font gives way
  // to the default.
  if (pref != DisplayStringPref::FallbackHtmlEncoding && pref != DisplayStringPref::ForceEncoding)
    return FontManager::Get().GetFontNumber(text) == FontManager::kNoFont ? default_text : WideString(text);

  const NarrowString label = ToLatin1(text);
  if (const std::string_view name = CanonicalCharsetName(label); !name.empty()) return FromLatin1(name);
  if (pref == DisplayStringPref::FallbackHtmlEncoding) return default_text;
  // For ForceEncoding, text that names neither a charset nor an autodetection kind becomes empty,
  // not the default.
  return AutodetectKindFromSetting(label) == AutodetectKind::None ? WideString() : WideString(text);
}

}  // namespace torvi
