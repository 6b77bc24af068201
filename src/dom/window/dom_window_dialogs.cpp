// alert, confirm and prompt: the embedder asks the user while the calling script waits, and the call is made again
// with the answer.
#include "browsing/frames_document.h"
#include "browsing/tab.h"
#include "browsing/tabs/window_commander.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/events/event_thread.h"
#include "dom/events/ui_events.h"
#include "dom/window/dom_window.h"
#include "dom/window/dom_window_natives.h"
#include "dom/window/window_ui_request.h"
#include "foundation/strings/ascii.h"

namespace torvi {
namespace {

/// Who asks, as the dialog names it: the host, or for a page without one, the settings page or a blank page.
WideString DialogSource(const Url& url) {
  if (!url.UniHostName().empty()) return WideString(url.UniHostName());
  return EqualsIgnoreCase(url.Name(), "torvi:config") ? u"torvi:config" : u"about:blank";
}

/// A dialog that came up while the middle button or the Alt key is down would keep it down for the page, so the
/// handlers of those presses get none.
bool IsHeldInput(const EsThread* thread) {
  for (; thread; thread = thread->GetInterruptedThread()) {
    const auto* event_thread = dynamic_cast<const EventThread*>(thread);
    if (!event_thread) continue;
    const DomEvent& event = event_thread->GetEvent();
    const DomEventType type = event.GetType();
    if (const auto* mouse = dynamic_cast<const DomMouseEvent*>(&event)) {
      constexpr int kMiddleButton = 1;
      return (type == DomEventType::Click || type == DomEventType::MouseDown || type == DomEventType::MouseUp) &&
             mouse->fields().button == kMiddleButton;
    }
    if (const auto* key = dynamic_cast<const DomKeyEvent*>(&event)) {
      return (type == DomEventType::KeyPress || type == DomEventType::KeyDown || type == DomEventType::KeyUp) &&
             key->key() == Key::Alt;
    }
    return false;
  }
  return false;
}

void Ask(WindowUiRequest& request, Tab& tab, WideView source, WideView message, WideView default_text) {
  WindowCommander& commander = tab.GetCommander();
  Weak<WindowUiRequest> asking(&request);
  switch (request.GetKind()) {
    case WindowUiRequest::Kind::Alert:
      tab.GetListener().OnScriptAlert(commander, source, message, [asking] {
        if (asking) asking->AlertDone();
      });
      return;
    case WindowUiRequest::Kind::Confirm:
      tab.GetListener().OnScriptConfirm(commander, source, message, [asking](bool yes) {
        if (asking) asking->ConfirmDone(yes);
      });
      return;
    case WindowUiRequest::Kind::Prompt:
      tab.GetListener().OnScriptPrompt(commander, source, message, default_text,
                                       [asking](std::optional<WideString> text) {
                                         if (asking) asking->PromptDone(std::move(text));
                                       });
      return;
    case WindowUiRequest::Kind::Open: return;
  }
}

/// A message or default text that is no string shows as an empty one.
DomResult<EsExportedValue> ShowDialog(DomWindow& window, const DomCall& call, WindowUiRequest::Kind kind,
                                      std::optional<WideView> message, std::optional<WideView> default_text) {
  DomEnvironment& environment = window.GetDomEnvironment();
  FramesDocument* document = environment.GetFramesDocument();
  if (!document) return EsExportedValue();

  const DocumentParts* caller_document = call.Caller() ? DomEnvironment::DocumentPartsOf(call.Caller()) : document;
  EsThread* thread = call.Caller() ? call.Caller()->GetCurrentThread() : nullptr;
  if (IsHeldInput(thread)) return EsExportedValue();
  WindowUiRequest* request = nullptr;
  if (WindowUiRequest::Make(kind, environment.GetRuntime(), thread, request) != STATUS_OK)
    return DomFailure::NoMemory();
  Ask(*request, *document->GetTab(), DialogSource(caller_document ? caller_document->GetUrl() : Url()),
      message.value_or(WideView()), default_text.value_or(WideView()));
  if (request->IsAnswered() || !request->WaitForAnswer()) return request->GetAnswer();
  return DomFailure::Suspend(*request->GetEngineObject());
}

}  // namespace

DomResult<EsExportedValue> DomWindowResumeDialog(const DomCall&, WindowUiRequest& request) {
  if (!request.IsAnswered()) return DomFailure::Suspend(*request.GetEngineObject());
  return request.GetAnswer();
}

DomResult<EsExportedValue> DomWindowAlert(DomWindow& window, const DomCall& call, std::optional<WideView> message) {
  return ShowDialog(window, call, WindowUiRequest::Kind::Alert, message, std::nullopt);
}

DomResult<EsExportedValue> DomWindowConfirm(DomWindow& window, const DomCall& call, std::optional<WideView> message) {
  return ShowDialog(window, call, WindowUiRequest::Kind::Confirm, message, std::nullopt);
}

DomResult<EsExportedValue> DomWindowPrompt(DomWindow& window, const DomCall& call, std::optional<WideView> message,
                                           std::optional<WideView> default_text) {
  return ShowDialog(window, call, WindowUiRequest::Kind::Prompt, message, default_text);
}

}  // namespace torvi
