#pragma once

#include "prefs/language/string_id.h"

namespace torvi {

inline constexpr StringId kStringFeedsPageTitle{35300};
inline constexpr StringId kStringNoSubscribedFeeds{35301};
/// "%s" is the number of unread entries.
inline constexpr StringId kStringFeedUnreadCount{35302};

}  // namespace torvi
