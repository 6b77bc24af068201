// The window's methods that reach outside the running script, for its method table.
#pragma once

#include "dom/core/dom_native.h"

namespace torvi {

/// setTimeout (0) and setInterval (1): the timer's id, or 0 when the document takes no more timers.
EsCallResult DomWindowSetTimer(const DomCall& call, EsExportedValue& result, int selector);
/// clearInterval (0) and clearTimeout (1).
EsCallResult DomWindowClearTimer(const DomCall& call, EsExportedValue& result, int selector);
/// alert (0), confirm (1) and prompt (2), which suspend the script until the user answers.
EsCallResult DomWindowShowDialog(const DomCall& call, EsExportedValue& result, int selector);
EsCallResult DomWindowOpen(const DomCall& call, EsExportedValue& result);

}  // namespace torvi
