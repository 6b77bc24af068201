/*
 * Binds names for XML error texts to fixed language string numbers. A name can change freely, but
 * a number must stay the one its string is stored under.
 */
#pragma once

#include "prefs/language/string_id.h"

namespace torvi {

inline constexpr StringId kStringXmlErrorTitle{0xBCEDC677};
inline constexpr StringId kStringXmlParsingFailed{0x877B0E8C};
inline constexpr StringId kStringXmlSyntaxError{0x8F271DE9};
inline constexpr StringId kStringXmlErrorLine{0x3B675E77};
inline constexpr StringId kStringXmlErrorColumn{0x040291FC};
inline constexpr StringId kStringXmlReparseAsHtml{0x89643FD0};
inline constexpr StringId kStringXmlErrorLabel{0x7FEB5D71};
inline constexpr StringId kStringXmlStandardLabel{0xF00AC228};

}  // namespace torvi
