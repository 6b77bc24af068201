#pragma once

#include "foundation/messages/message_id.h"

namespace torvi {

// To the main handler.
inline constexpr MessageId MSG_ES_COLLECT{146};  ///< par1: 1 for a collection that was asked for ahead.

// To a document's handler, par1 the scheduler's id.
inline constexpr MessageId MSG_ES_RUN_SLICE{147};
inline constexpr MessageId MSG_ES_TIMEOUT{148};  ///< A timeout is due.

}  // namespace torvi
