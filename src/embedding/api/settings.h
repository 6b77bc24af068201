// The browser's settings, by code. Changes last once they are committed, or the engine is shut down.
#pragma once

#include <optional>
#include <string_view>

#include "embedding/api/types.h"

namespace torvi {

/// Switches are 0 or 1, and colours 0x00RRGGBB.
enum class ZupoSetting {
  // clang-format off
  Scripting = 0, Plugins, Frames, EnableSsl2, EnableSsl3, EnableTls10, WarnInsecureForm, EnableCookies,
  DocumentMode = 9,
  LoadAllImages = 11, ShowImages, Scale, ShowScrollBars,
  MinimumFontSize = 16, OfflineMode,
  MaxWindowHistoryLines = 20, MaxGlobalHistoryLines,
  IgnoreUnrequestedPopups = 23, ClientPull, ClientRefresh, EnableVasp,
  PrefillFormFields = 28,
  DiskCacheSize = 29, DiskCacheDocs, DiskCacheFigs, DiskCacheOther, DiskCacheHttps, DiskCacheEmptyOnExit,
  DocumentCacheSize = 35, FigureCacheSize, CacheDocs, CacheFigs,
  VisitedLinkColor = 40, VisitedLinkHasColor, VisitedLinkUnderline, VisitedLinkStrikeThrough,
  LinkColor = 44, LinkHasColor, LinkUnderline, LinkStrikeThrough, LinkFrame, LinkExpiryDays, LinkExpiryHours,
  ShowAnimation = 51,
  UseHttpProxy = 52, UseHttpsProxy, UseFtpProxy, NoProxyServersCheck, UseProxyOnLocalNames,
  // Of the current document mode.
  AuthorCss = 58, AuthorFontAndColors, UserCss, UserFontAndColors, UserLinkSettings,
  SmallScreenImageReordering = 63, SingleColumnImageReordering,
  BrowserFirstTimeLaunch = 72,
  LimitParagraphWidth = 75, AutoDetectNetwork,
  // These can only be read.
  RenderingMode = 65, VirtualScreenWidth, BrowserBufferWidth, UrlType,
  ScreenOrientation = 70, MaximumAllowedTabs,
  AutoFullscreen = 73, KeyboardOrientation,
  NotifyAboutDoneDownload = 77, NoResumeDownload,
  // clang-format on
};

/// Added to a MinimumFontSize, keeps the open tabs from being laid out anew.
inline constexpr int kZupoWithoutReformat = 0x40000000;

/// 0 when there is no such setting.
int ZupoGetSetting(ZupoSetting setting);
void ZupoSetSetting(ZupoSetting setting, int value);

enum class ZupoStringSetting {
  HomeUrl = 0,
  LanguageFile = 1,
  HttpProxy = 2,
  HttpsProxy = 3,
  FtpProxy = 4,
  NoProxyServers = 5,
  HostNamePrefix = 7,
  HostNamePostfix = 8,
  DownloadDirectory = 9,
  DefaultUrl = 69,  ///< Can only be read.
};

WideString ZupoGetStringSetting(ZupoStringSetting setting);
void ZupoSetStringSetting(ZupoStringSetting setting, WideView value);

std::optional<WideString> ZupoGetPreferenceByName(std::string_view section, std::string_view key);
void ZupoSetPreferenceByName(std::string_view section, std::string_view key, WideView value);
void ZupoCommitSettings();

/// What the device adds to the User-Agent and its kin.
enum class ZupoUserAgentPart { PostPlatform, ProfileUrl, PhoneSoftware, MidpProfile };
void ZupoSetUserAgentPart(ZupoUserAgentPart part, WideView value);

enum class ZupoFolder { Downloads = 0, Temporary = 1 };
/// Ends in a separator.
WideString ZupoGetFolderPath(ZupoFolder folder);

}  // namespace torvi
