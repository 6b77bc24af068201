/*
 * Opens a window for generated text and writes the text into it, now or once the embedder agrees.
 * One helper does the opening for three routes: straight away when the pop-up rules do not block
 * it, from the embedder's answer, or from the object handed back when the embedder keeps the
 * request. The last two may run late, so they carry a weak opener and their own copy of the text.
 */
#include "dom/window/new_window_request.h"

#include "browsing/document_manager.h"
#include "browsing/frames_document.h"
#include "browsing/tab.h"
#include "browsing/tabs/window_commander.h"
#include "dom/dom_environment.h"
#include "dom/threads/es_thread.h"
#include "dom/window/dom_window.h"

namespace torvi {
namespace {

/// Opens the window once it is allowed. The opener may be gone by the time the embedder answers.
void OpenAndWrite(Weak<FramesDocument> opener, const WideString& text, bool background) {
  // An OK status does not promise an environment, so that is checked too before its window is
  // used.
  if (!opener || opener->GetScripts().ConstructScriptEnvironment() != STATUS_OK ||
      !DomEnvironment::Of(opener->GetScripts()))
    return;
  auto& window = static_cast<DomWindow&>(DomEnvironment::Of(opener->GetScripts())->GetWindow());
  if (Tab* tab = DomWindow::OpenNewWindow(&window, Url(), opener->GetUrl(), {}, nullptr, background))
    IgnoreStatus(DomWindow::WriteIntoWindow(*tab, text));
}

/// A generated window that the user may still let open.
class DeferredWrite final : public DeferredWindowOpen {
 public:
  DeferredWrite(Weak<FramesDocument> opener, WideString text, bool background)
      : opener_(std::move(opener)), text_(std::move(text)), background_(background) {}
  void Perform() override {
    // The flag is set before opening, so a second Perform, or one after Discard, does nothing.
    if (!std::exchange(done_, true)) OpenAndWrite(opener_, text_, background_);
  }
  void Discard() override { done_ = true; }

 private:
  Weak<FramesDocument> opener_;
  WideString text_;
  bool background_;
  bool done_ = false;
};

}  // namespace

Status NewWindowRequest::OpenGeneratedDocument(WideView text, FramesDocument& opener, EsThread* thread) {
  const bool unrequested = DomWindow::IsUnrequested(thread);
  const bool background = DomWindow::OpenInBackground(thread);
  if (thread) thread->MarkWindowOpened();
  Weak<FramesDocument> weak_opener(&opener);
  if (!DomWindow::IsPopupBlocked(opener.GetUrl(), thread, unrequested)) {
    OpenAndWrite(weak_opener, WideString(text), background);
    return STATUS_OK;
  }
  Tab& tab = *opener.GetTab();
  tab.GetListener().OnNewWindowRequest(
      tab.GetCommander(), {.address = opener.GetUrl().UniName(NameForm::Display), .direct_request = !unrequested},
      [weak_opener, copy = WideString(text),
       background](NewWindowAnswer answer) -> std::unique_ptr<DeferredWindowOpen> {
        if (answer == NewWindowAnswer::Keep) return std::make_unique<DeferredWrite>(weak_opener, copy, background);
        // The answer can send the window to the background but not bring it forward: with
        // background already true, a plain Open still opens it there.
        if (answer != NewWindowAnswer::Refuse)
          OpenAndWrite(weak_opener, copy, background || answer == NewWindowAnswer::OpenInBackground);
        return nullptr;
      });
  // OK here says nothing about whether a window opened; a refusal or a failed write is not
  // reported to the caller.
  return STATUS_OK;
}

}  // namespace torvi
