#include "embedding/core/engine_host.h"

#include <utility>

#include "browsing/tab.h"
#include "browsing/tabs/window_commander.h"
#include "display/paint_device.h"
#include "display/views/content_view_window.h"
#include "display/views/plugin_window.h"
#include "embedding/core/core_thread.h"
#include "embedding/core/zupo_instance.h"
#include "embedding/screens/screen_entry.h"
#include "embedding/tabs/window_entry.h"
#include "foundation/bytes.h"
#include "foundation/containers/weak.h"
#include "foundation/numbers/integer_text.h"
#include "network/url_errors.h"
#include "prefs/collections/doc_prefs.h"
#include "prefs/language/language_manager.h"

namespace torvi {
namespace {

/// The message dialog that a UI request of a kind other than a plain message box asks for: a question takes its
/// first text only and the language text its data word names, one with a cancel both texts and that language text,
/// a warning and a confirmation both texts.
MessageDialogRequest DialogOf(const UiRequest& request) {
  MessageDialogRequest dialog{.title = request.first_text, .message = request.second_text, .icon = request.icon};
  switch (request.kind) {
    case UiRequestKind::Question:
      dialog.kind = DialogKind::OkCancel;
      dialog.message_id = static_cast<StringId>(request.data);
      dialog.message.clear();
      break;
    case UiRequestKind::QuestionWithCancel:
      dialog.kind = DialogKind::YesNoCancel;
      dialog.message_id = static_cast<StringId>(request.data);
      break;
    case UiRequestKind::Confirmation: dialog.kind = DialogKind::OkCancel; break;
    default: dialog.kind = DialogKind::Ok; break;
  }
  return dialog;
}

/// A plug-in's window on this device. The device has no native child windows for a plug-in to draw into: a plug-in
/// draws through its window object while the document paints, so its window is the area that it holds in the view
/// that shows it, which is painted again whenever the area is shown, hidden, moved or invalidated.
class DevicePluginWindow final : public PluginWindow {
 public:
  DevicePluginWindow(const Rect& rect, ContentViewWindow& parent) : parent_(&parent), area_(rect) {}

  void Show(bool show) override {
    if (std::exchange(shown_, show) != show) Repaint();
  }
  void SetPosition(Point position) override { MoveTo(Rect::At(position, area_.GetSize())); }
  void SetSize(Size size) override { MoveTo(Rect::At(area_.Origin(), size)); }
  void Invalidate() override {
    if (shown_) Repaint();
  }
  // The plug-in hears of focus and of the view's moves through its window object.
  void ReportPosition() override {}
  void ReportFocus(bool) override {}
  void ReportAdaptiveZoom(bool) override {}

 private:
  void MoveTo(const Rect& area) {
    if (area == area_) return;
    if (shown_) Repaint();
    area_ = area;
    if (shown_) Repaint();
  }
  void Repaint() {
    if (parent_ && !area_.IsEmpty()) parent_->Invalidate(area_);
  }

  Weak<ContentViewWindow> parent_;  // The view goes before the window when its device's views go.
  Rect area_;
  bool shown_ = false;
};

}  // namespace

ZupoCertificateTexts ToApi(const CertificateSummary& summary) {
  return {summary.short_name, summary.full_name, summary.issuer, summary.valid_from, summary.valid_to, summary.details};
}

bool AskForCredentials(ZupoWindow window, const DialogRequest& request) {
  using enum DialogRequest::Kind;
  ZupoInstance& instance = ZupoInstance::Get();
  const ZupoRequest handle = instance.OpenRequest(window, [id = request.url.Id()](const UserAnswer& user) {
    if (user.IsOk())
      WindowCommanderManager::Get().HandOffActivate(user.text, user.password, id);
    else
      WindowCommanderManager::Get().HandOffCancel(id);
  });
  return instance.Raise(ZUPO_EVENT_AUTHENTICATION_REQUEST, window,
                        ZupoAuthentication{.request = handle,
                                           .for_proxy = request.kind == Proxy || request.kind == ProxyRetry,
                                           .is_retry = request.kind == ServerRetry || request.kind == ProxyRetry,
                                           .server = request.host_name,
                                           .port = request.port,
                                           .user_name = request.user_name,
                                           .message = request.message,
                                           .realm = request.realm,
                                           .address = request.url.UniName(NameForm::Display)});
}

EngineHost::EngineHost(ZupoInstance& instance) : instance_(instance) { Register(this); }

EngineHost::~EngineHost() { Register(nullptr); }

void EngineHost::Register(EngineHost* host) {
  EngineGlobals::Get().SetListener(host);
  EngineGlobals::Get().SetUiRequestRunner(host);
  // Engine code that waits inside a message, such as a plug-in for a script, keeps the whole browser going.
  EngineGlobals::Get().SetNestedLoopRunner(
      host ? std::function<Status()>([] { return CoreThread::Get().RunNestedPass(); }) : nullptr);
  Clipboard::Get().SetProvider(host);
  PlatformOverlayHook::Get().SetListener(host);
  WindowCommanderManager& manager = WindowCommanderManager::Get();
  manager.SetUiWindowListener(host);
  manager.SetCertificateListener(host);
  manager.SetHandOffListener(host);
}

// Actions reach the user interface through the tab's input context instead, after the page has had its turn.
bool EngineHost::OnInputAction(InputAction&, PaintDevice&) { return false; }

void EngineHost::OnScrolled(PaintDevice& device) {
  // Only the tab's own view reports; a frame's view scrolls inside it.
  const ZupoWindow window = instance_.HandleOf(device.GetTab());
  const ZupoWindowEntry* const entry = instance_.Windows().Find(window);
  if (entry && entry->Commander().GetTab()->GetVisualDevice() == &device)
    instance_.Raise(ZUPO_EVENT_SCROLL_POSITION_CHANGED, window, device.GetScroller().GetScrollPosition());
}

std::unique_ptr<PluginWindow> EngineHost::CreatePluginWindow(const Rect& rect, bool, int, ContentViewWindow& parent) {
  return std::make_unique<DevicePluginWindow>(rect, parent);
}

bool EngineHost::OpenInputWindow(DisplayWindow& window, const InputMethodSession& session) {
  return instance_.Raise(
      ZUPO_EVENT_TEXT_INPUT_BEGIN, instance_.HandleOf(window),
      ZupoTextInput{session.field, WideString(session.text), WideString(session.typed_text), session.mode,
                    session.password, session.max_length, WideString(session.input_style)});
}

void EngineHost::MoveInputWindow(DisplayWindow& window, const Rect& field) {
  instance_.Raise(ZUPO_EVENT_TEXT_INPUT_UPDATE, instance_.HandleOf(window), ZupoTextInput{field});
}

void EngineHost::CloseInputWindow(DisplayWindow& window, bool commit) {
  instance_.Raise(ZUPO_EVENT_TEXT_INPUT_END, instance_.HandleOf(window), ZupoTextInput{.commit = commit});
}

void EngineHost::ShowEditMenu(DocumentTab* window, const EditMenuRequest& request) {
  instance_.Raise(ZUPO_EVENT_CONTEXT_MENU, instance_.HandleOf(window),
                  ZupoContextMenu{.position = request.position,
                                  .is_edit_field = true,
                                  .is_password = request.is_password,
                                  .has_text = request.has_text,
                                  .has_selection = request.has_selection});
}

void EngineHost::OpenFileDialog(DocumentTab* window, FileDialogRequest request) {
  constexpr StringId kStringOpen{0xFFC20191};
  std::vector<ZupoFileFilter> filters;
  for (FileTypeFilter& filter : request.filters)
    filters.push_back({std::move(filter.description), std::move(filter.patterns)});
  instance_.ShowDialog(instance_.HandleOf(window),
                       {.kind = ZupoDialogKind::OpenFile,
                        .title = GetLanguageString(kStringOpen),
                        .default_text = request.initial_path,
                        .multiple_files = request.multiple,
                        .file_filters = std::move(filters)},
                       [done = std::move(request.done)](const UserAnswer& user) {
                         done(user.answer == ZupoAnswer::FilesChosen ? WideView(user.text) : WideView());
                       });
}

void EngineHost::OnDropdownOpened(const Rect& screen_rect) {
  instance_.Raise(ZUPO_EVENT_POPUP_OPENED, {}, screen_rect);
}

void EngineHost::OnDropdownClosed() { instance_.Raise(ZUPO_EVENT_POPUP_CLOSED); }

bool EngineHost::Present(DocumentTab* window, const Request& request) {
  const bool is_question = (request.button_style & kTwoButtons) == kTwoButtons;
  if (is_question && !CoreThread::Get().CanWaitForUser()) return false;
  const auto agreed = std::make_shared<std::optional<bool>>();
  instance_.ShowDialog(
      instance_.HandleOf(window),
      {.kind = ZupoDialogKind::Question,
       .title = FromUtf8(request.title),
       .message = FromUtf8(request.message),
       .has_cancel = is_question,
       .yes_no_wording = (request.button_style & kYesNoWording) != 0,
       .retry_wording = (request.button_style & kRetryWording) != 0,
       .message_id = static_cast<uint32_t>(request.message_id),
       .icon = static_cast<ZupoDialogIcon>(request.icon)},
      [agreed](const UserAnswer& user) { *agreed = user.IsOk(); }, ZUPO_EVENT_MESSAGE_BOX);
  if (!is_question) return true;
  CoreThread::Get().WaitForUser([&] { return agreed->has_value(); });
  return agreed->value_or(false);
}

int EngineHost::RunUiRequest(Tab* window, const UiRequest& request) {
  return static_cast<int>(ShowMessageDialog(window, DialogOf(request)));
}

MessageHandler* EngineHost::GetReplyHandler(Tab& window) { return window.GetMessageHandler(); }

void EngineHost::OnCertificateQuestion(WindowCommander* commander, const CertificateQuestion& question,
                                       std::function<void(CertificateAnswer)> reply) {
  ZupoDialog dialog{.kind = ZupoDialogKind::Certificate,
                    .title = question.title,
                    .message = question.message,
                    .origin = question.address,
                    .has_ok = question.may_accept,
                    .may_remember = question.may_remember,
                    .may_install = question.may_install,
                    .comments = question.comments};
  for (const CertificateSummary& each : question.certificates) dialog.certificates.push_back(ToApi(each));
  instance_.ShowDialog(
      instance_.HandleOf(commander), std::move(dialog),
      [reply, may_accept = question.may_accept, may_remember = question.may_remember,
       may_install = question.may_install](const UserAnswer& user) {
        if (user.answer == ZupoAnswer::RejectAndRemember && may_remember)
          return reply(CertificateAnswer::RejectAndRemember);
        if (user.answer == ZupoAnswer::Install && may_install) return reply(CertificateAnswer::Install);
        const bool remember = user.answer == ZupoAnswer::AcceptAndRemember;
        if (!may_accept || !(user.IsOk() || remember)) return reply(CertificateAnswer::Reject);
        reply(remember && may_remember ? CertificateAnswer::AcceptAndRemember : CertificateAnswer::AcceptOnce);
      });
}

void EngineHost::OnPasswordRequired(WindowCommander* commander, const PasswordQuestion& question,
                                    std::function<void(std::optional<WideString>)> reply) {
  instance_.ShowDialog(
      instance_.HandleOf(commander),
      {.kind = ZupoDialogKind::Password,
       .title = question.title,
       .message = question.message,
       .origin = commander ? commander->GetCurrentUrlName() : u""},
      [reply](const UserAnswer& user) { reply(user.IsOk() ? std::optional(user.text) : std::nullopt); });
}

void EngineHost::OnClientCertificateChoice(WindowCommander* commander, const ClientCertificateQuestion& question,
                                           std::function<void(std::optional<size_t>)> reply) {
  constexpr StringId kStringChooseCertificateTitle{0x9A534637};
  constexpr StringId kStringChooseCertificate{0x11F859D7};
  ZupoDialog dialog{.kind = ZupoDialogKind::ClientCertificate,
                    .title = GetLanguageString(kStringChooseCertificateTitle),
                    .message = GetLanguageString(kStringChooseCertificate),
                    .origin = question.address};
  for (const CertificateSummary& each : question.candidates) dialog.certificates.push_back(ToApi(each));
  instance_.ShowDialog(instance_.HandleOf(commander), std::move(dialog),
                       [reply, count = question.candidates.size()](const UserAnswer& user) {
                         const std::optional<int64_t> index =
                             user.IsOk() ? TextToInt64(ToUtf8(user.text)) : std::nullopt;
                         if (!index || static_cast<uint64_t>(*index) >= count) return reply(std::nullopt);
                         reply(static_cast<size_t>(*index));
                       });
}

std::optional<WideString> EngineHost::AskPasswordNow(WindowCommander* commander, const PasswordQuestion& question) {
  if (!CoreThread::Get().CanWaitForUser()) return std::nullopt;
  const auto answer = std::make_shared<std::optional<std::optional<WideString>>>();
  OnPasswordRequired(commander, question,
                     [answer](std::optional<WideString> password) { *answer = std::move(password); });
  CoreThread::Get().WaitForUser([&] { return answer->has_value(); });
  std::optional<WideString> password = answer->value_or(std::nullopt);
  if (answer->has_value() && answer->value()) Wipe(*answer->value());
  return password;
}

void EngineHost::ReportStatusToUi(Status status) {
  if (status != STATUS_DISK_FULL) return OnLowMemory();
  ShowMessageDialog(nullptr, {.message_id = ErrorCodeToStringId(UrlError::DiskFull)});
}

void EngineHost::OnLowMemory() { instance_.Raise(ZUPO_EVENT_LOW_MEMORY); }

bool EngineHost::HasText() { return instance_.Raise(ZUPO_EVENT_CLIPBOARD_HAS_TEXT); }

Status EngineHost::SetText(WideView text) {
  return instance_.Raise(ZUPO_EVENT_CLIPBOARD_SET_TEXT, {}, WideString(text)) ? STATUS_OK : STATUS_ERROR;
}

std::optional<WideString> EngineHost::GetText() {
  std::optional<WideString> text;
  instance_.Raise(ZUPO_EVENT_CLIPBOARD_GET_TEXT, {}, ZupoClipboardRequest{&text});
  return text;
}

Status EngineHost::CreateUiWindow(WindowCommander& commander, const UiWindowRequest& request) {
  ZupoWindowEntry* const opener = instance_.FindWindowEntry(request.opener);
  if (!opener) return STATUS_ERROR;
  if (!request.address.empty() && DocPrefs::Get().Boolean(DocPref::IgnoreTarget)) {
    // The page chose this address, so it gets the checks of a link and not those of a typed one.
    WindowCommander& source = opener->Commander();
    source.OpenURLWithReferrer(request.address, source.GetCurrentUrlName(), false);
    return STATUS_ERROR;
  }
  const ZupoNewWindow report{request.address, request.size, request.in_background};
  if (!instance_.Raise(ZUPO_EVENT_NEW_WINDOW_REQUEST, opener->Handle(), report)) return STATUS_ERROR;

  ZupoWindowEntry& entry = instance_.CreateWindowEntry(opener->Screen(), &commander);
  if (!entry.HasView()) entry.SetRect(Rect::At({}, request.size));
  if (request.in_background)
    entry.PlatformWindow().Lower();
  else
    commander.FocusView();
  if (!instance_.Raise(ZUPO_EVENT_WINDOW_CREATED, entry.Handle(), report)) {
    instance_.DestroyWindowEntry(entry.Handle());
    return STATUS_ERROR;
  }
  entry.AdoptCommander();
  return STATUS_OK;
}

void EngineHost::CloseUiWindow(WindowCommander& commander) {
  instance_.Raise(ZUPO_EVENT_CLOSE_WINDOW, instance_.HandleOf(&commander));
}

void EngineHost::OnOverlayPosition(const Rect& rect) { instance_.Raise(ZUPO_EVENT_OVERLAY_RECT, {}, rect); }

void EngineHost::OnOverlayShown(bool shown) {
  instance_.Raise(shown ? ZUPO_EVENT_OVERLAY_SHOW : ZUPO_EVENT_OVERLAY_HIDE);
}

}  // namespace torvi
