/*
 * Gathers six listener interfaces in one object per tab, so that loading, dialogs, scripts and
 * input modes all reach the same window entry. The overrides are private: callers come in through
 * the base classes and not through this type. Most callbacks keep nothing between calls; the
 * exceptions are the loading callbacks, which share the progress fields and expect a start before
 * progress, the address callback, which remembers the document, and the pop-up offer, which keeps
 * a flag until it is answered.
 */
#pragma once

#include "browsing/tabs/window_listeners.h"
#include "embedding/api/events.h"

namespace torvi {

class ZupoWindowEntry;

/// Turns the engine's reports and questions about one tab into events.
class TabListener final : public LoadingListener,
                          public WindowCommanderListener,
                          public ScriptObjectListener,
                          public WebUiListener,
                          public NavigationEdgeListener,
                          public InputModeListener {
 public:
  explicit TabListener(ZupoWindowEntry& entry) : entry_(entry) {}

 private:
  ZupoLoading LoadingReport(ZupoLoadResult result) const;
  // Both arguments are taken by value because they have to live on with the dialog after the
  // callback has returned.
  void Ask(ZupoDialog dialog, YesNoReply reply);

  void OnAddressChanged(WindowCommander&, WideView address) override;
  void OnLoadingStarted(WindowCommander&) override;
  void OnLoadingProgress(WindowCommander&, const LoadingInformation& information) override;
  void OnLoadingFinished(WindowCommander&, LoadResult result) override;
  bool OnAuthenticationRequired(WindowCommander&, const DialogRequest& request) override;
  void OnUploadStarted(WindowCommander&) override;
  void OnUploadFinished(WindowCommander&) override;
  bool OnLoadingFailed(WindowCommander&, uint32_t message_id, WideView address) override;

  void OnSecurityModeChanged(WindowCommander&, SecurityMode mode, bool from_inline_load) override;
  void OnTitleChanged(WindowCommander&, WideView title) override;
  void OnPageIconChanged(WindowCommander& commander) override;
  void OnViewportChanged(WindowCommander&, const ViewportReport& report) override;
  void OnScaleChanged(WindowCommander&, int percent) override;
  void OnDocumentSizeChanged(WindowCommander&, Size) override;
  void OnFeedDetected(WindowCommander&, WideView address) override;
  void OnWmlError(WindowCommander&, WideView) override;
  void OnLinkActivated(WindowCommander&) override;
  void OnFocusStatus(WindowCommander&, WideView address, WideView title) override;
  void OnFocusStatusCleared(WindowCommander&) override;
  void OnHoverLink(WindowCommander&, WideView address, WideView title) override;
  void OnHoverLinkNone(WindowCommander&) override;
  void OnHoverRects(WindowCommander&, const Rect& box, const Rect& paragraph) override;
  void OnStatusText(WindowCommander&, WideView text) override;
  void OnContextRequest(WindowCommander&, const ContextRequest& request) override;
  Size GetScreenSize(WindowCommander&) override;
  Point GetOuterPosition(WindowCommander&) override;
  Size GetOuterSize(WindowCommander&) override;
  void OnMoveWindow(WindowCommander&, Point position) override;
  void OnMailAddress(WindowCommander&, WideView address) override;
  bool OnExternalAddress(WindowCommander&, WideView address) override;
  void OnDownloadRequest(WindowCommander&, const DownloadRequest& request) override;
  void OnScriptAlert(WindowCommander&, WideView origin, WideView message, std::function<void()> done) override;
  void OnScriptConfirm(WindowCommander&, WideView origin, WideView message, YesNoReply reply) override;
  void OnScriptPrompt(WindowCommander&, WideView origin, WideView message, WideView default_text,
                      std::function<void(std::optional<WideString>)> reply) override;
  /// A pop-up window that the rules blocked is offered to the user, one at a time; others meanwhile stay blocked.
  void OnNewWindowRequest(WindowCommander&, const NewWindowReport& report, NewWindowReply reply) override;
  // The reply may run inside this call, when no warning is due, or later with the user's answer,
  // so a caller must be ready for both.
  void OnFormSubmit(WindowCommander&, const FormSubmitNotice& request, YesNoReply reply) override;
  void OnPluginPostRequest(WindowCommander&, const PluginPostNotice& request, YesNoReply reply) override;
  void OnGoOnlineQuestion(WindowCommander&, WideView question, YesNoReply reply) override;
  void OnUserJsHttpsQuestion(WindowCommander&, YesNoReply reply) override;
  void OnQuestionWithPlace(WindowCommander&, WideView origin, WideView first, WideView second,
                           YesNoReply reply) override;
  void OnQuestionWithTarget(WindowCommander&, WideView first, WideView second, YesNoReply reply) override;

  WideString OnScriptUiRequest(WindowCommander&, WideView request) override;
  void OnOpenNamedDialog(WindowCommander&, WideView name, WideView argument) override;
  /// The browser's own page asks the device side for something: `id` names the request and `text`, when there is
  /// one, follows it after a space. The answer comes back as a platform event.
  void SetUiString(WindowCommander&, WideView id, WideView text) override;
  void OnLeftDocument(WindowCommander&, int angle, std::optional<Point> exit) override;

  // Gives false for an unknown property or a value out of range, and otherwise the result of
  // raising the event. Each event carries a fresh record with just this one property set.
  bool OnInputModeProperty(WindowCommander&, int property, int value) override;
  void OnInputModeBegin(WindowCommander&) override;
  void OnInputModeEnd(WindowCommander&) override;
  void OnContentHandoff(WindowCommander&) override;

  // Not owned, and used by nearly every callback, so the entry must outlive this listener.
  ZupoWindowEntry& entry_;
  // True from the moment an offer is shown until it is answered. It is shared and not a plain
  // member because the dialog's closure writes to it and may run after this object is destroyed.
  std::shared_ptr<bool> offering_popup_ = std::make_shared<bool>(false);
  // Starts empty, so the first address that has more than a fragment counts as a new document and
  // resets the view.
  WideString document_address_;  ///< Without its fragment.
  // Counts the engine's reports, including those that raise no event, and goes back to 0 at each
  // start.
  int progress_reports_ = 0;
  // It is 1 when a load starts, 0.98 after the first event and 0.9604 after the second. A finished
  // load sets it to 0, which is also its value before the first load.
  double progress_left_ = 0;  ///< Shrinks with each report, as nobody knows how long a load is.
};

}  // namespace torvi
