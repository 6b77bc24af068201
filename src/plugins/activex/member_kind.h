// What a control's own description says of one of its members.
#pragma once

#include <cstdint>

#include "platform/com/com_interfaces.h"

namespace torvi {

/// True when the control's type information describes member `id` as a property that can be read: of its class,
/// the interfaces that it serves by default, and the dispatch interfaces that those inherit. A method, a property
/// that can only be written or only with arguments, a member that is not described and a control without type
/// information give false.
bool IsReadableProperty(platform::IDispatch& dispatch, int32_t id);

}  // namespace torvi
