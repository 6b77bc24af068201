#pragma once

#include "foundation/messages/message_id.h"

namespace torvi {

/// A parser or tree feeder, the first parameter, asks itself to run its next slice.
inline constexpr MessageId MSG_XML_CONTINUE{140};

}  // namespace torvi
