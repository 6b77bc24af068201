/*
 * Reads and writes the engine's settings by the codes that the user interface knows. For integers,
 * a table ties each code to a preference in one of several collections, the type held in the
 * variant picks the overload that reaches the collection, and two switches convert between the
 * callers' values and the stored ones. Strings go through switches of their own. Getters wait for
 * the engine, while setters are posted, so a setter's error is raised inside the engine's work and
 * isn't returned to the caller.
 */
#include <variant>

#include "embedding/api/settings.h"
#include "embedding/core/zupo_instance.h"
#include "foundation/services/ui_info.h"
#include "prefs/collections/core_prefs.h"
#include "prefs/collections/display_prefs.h"
#include "prefs/collections/doc_prefs.h"
#include "prefs/collections/file_prefs.h"
#include "prefs/collections/font_color_prefs.h"
#include "prefs/collections/network_prefs.h"
#include "prefs/collections/script_prefs.h"
#include "prefs/collections/viewer_prefs.h"
#include "prefs/prefs_manager.h"
#include "url/url_api.h"

namespace torvi {
namespace {

using IntegerPref =
    std::variant<CorePref, NetworkPref, DisplayPref, DocPref, ScriptPref, ViewerPref, ColorPref, DisplayModeSetting>;

// Joins a code to its preference. The variant's type says which collection holds the value, so a
// row needs no other mark of where it belongs.
struct SettingRow {
  ZupoSetting setting;
  IntegerPref pref;
  // When false, the setting can still be read, but SetSettingByCode ignores it without an error.
  bool writable = true;
};

// Fills the `writable` field, which is why a constant of this name is false.
constexpr bool kReadOnly = false;
// Stored whenever a caller switches cookies on. Reading turns any stored value but 0 into 1, so
// callers see a plain switch.
constexpr int kAcceptAllCookies = 3;

/// The values of "Show Images".
enum ImageChoice { kNoImages = 1, kCachedImages = 2, kAllImages = 3 };

// Returns a pointer into a static table, which stays valid, or null for a code with no row. Two
// codes may share a preference, as LoadAllImages and ShowImages do. A code whose outer value
// differs from its stored one needs a case in GetSettingByCode and in StoredForm besides its row
// here.
const SettingRow* FindRow(ZupoSetting setting) {
  using enum ZupoSetting;
  static const SettingRow kRows[] = {
      {Scripting, ScriptPref::Scripting},
      {Plugins, DisplayPref::Plugins},
      {Frames, DisplayPref::Frames},
      {EnableSsl2, NetworkPref::EnableSslV2},
      {EnableSsl3, NetworkPref::EnableSslV3},
      {EnableTls10, NetworkPref::EnableTlsV10},
      {WarnInsecureForm, NetworkPref::WarnInsecureForm},
      {EnableCookies, NetworkPref::EnableCookies},
      {DocumentMode, DisplayPref::DocumentMode},
      {LoadAllImages, DocPref::ShowImages},
      {ShowImages, DocPref::ShowImages},
      {Scale, DisplayPref::Scale},
      {ShowScrollBars, DocPref::ShowScrollbars},
      {MinimumFontSize, DisplayPref::MinimumFontSize},
      {OfflineMode, NetworkPref::OfflineMode},
      {MaxWindowHistoryLines, CorePref::MaxWindowHistoryLines},
      {MaxGlobalHistoryLines, CorePref::MaxGlobalHistoryLines},
      {IgnoreUnrequestedPopups, ScriptPref::IgnoreUnrequestedPopups},
      {ClientPull, NetworkPref::ClientPull},
      {ClientRefresh, NetworkPref::ClientRefresh},
      {EnableVasp, CorePref::EnableVasp},
      {PrefillFormFields, DocPref::PrefillFormFields},
      {DiskCacheSize, NetworkPref::DiskCacheSize},
      {DiskCacheDocs, NetworkPref::CacheDocs},
      {DiskCacheFigs, NetworkPref::CacheFigs},
      {DiskCacheOther, NetworkPref::CacheOther},
      {DiskCacheHttps, NetworkPref::CacheHttps},
      {DiskCacheEmptyOnExit, NetworkPref::EmptyCacheOnExit},
      {DocumentCacheSize, CorePref::DocumentCacheSize},
      {FigureCacheSize, CorePref::FigureCacheSize},
      {CacheDocs, CorePref::CacheDocs},
      {CacheFigs, CorePref::CacheFigs},
      {VisitedLinkColor, ColorPref::VisitedLink},
      {VisitedLinkHasColor, DisplayPref::VisitedLinkColor},
      {VisitedLinkUnderline, DisplayPref::VisitedLinkUnderline},
      {VisitedLinkStrikeThrough, DisplayPref::VisitedLinkStrikeThrough},
      {LinkColor, ColorPref::Link},
      {LinkHasColor, DisplayPref::LinkColor},
      {LinkUnderline, DisplayPref::LinkUnderline},
      {LinkStrikeThrough, DisplayPref::LinkStrikeThrough},
      {LinkFrame, DisplayPref::LinkFrame},
      {LinkExpiryDays, NetworkPref::LinkExpiry},
      {LinkExpiryHours, NetworkPref::LinkExpiryHours},
      {ShowAnimation, DocPref::ShowAnimation},
      {UseHttpProxy, NetworkPref::UseHttpProxy},
      {UseHttpsProxy, NetworkPref::UseHttpsProxy},
      {UseFtpProxy, NetworkPref::UseFtpProxy},
      {NoProxyServersCheck, NetworkPref::NoProxyServersCheck},
      {UseProxyOnLocalNames, NetworkPref::UseProxyOnLocalNamesCheck},
      {AuthorCss, DisplayModeSetting::AuthorCss},
      {AuthorFontAndColors, DisplayModeSetting::AuthorFontAndColors},
      {UserCss, DisplayModeSetting::UserCss},
      {UserFontAndColors, DisplayModeSetting::UserFontAndColors},
      {UserLinkSettings, DisplayModeSetting::UserLinkSettings},
      {SmallScreenImageReordering, RenderingModePrefIndex(0, RenderingSetting::Iro)},
      {SingleColumnImageReordering, RenderingModePrefIndex(1, RenderingSetting::Iro)},
      {BrowserFirstTimeLaunch, ViewerPref::BrowserFirstTimeLaunch},
      {LimitParagraphWidth, DisplayPref::LimitParagraphWidth},
      {AutoDetectNetwork, NetworkPref::ConnMgrAutoDetectNetwork},
      {RenderingMode, DocPref::RenderingMode, kReadOnly},
      {VirtualScreenWidth, DisplayPref::VirtualScreenWidth, kReadOnly},
      {BrowserBufferWidth, DisplayPref::BrowserBufferWidth, kReadOnly},
      {UrlType, DocPref::UrlType, kReadOnly},
      {ScreenOrientation, DisplayPref::ScreenOrientation, kReadOnly},
      {MaximumAllowedTabs, DocPref::MaximumAllowedTabs, kReadOnly},
      {AutoFullscreen, DisplayPref::AutoFullscreen, kReadOnly},
      {KeyboardOrientation, DisplayPref::KeyboardOrientation, kReadOnly},
      {NotifyAboutDoneDownload, ViewerPref::NotifyAboutDoneDownload, kReadOnly},
      {NoResumeDownload, NetworkPref::NoResumeDownload, kReadOnly},
  };
  const auto found = std::ranges::find(kRows, setting, &SettingRow::setting);
  return found == std::end(kRows) ? nullptr : found;
}

// These overloads use only the type of their argument, not its value. A new collection in
// IntegerPref needs one of them, or its own Read and Write as ColorPref and DisplayModeSetting
// have, or the visits below won't compile.
CorePrefs& PrefsOf(CorePref) { return CorePrefs::Get(); }
NetworkPrefs& PrefsOf(NetworkPref) { return NetworkPrefs::Get(); }
DisplayPrefs& PrefsOf(DisplayPref) { return DisplayPrefs::Get(); }
DocPrefs& PrefsOf(DocPref) { return DocPrefs::Get(); }
ScriptPrefs& PrefsOf(ScriptPref) { return ScriptPrefs::Get(); }
ViewerPrefs& PrefsOf(ViewerPref) { return ViewerPrefs::Get(); }

// Picks the display preference that belongs to the document mode in force. The mode is read anew
// at each call, so after DocumentMode changes, the same setting code reaches another preference.
DisplayPref InCurrentMode(DisplayModeSetting setting) {
  return DisplayModePrefIndex(static_cast<DisplayMode>(DisplayPrefs::Get().Integer(DisplayPref::DocumentMode)),
                              setting);
}

// Serves every collection that has a PrefsOf overload. The two overloads below win for their exact
// types, and the one for DisplayModeSetting comes back here with a DisplayPref.
int Read(auto pref) { return PrefsOf(pref).Integer(pref); }
int Read(DisplayModeSetting setting) { return Read(InCurrentMode(setting)); }
// Callers hold red and blue in the opposite order from the engine, so 0x112233 on one side is
// 0x332211 on the other. Write makes the same swap, and a value written and read back comes out
// unchanged.
int Read(ColorPref color) { return static_cast<int>(SwapRedAndBlue(FontColorPrefs::Get().GetColor(color))); }

Status Write(auto pref, int value) { return PrefsOf(pref).Write(pref, value); }
Status Write(DisplayModeSetting setting, int value) { return Write(InCurrentMode(setting), value); }
Status Write(ColorPref color, int value) {
  return FontColorPrefs::Get().WriteColor(color, SwapRedAndBlue(static_cast<uint32_t>(value)));
}

// A code without a row gives 0, which looks the same as a stored 0. The two image switches read
// one stored choice: 1 gives 0 for both, 2 gives ShowImages 1 and LoadAllImages 0, and 3 gives 1
// for both.
int GetSettingByCode(ZupoSetting setting) {
  const SettingRow* const row = FindRow(setting);
  const int stored = row ? std::visit([](auto pref) { return Read(pref); }, row->pref) : 0;
  switch (setting) {
    case ZupoSetting::EnableCookies: return stored != 0;
    case ZupoSetting::LoadAllImages: return stored == kAllImages;
    case ZupoSetting::ShowImages: return stored != kNoImages;
    default: return stored;
  }
}

// Turns a caller's value into the one to store, the reverse of the switch in GetSettingByCode. The
// present image choice is read first because each image switch may change only its own part of it.
int StoredForm(ZupoSetting setting, int value) {
  const int images = Read(DocPref::ShowImages);
  switch (setting) {
    case ZupoSetting::EnableCookies: return value ? kAcceptAllCookies : 0;
    case ZupoSetting::DocumentMode: return value != 0;
    // Switching this off lowers 3 to 2 but leaves 1 alone, so it can't bring back images that were
    // hidden.
    case ZupoSetting::LoadAllImages: return value ? kAllImages : std::min<int>(images, kCachedImages);
    // Switching this on raises 1 to 2 and keeps 3. Switching it off stores 1 and so forgets a 3:
    // switched on again, the choice is 2.
    case ZupoSetting::ShowImages: return value ? std::max<int>(images, kCachedImages) : kNoImages;
    // Keeps only the bits below the flag, which has to be a single bit for this mask to work. If
    // the flag were 256, a value of 268 would be stored as 12.
    case ZupoSetting::MinimumFontSize: return value & (kZupoWithoutReformat - 1);
    default: return value;
  }
}

// Unknown and read-only codes are ignored without an error. The write comes first, and a failed
// one raises, so the steps after it run only for a value that was stored.
void SetSettingByCode(ZupoSetting setting, int value) {
  const SettingRow* const row = FindRow(setting);
  if (!row || !row->writable) return;
  RaiseIfError(std::visit([&](auto pref) { return Write(pref, StoredForm(setting, value)); }, row->pref));
  // The preference alone isn't enough here, as UrlApi is told of the mode separately.
  if (setting == ZupoSetting::OfflineMode) UrlApi::SetOfflineMode(value != 0);
  // Tests the caller's value, because the stored form has lost the flag. A plain size reformats
  // all windows, and a size with the flag is only stored.
  if (setting == ZupoSetting::MinimumFontSize && !(value & kZupoWithoutReformat))
    ZupoInstance::Get().ReformatAllWindows();
}

// An empty result means that the setting isn't a network one. The reader and the writer below both
// ask here first, so their own switches cover only what remains.
std::optional<NetworkStringPref> NetworkPrefOf(ZupoStringSetting setting) {
  switch (setting) {
    case ZupoStringSetting::HttpProxy: return NetworkStringPref::HttpProxyServer;
    case ZupoStringSetting::HttpsProxy: return NetworkStringPref::HttpsProxyServer;
    case ZupoStringSetting::FtpProxy: return NetworkStringPref::FtpProxyServer;
    case ZupoStringSetting::NoProxyServers: return NetworkStringPref::NoProxyServers;
    case ZupoStringSetting::HostNamePrefix: return NetworkStringPref::HostNameExpansionPrefix;
    case ZupoStringSetting::HostNamePostfix: return NetworkStringPref::HostNameExpansionPostfix;
    default: return std::nullopt;
  }
}

WideString GetStringSettingByCode(ZupoStringSetting setting) {
  if (const auto pref = NetworkPrefOf(setting)) return NetworkPrefs::Get().String(*pref);
  switch (setting) {
    case ZupoStringSetting::HomeUrl: return CorePrefs::Get().String(CoreStringPref::HomeUrl);
    case ZupoStringSetting::LanguageFile: return FilePrefs::Get().GetFile(FilePref::Language);
    case ZupoStringSetting::DownloadDirectory: return FolderManager::Get().GetFolder(Folder::Download);
    case ZupoStringSetting::DefaultUrl: return DocPrefs::Get().String(DocStringPref::DefaultUrl);
    default: return {};
  }
}

// DefaultUrl can be read but has no case here, so writing it gives STATUS_NOT_SUPPORTED, as an
// unknown code does.
Status SetStringSettingByCode(ZupoStringSetting setting, WideView value) {
  if (const auto pref = NetworkPrefOf(setting)) return NetworkPrefs::Get().Write(*pref, value);
  switch (setting) {
    case ZupoStringSetting::HomeUrl: return CorePrefs::Get().Write(CoreStringPref::HomeUrl, value);
    case ZupoStringSetting::LanguageFile: return FilePrefs::Get().WriteFile(FilePref::Language, value);
    case ZupoStringSetting::DownloadDirectory: return FilePrefs::Get().WriteDirectory(Folder::Download, value);
    default: return STATUS_NOT_SUPPORTED;
  }
}

// Has no way to report an unknown part: any value without a case lands on UaMidpProfile. A new
// part therefore needs its own case, or it would overwrite that preference.
NetworkStringPref NetworkPrefOf(ZupoUserAgentPart part) {
  switch (part) {
    case ZupoUserAgentPart::PostPlatform: return NetworkStringPref::UaPostPlatform;
    case ZupoUserAgentPart::ProfileUrl: return NetworkStringPref::UaProfUrl;
    case ZupoUserAgentPart::PhoneSoftware: return NetworkStringPref::UaPhoneSoftware;
    default: return NetworkStringPref::UaMidpProfile;
  }
}

}  // namespace

// The reference capture is sound because CallEngine waits for the value that it returns.
int ZupoGetSetting(ZupoSetting setting) {
  return CallEngine(Awaited::GetSetting, [&] { return GetSettingByCode(setting); });
}

void ZupoSetSetting(ZupoSetting setting, int value) {
  PostToEngine(Posted::SetSetting, [=] { SetSettingByCode(setting, value); });
}

WideString ZupoGetStringSetting(ZupoStringSetting setting) {
  return CallEngine(Awaited::GetStringSetting, [&] { return GetStringSettingByCode(setting); });
}

// The text is copied into the closure, since the caller's view may no longer be valid when the
// posted work runs.
void ZupoSetStringSetting(ZupoStringSetting setting, WideView value) {
  PostToEngine(Posted::SetStringSetting,
               [setting, value = WideString(value)] { RaiseIfError(SetStringSettingByCode(setting, value)); });
}

// Hands the views on without copying them, as the caller's strings outlive a call that waits.
std::optional<WideString> ZupoGetPreferenceByName(std::string_view section, std::string_view key) {
  return CallEngine(Awaited::GetPreferenceByName,
                    [&] { return PrefsManager::Get().GetPreferenceByName(section, key); });
}

// All three texts are copied for the posted work, unlike in the getter above.
void ZupoSetPreferenceByName(std::string_view section, std::string_view key, WideView value) {
  PostToEngine(Posted::SetPreferenceByName,
               [section = NarrowString(section), key = NarrowString(key), value = WideString(value)] {
                 RaiseIfError(PrefsManager::Get().WritePreferenceByName(section, key, value));
               });
}

// A step of its own: none of the setters here calls Commit, so several changes can be followed by
// one commit.
void ZupoCommitSettings() {
  PostToEngine(Posted::CommitSettings, [] { RaiseIfError(PrefsManager::Get().Commit()); });
}

void ZupoSetUserAgentPart(ZupoUserAgentPart part, WideView value) {
  PostToEngine(Posted::SetUserAgentPart, [part, value = WideString(value)] {
    RaiseIfError(NetworkPrefs::Get().Write(NetworkPrefOf(part), value));
  });
}

// Any value other than Downloads gives the folder for temporary files.
WideString ZupoGetFolderPath(ZupoFolder folder) {
  return CallEngine(Awaited::GetFolderPath, [&] {
    return FolderManager::Get().GetFolder(folder == ZupoFolder::Downloads ? Folder::Save : Folder::Temp);
  });
}

}  // namespace torvi
