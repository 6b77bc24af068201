#pragma once

#include "foundation/messages/message_id.h"

namespace torvi {

inline constexpr MessageId MSG_RUN_UI_REQUESTS{77};  // par1: the request's id
inline constexpr MessageId MSG_MEMORY_CHECK{87};
inline constexpr MessageId MSG_TIMER_FIRED{90};  // par1: the timer
inline constexpr MessageId MSG_REFILL_MEMORY_RESERVE{189};
inline constexpr MessageId MSG_CONSOLE_NEW_MESSAGES{194};  // par2: the first new id
inline constexpr MessageId MSG_CONSOLE_LOG_PREFS{195};

}  // namespace torvi
