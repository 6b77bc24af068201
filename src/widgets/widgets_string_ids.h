#pragma once

#include "prefs/language/string_id.h"

namespace torvi {

inline constexpr StringId kStringFileChooserOneFile{0x57494401};
inline constexpr StringId kStringFileChooserSeveralFiles{0x57494402};
inline constexpr StringId kStringCalendarToday{0x57494410};
inline constexpr StringId kStringCalendarNoValue{0x57494411};
inline constexpr StringId kStringCalendarWeek{0x57494412};
/// Monday first, then one id after another.
inline constexpr StringId kStringCalendarMonday{0x57494420};
/// January first, then one id after another.
inline constexpr StringId kStringCalendarJanuary{0x57494430};

inline StringId NextStringId(StringId id, int step) { return StringId{static_cast<uint32_t>(id) + step}; }

}  // namespace torvi
