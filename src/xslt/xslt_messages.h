#pragma once

#include "foundation/messages/message_id.h"

namespace torvi {

/// Start a transformation, or run its next slice.
inline constexpr MessageId MSG_XSLT_CONTINUE{188};

}  // namespace torvi
