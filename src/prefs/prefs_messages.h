#pragma once

#include "foundation/messages/message_id.h"

namespace torvi {

inline constexpr MessageId MSG_CHECK_HOME_URL{92};
/// Second parameter: the number of the delayed chain.
inline constexpr MessageId MSG_CONTINUE_INPUT_ACTIONS{107};
inline constexpr MessageId MSG_INPUT_STATE_CHANGED{118};

}  // namespace torvi
