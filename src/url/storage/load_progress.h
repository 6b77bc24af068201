// Tells the windows that take part in a load how it is going.
#pragma once

#include "network/protocol_comm.h"

namespace torvi {

class HandlerRefList;

void ReportProgressToWindows(HandlerRefList& handlers, ProgressKind kind, uint64_t number, WideView text);
void ReportSecurityToWindows(HandlerRefList& handlers, const SecurityInfo& security);

}  // namespace torvi
