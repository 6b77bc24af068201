/*
 * Gives names to the numbers under which the URL layer looks up its translatable texts. The number
 * is what identifies a text, so renaming a constant is harmless, but changing its value selects
 * another text. MSG_URL_LOADING_FAILED carries either a UrlError or a string id in one parameter,
 * so a new id must not equal an error's number.
 */
#pragma once

#include "prefs/language/string_id.h"

namespace torvi {

// The text of each UrlError has the error's number as its id.

inline constexpr StringId kStringDocumentMoved{0x91FB8B45};
inline constexpr StringId kStringDocumentMovedTo{0x5574874A};
inline constexpr StringId kStringDocumentMovedAdvice{0x5577A805};
inline constexpr StringId kStringLoadErrorTitle{34001};
inline constexpr StringId kStringLoadErrorAddress{34002};
inline constexpr StringId kStringLoadErrorRetry{34003};
inline constexpr StringId kStringBlockedContentTitle{34004};
inline constexpr StringId kStringBlockedContent{34005};
inline constexpr StringId kStringCannotShowTitle{34006};
inline constexpr StringId kStringCannotShow{34007};
// The numbers run in groups with gaps between them, so a group can grow without renumbering its
// neighbours.
inline constexpr StringId kStringServerWantsCredentials{34010};
inline constexpr StringId kStringProxyWantsCredentials{34011};
inline constexpr StringId kStringCredentialsRefused{34012};
inline constexpr StringId kStringListingParentFolder{34020};
inline constexpr StringId kStringListingName{34021};
inline constexpr StringId kStringListingSize{34022};
inline constexpr StringId kStringListingChanged{34023};
inline constexpr StringId kStringListingAddress{34024};
// This group fills 34030 to 34039 completely; the configuration page's own texts follow directly
// from 34040.
inline constexpr StringId kStringAboutPageTitle{34030};
inline constexpr StringId kStringAboutVersion{34031};
inline constexpr StringId kStringAboutIdentification{34032};
inline constexpr StringId kStringAboutDataFolder{34033};
inline constexpr StringId kStringCachePageTitle{34034};
inline constexpr StringId kStringConfigPageTitle{34035};
inline constexpr StringId kStringPluginsPageTitle{34036};
inline constexpr StringId kStringDownloadsPageTitle{34037};
inline constexpr StringId kStringDrivesPageTitle{34038};
inline constexpr StringId kStringPageHasNoEntries{34039};
inline constexpr StringId kStringConfigFind{34040};
inline constexpr StringId kStringConfigSaved{34041};
inline constexpr StringId kStringConfigNotSaved{34042};
inline constexpr StringId kStringConfigDefault{34043};

}  // namespace torvi
