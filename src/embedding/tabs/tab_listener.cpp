/*
 * Engine callbacks mostly leave here in one of three ways: as an event raised on the window entry,
 * as a call on the platform view, or as a question put to the user. A question brings a reply
 * function, which is kept in the closure that receives the answer, so it can outlive the callback.
 * The loading callbacks share a report counter and a shrinking fraction, which OnLoadingStarted
 * must set before progress comes in. Text that arrives as a view is copied into an owned string
 * before it goes into an event.
 */
#include "embedding/tabs/tab_listener.h"

#include <algorithm>
#include <array>
#include <optional>

#include "browsing/document_manager.h"
#include "browsing/frames_document.h"
#include "embedding/core/engine_host.h"
#include "embedding/screens/screen_entry.h"
#include "embedding/screens/screen_record.h"
#include "embedding/tabs/window_entry.h"
#include "forms/vasp/vasp_manager.h"
#include "prefs/collections/network_prefs.h"
#include "url/url_api.h"

namespace torvi {
namespace {

constexpr int kReportsPerProgressEvent = 10;
/// The progress of a load whose size is unknown climbs from the first percentage towards the last, ever slower.
constexpr double kProgressLeftPerEvent = 0.98;
constexpr int kFirstProgressPercent = 10;
constexpr int kLastProgressPercent = 90;
constexpr WideView kScriptDialogTitle = u"JavaScript Window";
/// The highest value that each input-mode property takes, from 0; the last property has no value.
constexpr std::array<std::optional<int>, InputModeListener::kPropertyCount> kInputModeLimits = {5,  1, 36, 1,
                                                                                                21, 4, 1,  {}};

}  // namespace

// For an address without `#`, find gives npos and substr takes the whole of it. Going from
// `page#a` to `page#b` leaves the stored document as it is and skips the reset, yet the event
// below still goes out with the full address.
void TabListener::OnAddressChanged(WindowCommander&, WideView address) {
  // A new document must not inherit the zoom limits of the last one, nor a move within one lose its own.
  if (const WideView document = address.substr(0, address.find(u'#')); document != document_address_) {
    document_address_ = document;
    WithView(entry_.Handle(), [](ZupoPlatformView& view) { view.ResetForDocument(); });
  }
  entry_.Raise(ZUPO_EVENT_URL_CHANGED, WideString(address));
  // White shows until the page can paint again. A tab behind another leaves that one's picture alone.
  if (entry_.IsShown()) entry_.Screen().Whiten(entry_.Screen().Display().Bounds());
}

// Starts a report with the two fields that its callers share; they fill in the rest. The status is
// read at the moment of the call from the tab's current URL. OnLoadingFailed builds its report
// without this method, so it sets no status.
ZupoLoading TabListener::LoadingReport(ZupoLoadResult result) const {
  return {.result = result, .http_status = entry_.GetTab().GetCurrentUrl().Final().HttpResponseCode()};
}

// The fraction must be back at 1 before progress is reported. A finished load leaves it at 0, and
// as each event only multiplies it, it would stay 0 and the whole next load would show 0 percent.
void TabListener::OnLoadingStarted(WindowCommander&) {
  progress_reports_ = 0;
  progress_left_ = 1;
  entry_.Raise(ZUPO_EVENT_LOADING_STARTED);
}

void TabListener::OnLoadingProgress(WindowCommander&, const LoadingInformation& information) {
  // The count is tested before it goes up, so the first report of a load passes at once, then the
  // eleventh, the twenty-first and so on. A skipped report also leaves the fraction alone, so the
  // percentage moves per event and not per engine report.
  if (progress_reports_++ % kReportsPerProgressEvent != 0) return;
  progress_left_ *= kProgressLeftPerEvent;
  ZupoLoading report = LoadingReport(ZupoLoadResult::InProgress);
  // The percentage comes from the number of events, not from the bytes. The first event gives 90 -
  // 80 * 0.98 = 11.6, cut to 11; the second gives 90 - 80 * 0.9604 = 13.2, cut to 13. A fraction
  // of 0 means that no load is running; without the test for it, a late report would show 90.
  report.percent =
      progress_left_ == 0
          ? 0
          : static_cast<int>(kLastProgressPercent - (kLastProgressPercent - kFirstProgressPercent) * progress_left_);
  report.total_inlines = information.total_inlines;
  report.loaded_inlines = information.loaded_inlines;
  report.total_bytes = information.total_bytes;
  report.loaded_bytes = information.loaded_bytes;
  report.text = information.status_text;
  report.uploading = information.uploading;
  entry_.Raise(ZUPO_EVENT_LOADING_PROGRESS, std::move(report));
}

void TabListener::OnLoadingFinished(WindowCommander&, LoadResult result) {
  using enum ZupoLoadResult;
  // Marks the load as over for any progress report that still arrives before the next start.
  progress_left_ = 0;
  entry_.Raise(ZUPO_EVENT_LOADING_FINISHED, LoadingReport(result == LoadResult::Success  ? Loaded
                                                          : result == LoadResult::Failed ? Failed
                                                                                         : Unknown));
  // The history state follows whatever the result was, while the last event below needs a success.
  entry_.Raise(ZUPO_EVENT_HISTORY_STATE, entry_.GetHistoryInfo());
  FramesDocument* document = entry_.GetTab().GetCurrentDocument();
  // The order of the tests matters: HasData needs a document to refer to, and Get is reached only
  // after TryGet has shown that there is a manager.
  if (result == LoadResult::Success && document && VaspManager::TryGet() && VaspManager::Get().HasData(*document))
    entry_.Raise(ZUPO_EVENT_VASP_PAGE_LOADED);
}

bool TabListener::OnLoadingFailed(WindowCommander&, uint32_t message_id, WideView address) {
  // The `&&` keeps the event from being raised for other kinds of address. When the event is
  // taken, the load ends as HandedOn, with message id 0 and no error page, and the engine is told
  // so by the result.
  const bool handed_on = address.starts_with(u"rtsp:") && entry_.Raise(ZUPO_EVENT_PHONE_LINK, WideString(address));
  // A missing manager counts as a load that brought no data, so the error page is asked for then
  // too. When the failed load did bring data, it is not.
  const DocumentManager* const top = entry_.GetTab().GetDocManager();
  entry_.Raise(ZUPO_EVENT_LOADING_FINISHED,
               ZupoLoading{.result = handed_on ? ZupoLoadResult::HandedOn : ZupoLoadResult::Failed,
                           .text = WideString(address),
                           .failure_message_id = handed_on ? 0 : message_id,
                           .shows_error_page = !handed_on && !(top && top->FailedLoadBroughtData())});
  return handed_on;
}

bool TabListener::OnAuthenticationRequired(WindowCommander&, const DialogRequest& request) {
  return AskForCredentials(entry_.Handle(), request);
}

void TabListener::OnUploadStarted(WindowCommander&) { entry_.Raise(ZUPO_EVENT_DATA_TRANSFER_STARTED); }

void TabListener::OnUploadFinished(WindowCommander&) {
  // The callback brings no result of its own, so an ended upload is reported as Loaded. Only the
  // `uploading` flag and the kind of event set it apart from a page load.
  ZupoLoading report = LoadingReport(ZupoLoadResult::Loaded);
  report.uploading = true;
  entry_.Raise(ZUPO_EVENT_DATA_TRANSFER_ENDED, std::move(report));
}

void TabListener::OnSecurityModeChanged(WindowCommander&, SecurityMode mode, bool from_inline_load) {
  // Unknown is mapped by name, but the other modes are cast by number, so both enumerations must
  // keep the same values for them.
  const auto level = mode == SecurityMode::Unknown ? ZupoSecurityLevel::Unknown : static_cast<ZupoSecurityLevel>(mode);
  entry_.Raise(ZUPO_EVENT_SECURITY_LEVEL, ZupoSecurity{level, from_inline_load});
}

void TabListener::OnTitleChanged(WindowCommander&, WideView title) {
  entry_.Raise(ZUPO_EVENT_TITLE_CHANGED, WideString(title));
}

void TabListener::OnPageIconChanged(WindowCommander& commander) {
  // The event carries a flag and not the image, so a page without an icon raises the same event
  // with false.
  entry_.Raise(ZUPO_EVENT_PAGE_ICON, commander.HasFavicon());
}

void TabListener::OnViewportChanged(WindowCommander&, const ViewportReport& report) {
  // The report is captured by reference, so this relies on the function being run before WithView
  // returns.
  WithView(entry_.Handle(), [&](ZupoPlatformView& view) {
    view.ApplyPageViewport(report.initial_scale, report.minimum_scale, report.maximum_scale, report.user_scalable,
                           report.declared);
  });
}

void TabListener::OnScaleChanged(WindowCommander&, int percent) {
  // A zoom key of the page sets the scale in the engine; the view must zoom with it, or it shows the new paint
  // stretched to the old zoom.
  WithView(entry_.Handle(), [percent](ZupoPlatformView& view) { view.FollowScale(percent); });
}

void TabListener::OnDocumentSizeChanged(WindowCommander&, Size) {
  RaiseEvent(ZUPO_EVENT_DOCUMENT_SIZE_CHANGED);
  // The view learns the size from a paint, even when no pixel has changed.
  if (entry_.HasView()) entry_.Screen().RequestPaint();
}

void TabListener::OnFeedDetected(WindowCommander&, WideView address) {
  entry_.Raise(ZUPO_EVENT_FEED_DOCUMENT, WideString(address));
}

void TabListener::OnWmlError(WindowCommander&, WideView) { entry_.Raise(ZUPO_EVENT_WML_ERROR_SHOWN); }

void TabListener::OnLinkActivated(WindowCommander&) { entry_.Raise(ZUPO_EVENT_DOCUMENT_CHANGED); }

// The names cross over here: focus goes out as the hover text event, and hovering, further down,
// as the status text event. Each clearing callback must raise the same event as its partner, with
// no payload.
void TabListener::OnFocusStatus(WindowCommander&, WideView address, WideView title) {
  entry_.Raise(ZUPO_EVENT_HOVER_TEXT, ZupoLinkText{WideString(address), WideString(title)});
}

void TabListener::OnFocusStatusCleared(WindowCommander&) { entry_.Raise(ZUPO_EVENT_HOVER_TEXT); }

void TabListener::OnHoverLink(WindowCommander&, WideView address, WideView title) {
  entry_.Raise(ZUPO_EVENT_STATUS_TEXT, ZupoLinkText{WideString(address), WideString(title)});
}

void TabListener::OnHoverLinkNone(WindowCommander&) { entry_.Raise(ZUPO_EVENT_STATUS_TEXT); }

void TabListener::OnHoverRects(WindowCommander&, const Rect& box, const Rect& paragraph) {
  ZupoViewSetFocusRects(entry_.Handle(), box, paragraph);
}

void TabListener::OnStatusText(WindowCommander&, WideView text) {
  entry_.Raise(ZUPO_EVENT_DEFAULT_STATUS_TEXT, WideString(text));
}

// The engine marks a missing position with a special value; the event has an empty optional
// instead, so a receiver cannot take that value for a real point. The kinds are bits, so one
// request can be a mail link and have a selection at once.
void TabListener::OnContextRequest(WindowCommander&, const ContextRequest& request) {
  const bool has_position = request.position != ContextRequest::kNoPosition;
  entry_.Raise(ZUPO_EVENT_CONTEXT_MENU,
               ZupoContextMenu{.position = has_position ? std::optional(request.position) : std::nullopt,
                               .link = request.link,
                               .link_area = request.link_area,
                               .image = request.image,
                               .is_mail_link = (request.kinds & ContextRequest::kMailLink) != 0,
                               .has_selection = (request.kinds & ContextRequest::kSelectedText) != 0});
}

// The page is told that the screen is as large as the tab's own rectangle, so screen size and
// outer size always agree.
Size TabListener::GetScreenSize(WindowCommander&) { return entry_.GetRect().GetSize(); }

Point TabListener::GetOuterPosition(WindowCommander&) { return entry_.GetRect().Origin(); }

Size TabListener::GetOuterSize(WindowCommander&) { return entry_.GetRect().GetSize(); }

// Nothing moves here; the wish is passed on, and the rectangle reported above changes only if the
// entry's does.
void TabListener::OnMoveWindow(WindowCommander&, Point position) { entry_.Raise(ZUPO_EVENT_MOVE_WINDOW, position); }

void TabListener::OnMailAddress(WindowCommander&, WideView address) {
  entry_.Raise(ZUPO_EVENT_OPEN_WITH_OTHER_PROGRAM, WideString(address));
}

// Here the engine learns what became of the event, which OnMailAddress has no result to tell it.
bool TabListener::OnExternalAddress(WindowCommander&, WideView address) {
  return entry_.Raise(ZUPO_EVENT_PHONE_LINK, WideString(address));
}

void TabListener::OnDownloadRequest(WindowCommander&, const DownloadRequest& request) {
  // The kind is cast by number, so the two enumerations must keep their values in step.
  entry_.Raise(ZUPO_EVENT_DOWNLOAD_REQUEST,
               ZupoDownloadRequest{request.address, request.suggested_name, request.content_type, request.size,
                                   static_cast<ZupoDownloadRequest::Kind>(request.kind), request.folder});
}

// The common path of the questions that need just a yes or no. The reply is moved into the
// closure, so a caller must not use it after this call. An answer other than OK counts as no.
void TabListener::Ask(ZupoDialog dialog, YesNoReply reply) {
  ZupoInstance::Get().ShowDialog(entry_.Handle(), std::move(dialog),
                                 [reply = std::move(reply)](const UserAnswer& user) { reply(user.IsOk()); });
}

void TabListener::OnScriptAlert(WindowCommander&, WideView origin, WideView message, std::function<void()> done) {
  // An alert offers no choice, so the flag is dropped and `done` runs whichever way the dialog was
  // answered.
  Ask({.title = u"JavaScript Alert", .message = WideString(message), .origin = WideString(origin), .has_cancel = false},
      [done](bool) { done(); });
}

void TabListener::OnScriptConfirm(WindowCommander&, WideView origin, WideView message, YesNoReply reply) {
  Ask({.kind = ZupoDialogKind::Confirm,
       .title = WideString(kScriptDialogTitle),
       .message = WideString(message),
       .origin = WideString(origin)},
      std::move(reply));
}

void TabListener::OnScriptPrompt(WindowCommander&, WideView origin, WideView message, WideView default_text,
                                 std::function<void(std::optional<WideString>)> reply) {
  // Goes past Ask because the page needs the text and not only a yes. OK on an empty field replies
  // with an empty string, while a cancel replies with no value, and scripts can tell the two
  // apart.
  ZupoInstance::Get().ShowDialog(
      entry_.Handle(),
      {.kind = ZupoDialogKind::Prompt,
       .title = WideString(kScriptDialogTitle),
       .message = WideString(message),
       .default_text = WideString(default_text),
       .origin = WideString(origin)},
      [reply](const UserAnswer& user) { reply(user.IsOk() ? std::optional(user.text) : std::nullopt); });
}

void TabListener::OnNewWindowRequest(WindowCommander& commander, const NewWindowReport& report, NewWindowReply reply) {
  // The engine gets its answer first, even while another offer is open, so no request is left
  // without one. Keep may hand back the opening, to be performed or discarded later; null means
  // that there is nothing to offer.
  std::shared_ptr<DeferredWindowOpen> deferred = reply(NewWindowAnswer::Keep);
  if (!deferred || *offering_popup_) return;
  *offering_popup_ = true;
  WideString message(u"This page tried to open a pop-up window, which was blocked.");
  if (!report.address.empty()) message.append(u"\n").append(report.address);
  message.append(u"\nOpen it?");
  Ask({.kind = ZupoDialogKind::Question,
       .title = u"Blocked Pop-up",
       .message = std::move(message),
       .origin = commander.GetCurrentUrlName(),
       .yes_no_wording = true},
      [deferred, offering = offering_popup_](bool yes) {
        *offering = false;
        // The flag is already down, so a request that arrives while this window opens can be
        // offered in its turn. The closure holds its own share of the flag and does not use
        // `this`, so the answer may come after the listener is gone.
        if (yes)
          deferred->Perform();
        else
          deferred->Discard();
      });
}

void TabListener::OnPluginPostRequest(WindowCommander& commander, const PluginPostNotice& request, YesNoReply reply) {
  WideString message(u"A plug-in on this page wants to send data to ");
  // An empty server name would leave a gap in the sentence, so the whole address is named then.
  message.append(request.server.empty() ? request.address : request.server)
      .append(u". The page is written in ")
      .append(FromLatin1(request.page_charset))
      .append(u", so the data may not arrive as the page shows it. Send it?");
  Ask({.kind = ZupoDialogKind::Question,
       .title = u"Plug-in Data",
       .message = std::move(message),
       .origin = commander.GetCurrentUrlName(),
       .yes_no_wording = true},
      std::move(reply));
}

void TabListener::OnGoOnlineQuestion(WindowCommander&, WideView question, YesNoReply reply) {
  Ask({.kind = ZupoDialogKind::Question, .title = u"Offline Mode Confirmation", .message = WideString(question)},
      std::move(reply));
}

void TabListener::OnUserJsHttpsQuestion(WindowCommander& commander, YesNoReply reply) {
  Ask({.kind = ZupoDialogKind::Question,
       .title = u"User JavaScript",
       .message = u"This page is on a secure connection. Let your own user scripts run on secure pages?",
       .origin = commander.GetCurrentUrlName(),
       .yes_no_wording = true},
      std::move(reply));
}

void TabListener::OnQuestionWithPlace(WindowCommander&, WideView origin, WideView first, WideView second,
                                      YesNoReply reply) {
  // Parts `a` and `b` make the message `a @ b` here and `a -> b` in the next method. This one is
  // given its origin, while the next takes it from the tab's current URL.
  WideString message(first);
  message.append(u" @ ").append(second);
  Ask({.kind = ZupoDialogKind::QuestionWithPlace, .message = std::move(message), .origin = WideString(origin)},
      std::move(reply));
}

void TabListener::OnQuestionWithTarget(WindowCommander& commander, WideView first, WideView second, YesNoReply reply) {
  WideString message(first);
  message.append(u" -> ").append(second);
  Ask({.kind = ZupoDialogKind::QuestionWithTarget,
       .message = std::move(message),
       .origin = commander.GetCurrentUrlName(),
       .yes_no_wording = true},
      std::move(reply));
}

void TabListener::OnFormSubmit(WindowCommander&, const FormSubmitNotice& request, YesNoReply reply) {
  // None and Unknown both count as not secure, and every other mode as secure.
  const bool source_is_secure =
      request.source_security != SecurityMode::None && request.source_security != SecurityMode::Unknown;
  const Url source = UrlApi::GetUrl(request.source_address);
  // The preference is looked up for the host of the page that holds the form, not for the target,
  // so it can differ from site to site.
  const bool always_warns = NetworkPrefs::Get().Boolean(NetworkPref::WarnInsecureForm, source.UniHostName());
  // Leaving a secure page for an unencrypted one is always asked about; with the preference, every submission is.
  if (!(request.plain_target && source_is_secure) && !always_warns) return reply(true);
  ZupoInstance& instance = ZupoInstance::Get();
  // The request has to be opened before the event is raised, because the event carries its handle.
  // If nobody takes the event, nobody will answer it, so the request is then answered here with an
  // empty answer.
  const ZupoRequest handle =
      instance.OpenRequest(entry_.Handle(), [reply = std::move(reply)](const UserAnswer& user) { reply(user.IsOk()); });
  if (!entry_.Raise(ZUPO_EVENT_INSECURE_FORM_WARNING, ZupoFormWarning{handle, request.target_address}))
    instance.Answer(handle, {});
}

WideString TabListener::OnScriptUiRequest(WindowCommander&, WideView request) {
  // What becomes of the event is not looked at: the caller gets an empty string at once, and
  // nothing waits for an answer.
  entry_.Raise(ZUPO_EVENT_SETTINGS_BRIDGE_REQUEST, WideString(request));
  return {};
}

void TabListener::SetUiString(WindowCommander& commander, WideView id, WideView text) {
  WideString request(id);
  if (!text.empty()) request.append(u" ").append(text);
  OnScriptUiRequest(commander, request);
}

void TabListener::OnOpenNamedDialog(WindowCommander&, WideView name, WideView argument) {
  entry_.Raise(ZUPO_EVENT_VASP_DIALOG, ZupoNamedDialog{WideString(name), WideString(argument)});
}

void TabListener::OnLeftDocument(WindowCommander&, int angle, std::optional<Point> exit) {
  // The remainder of a negative number is negative in C++, so 360 is added before the second
  // remainder. An angle of -90 becomes 270 and gives 3, 450 becomes 90 and gives 1, and 135 is cut
  // down to 1. The cast relies on the four directions having the values 0 to 3 in matching order.
  const auto direction = static_cast<ZupoDirection>((angle % 360 + 360) % 360 / 90);
  const Size size = entry_.GetRect().GetSize();
  Point point = exit.value_or(Point{size.width / 2, size.height / 2});
  // Clamping needs a size that is not negative. The switch then moves one coordinate onto the edge
  // and keeps the other: in a tab of 800 by 480, an exit at (900, 200) going up becomes (800, 200)
  // and then (800, 0).
  point = {std::clamp(point.x, 0, size.width), std::clamp(point.y, 0, size.height)};
  switch (direction) {
    case ZupoDirection::Right: point.x = size.width; break;
    case ZupoDirection::Up: point.y = 0; break;
    case ZupoDirection::Left: point.x = 0; break;
    case ZupoDirection::Down: point.y = size.height; break;
  }
  entry_.Raise(ZUPO_EVENT_ROTATION_ANCHOR, ZupoEdge{direction, point});
}

bool TabListener::OnInputModeProperty(WindowCommander&, int property, int value) {
  // Properties count from 1 and the tables from 0, hence the `- 1` below. Limits are inclusive:
  // property 1 takes 5 and refuses 6, and a refusal raises no event.
  if (property < 1 || property > kPropertyCount) return false;
  const std::optional<int> limit = kInputModeLimits[property - 1];
  if (limit && (value < 0 || value > *limit)) return false;
  UiInputModeRecord record;
  // Values are stored one higher, 0 as 1 and 5 as 6, so a property that was set is never 0. The
  // property without a limit is stored as 1, whatever value came with it.
  record.properties[property - 1] = limit ? value + 1 : 1;
  return entry_.Raise(ZUPO_EVENT_INPUT_MODE, record);
}

// These concern no tab.
void TabListener::OnInputModeBegin(WindowCommander&) { RaiseEvent(ZUPO_EVENT_INPUT_MODE_BEGIN); }
void TabListener::OnInputModeEnd(WindowCommander&) { RaiseEvent(ZUPO_EVENT_INPUT_MODE_END); }
void TabListener::OnContentHandoff(WindowCommander&) { RaiseEvent(ZUPO_EVENT_CONTENT_HANDOFF); }

}  // namespace torvi
