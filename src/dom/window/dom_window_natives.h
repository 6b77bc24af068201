// The window's methods that reach outside the running script, for its method table.
#pragma once

#include "dom/core/dom_native.h"

namespace torvi {

enum class DomTimerKind { Timeout, Interval };
/// setTimeout and setInterval: the timer's id, or 0 when the document takes no more timers.
EsCallResult DomWindowSetTimer(const DomCall& call, EsExportedValue& result, DomTimerKind kind);
/// clearInterval and clearTimeout, which cancel either kind of timer alike.
EsCallResult DomWindowClearTimer(const DomCall& call, EsExportedValue& result);
enum class DomDialogKind { Alert, Confirm, Prompt };
/// alert, confirm and prompt, which suspend the script until the user answers.
EsCallResult DomWindowShowDialog(const DomCall& call, EsExportedValue& result, DomDialogKind kind);
EsCallResult DomWindowOpen(const DomCall& call, EsExportedValue& result);

}  // namespace torvi
