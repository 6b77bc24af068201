/*
 * Gives names to the numeric identifiers under which the preferences code asks for translated
 * texts: the names of keys, and the parts of the question about site preferences.
 * GetLanguageString takes such a constant and returns the text.
 */
#pragma once

#include "prefs/language/string_id.h"

namespace torvi {

inline constexpr StringId kStringKeyCtrl{0x743D98EE};
inline constexpr StringId kStringKeyAlt{0xDCBC02DA};
inline constexpr StringId kStringKeyMeta{0x7442D520};
inline constexpr StringId kStringKeyShift{0xFD0B8377};
inline constexpr StringId kStringKeyHome{0x744040E2};
inline constexpr StringId kStringKeyEnd{0xDCBC1410};
inline constexpr StringId kStringKeyPageUp{0x96FCB05B};
inline constexpr StringId kStringKeyPageDown{0x48E0E7EE};
inline constexpr StringId kStringKeyUp{0xD062CC5E};
inline constexpr StringId kStringKeyDown{0x743E10B1};
inline constexpr StringId kStringKeyLeft{0x74424704};
inline constexpr StringId kStringKeyRight{0xFCF9EF17};
inline constexpr StringId kStringKeyEsc{0x7E97674A};
inline constexpr StringId kStringKeyIns{0x879A66AE};
inline constexpr StringId kStringKeyDel{0x7B49E88C};
inline constexpr StringId kStringKeyBackspace{0xE1555596};
inline constexpr StringId kStringKeyTab{0xDCBC5230};
inline constexpr StringId kStringKeySpace{0xFD0FC405};
inline constexpr StringId kStringKeyEnter{0xFC11A557};
inline constexpr StringId kStringSitePrefsTitle{0x70B80A5D};
// SitePrefs::Question adds the question mark, a blank line and the host list after this text.
inline constexpr StringId kStringSitePrefsQuestion{0x3E27A47A};
// Stands before the list of global changes, in which each entry begins with its own line break.
inline constexpr StringId kStringSitePrefsGlobalChanges{0x3E27A47B};

}  // namespace torvi
