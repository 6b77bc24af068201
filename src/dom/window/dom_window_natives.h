// The window's methods that reach outside the running script, for its method table.
#pragma once

#include "dom/core/dom_binding.h"
#include "dom/core/dom_native.h"

namespace torvi {

class DomWindow;
class WindowUiRequest;

enum class DomTimerKind { Timeout, Interval };
/// setTimeout and setInterval: the timer's id, or 0 when the document takes no more timers. A function is called
/// with the arguments after the delay. Only a caller that may reach the window sets its timers.
DomResult<EsExportedValue> DomWindowSetTimeout(DomWindow& window, const DomCall& call, const EsExportedValue& code,
                                               std::optional<double> delay, std::span<const EsExportedValue> extra);
DomResult<EsExportedValue> DomWindowSetInterval(DomWindow& window, const DomCall& call, const EsExportedValue& code,
                                                std::optional<double> delay, std::span<const EsExportedValue> extra);
/// clearInterval and clearTimeout, which cancel either kind of timer alike. Only a caller that may reach the window
/// clears its timers.
DomResult<void> DomWindowClearTimer(DomWindow& window, const DomCall& call, std::optional<double> id);
/// alert, confirm and prompt, which suspend the script until the user answers.
DomResult<EsExportedValue> DomWindowAlert(DomWindow& window, const DomCall& call, std::optional<WideView> message);
DomResult<EsExportedValue> DomWindowConfirm(DomWindow& window, const DomCall& call, std::optional<WideView> message);
DomResult<EsExportedValue> DomWindowPrompt(DomWindow& window, const DomCall& call, std::optional<WideView> message,
                                           std::optional<WideView> default_text);
/// The call made again with the user's answer.
DomResult<EsExportedValue> DomWindowResumeDialog(const DomCall& call, WindowUiRequest& request);
/// open(url, name, features, replace): a url that is no string or empty opens a blank page.
DomResult<EsExportedValue> DomOpenWindow(DomWindow& window, const DomCall& call, std::optional<WideView> url,
                                         std::optional<WideView> name, std::optional<WideView> features,
                                         std::optional<bool> replace);
/// An open that waited for the embedder to let a blocked window through.
DomResult<EsExportedValue> DomWindowResumeOpen(DomWindow& window, const DomCall& call, WindowUiRequest& request);
/// The native of open's row ("sssb-"), for a document's open that opens a window.
EsCallResult DomWindowOpen(const DomCall& call, EsExportedValue& result);

}  // namespace torvi
