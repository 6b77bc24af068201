#pragma once

#include "foundation/messages/message_id.h"

namespace torvi {

/// Continues a time-sliced SVG render. First parameter: the render job.
inline constexpr MessageId SVG_MSG_RENDER_SLICE{180};
/// Takes out the hidden frame of an SVG that a style sheet used. First parameter: the glue's serial number.
inline constexpr MessageId MSG_SVG_CSS_REMOVE{181};
/// Puts in the hidden frame of an SVG that a style sheet uses. First parameter: the glue's serial number.
inline constexpr MessageId MSG_SVG_CSS_INSERT{182};
/// The deferred work of a document's SVG: removals, restyles and a reflow. First parameter: the manager.
inline constexpr MessageId MSG_SVG_DOCUMENT_WORK{183};

}  // namespace torvi
