#pragma once

#include "prefs/language/string_id.h"

namespace torvi {

inline constexpr StringId kStringPageInfoTitle{0x5A1F0C01};
inline constexpr StringId kStringPageInfoAddress{0x5A1F0C02};
inline constexpr StringId kStringPageInfoType{0x5A1F0C03};
inline constexpr StringId kStringPageInfoEncoding{0x5A1F0C04};
inline constexpr StringId kStringPageInfoSize{0x5A1F0C05};
inline constexpr StringId kStringPageInfoInlineSize{0x5A1F0C06};
inline constexpr StringId kStringPageInfoSecurity{0x5A1F0C07};
inline constexpr StringId kStringPageInfoNotSecure{0x5A1F0C08};
inline constexpr StringId kStringPageInfoFrames{0x5A1F0C09};
inline constexpr StringId kStringPageInfoStyleSheets{0x5A1F0C0A};
inline constexpr StringId kStringPageInfoScripts{0x5A1F0C0B};
/// What the sound settings offer in place of a file.
inline constexpr StringId kStringNoSound{0x6A8BFFBB};

}  // namespace torvi
