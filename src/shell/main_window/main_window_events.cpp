// What the main window does about the engine's events.
#include <algorithm>
#include <utility>

#include "foundation/strings/ascii.h"
#include "platform/controls/notification.h"
#include "platform/services/device_clock.h"
#include "platform/windows/window_manager.h"
#include "shell/chrome/bottom_chrome.h"
#include "shell/chrome/context_menu.h"
#include "shell/chrome/toolbar.h"
#include "shell/device/device_link.h"
#include "shell/dialogs/message_dialogs.h"
#include "shell/dialogs/vasp_dialogs.h"
#include "shell/files/page_icons.h"
#include "shell/framework/localized_string.h"
#include "shell/main_window/engine_questions.h"
#include "shell/main_window/main_window.h"
#include "shell/main_window/settings_bridge.h"
#include "shell/page/page_view.h"
#include "shell/panels/transfer_list.h"
#include "shell/shell_string_ids.h"

namespace torvi {
namespace {

constexpr uint32_t kTextLowMemoryTitle = 0x3DDC390C;
constexpr uint32_t kTextLowMemory = 0x981C5A5E;
/// The bars stay at least this long after a load has begun.
constexpr int kBarsAfterLoadStartMs = 5000;
constexpr int kLoadFailureShownMs = 5000;

/// Puts the questions that are the same whichever tab asks them. False for any other event.
bool AskUser(const ZupoEvent& event) {
  switch (event.code) {
    case ZUPO_EVENT_AUTHENTICATION_REQUEST: AskAuthentication(event.Get<ZupoAuthentication>()); break;
    case ZUPO_EVENT_INSECURE_FORM_WARNING: AskAboutInsecureForm(event.Get<ZupoFormWarning>()); break;
    case ZUPO_EVENT_MESSAGE_BOX: AskDialogRequest(event.Get<ZupoDialog>(), event.window); break;
    case ZUPO_EVENT_VASP_LOGIN_PROMPT: AskToStoreLogin(); break;
    case ZUPO_EVENT_VASP_CHOOSE_LOGIN: AskWhichLogin(event.Get<ZupoLoginChoice>()); break;
    case ZUPO_EVENT_OPEN_WITH_OTHER_PROGRAM: OpenWithShell(event.Get<WideString>()); break;
    // A link that ParseDeviceLink cannot read is dropped, yet the event still counts as handled,
    // so neither HandleRequest nor a tab sees it.
    case ZUPO_EVENT_PHONE_LINK:
      if (const auto link = ParseDeviceLink(event.Get<WideString>())) HandleDeviceLink(*link);
      break;
    case ZUPO_EVENT_VASP_DIALOG:
      // The name is compared without regard to case. Any other name opens nothing, but its event
      // is used up all the same.
      if (EqualsIgnoreCase(event.Get<ZupoNamedDialog>().name, "PasswordManagementDlg")) VaspListDialog::Run();
      break;
    default: return false;
  }
  return true;
}

}  // namespace

// Offers the event to the page view, then to AskUser, then to HandleRequest, and stops at the
// first that returns true. What is left goes to the tab of the event's window, and is dropped when
// no tab has that window.
void MainWindow::HandlePlatformEvent(const ZupoEvent& event) {
  if (page_view_->HandleEvent(event) || AskUser(event) || HandleRequest(event)) return;
  if (TabRecord* tab = FindTabByWindow(event.window)) OnTabEvent(*tab, event);
}

bool MainWindow::HandleRequest(const ZupoEvent& event) {
  switch (event.code) {
    case ZUPO_EVENT_CLOSE_WINDOW: CloseTab(event.window); break;
    case ZUPO_EVENT_WINDOW_CREATED: CreateTab(TabKind::Ordinary, event.window); break;
    case ZUPO_EVENT_DOWNLOAD_REQUEST:
    case ZUPO_EVENT_TRANSFER_DATA:
    case ZUPO_EVENT_TRANSFER_STATE: transfers_->HandleEvent(event); break;
    case ZUPO_EVENT_CONTEXT_MENU: OnContextMenu(event); break;
    case ZUPO_EVENT_INPUT_MODE: {
      // The third and sixth properties keep the text of the Go-to dialog; the tab hears the others.
      const UiInputModeRecord& record = event.Get<UiInputModeRecord>();
      // The indexes count from zero, so 2 and 5 are the third and sixth. With both at zero, false
      // lets the event go on to OnTabEvent. Otherwise it ends here, and the flag holds for the
      // Go-to dialog until OpenUrl clears it.
      if (record.properties[2] == 0 && record.properties[5] == 0) return false;
      keep_address_text_ = true;
      break;
    }
    case ZUPO_EVENT_DIALOG_REQUEST: OnDialogRequest(event); break;
    case ZUPO_EVENT_SETTINGS_BRIDGE_REQUEST: {
      const TabRecord* tab = FindTabByWindow(event.window);
      // Both tests are needed: the kind tells what the tab was made for, the address what it shows
      // now. A window without a tab gives false.
      const bool from_settings_page =
          tab && tab->GetKind() == TabKind::Settings && tab->GetAddress().starts_with(kSettingsPageAddress);
      if (const auto reply = AnswerSettingsBridgeRequest(*this, event.Get<WideString>(), from_settings_page))
        ZupoPageScriptCall(reply->event_name, reply->text);
      break;
    }
    // Works for one hand-over: OpenCommandLine sets the flag back to true as it reads it, so only
    // the next address leaves the other program in front.
    case ZUPO_EVENT_CONTENT_HANDOFF: activate_on_hand_over_ = false; break;
    case ZUPO_EVENT_LOW_MEMORY: OnLowMemory(); break;
    default: return false;
  }
  return true;
}

void MainWindow::OnTabEvent(TabRecord& tab, const ZupoEvent& event) {
  // Comes first, and for background tabs too, because the handlers below read the address and the
  // loading state from the record.
  tab.UpdateFromEvent(event);
  // Address changes and page icons are dealt with before the test for the current tab, as both
  // matter for a tab in the background. Everything after that test only changes what the bars and
  // the page view show.
  if (event.code == ZUPO_EVENT_URL_CHANGED) return OnAddressChanged(tab);
  if (event.code == ZUPO_EVENT_PAGE_ICON && event.Get<bool>()) return OnPageIcon(tab);
  if (&tab != &CurrentTab()) return;
  switch (event.code) {
    case ZUPO_EVENT_LOADING_STARTED:
      // The bars stay while the page loads. ArmAutoFullScreen refuses a loading tab, so the
      // countdown begins again in OnLoadingFinished.
      StopIdleTimer();
      load_start_ms_ = platform::GetClock().TickMs();
      page_view_->Progress().Start();
      return UpdateChrome();
    case ZUPO_EVENT_LOADING_PROGRESS: return page_view_->Progress().SetPercent(event.Get<ZupoLoading>().percent);
    case ZUPO_EVENT_LOADING_FINISHED: return OnLoadingFinished(event.Get<ZupoLoading>());
    case ZUPO_EVENT_TITLE_CHANGED: title_names_product_ = false; return UpdateChrome();
    case ZUPO_EVENT_SECURITY_LEVEL: return UpdateChrome();
    case ZUPO_EVENT_HISTORY_STATE: return bottom_chrome_->SetBackEnabled(event.Get<ZupoHistoryInfo>().before > 0);
    default: return;
  }
}

void MainWindow::OnAddressChanged(TabRecord& tab) {
  // A settings tab that has moved to another address is closed, even in the background; a blank
  // one may stay. The return matters, since the code below must not use a tab that has just been
  // closed.
  if (tab.GetKind() == TabKind::Settings && !tab.IsBlank() && !tab.GetAddress().starts_with(kSettingsPageAddress))
    return CloseTab(tab.GetWindow());
  if (&tab != &CurrentTab()) return;
  if (tab.IsLoading()) StopIdleTimer();
  UpdateChrome();
  // When the engine has no history to report, a default record takes its place, so the button's
  // state is set in either case.
  bottom_chrome_->SetBackEnabled(ZupoWindowGetHistoryInfo(tab.GetWindow()).value_or(ZupoHistoryInfo{}).before > 0);
}

void MainWindow::OnLoadingFinished(const ZupoLoading& report) {
  // A load can fail after part of the page has come (a transfer cut short, a damaged body): what is shown is then not
  // the whole page, and the user must be told so. A page about the failure says it itself, and a notice over the
  // address field would only hide the field and take the tap meant for it.
  if (report.failure_message_id != 0 && !report.shows_error_page)
    platform::WindowManager::Get().ShowNotification({.title = GetLocalizedString(kTextProductName),
                                                     .text = GetLocalizedString(report.failure_message_id),
                                                     .duration_ms = kLoadFailureShownMs});
  page_view_->Progress().Finish();
  ShowPageBackground();
  UpdateChrome();
  // What remains of the five seconds since the load began. A load from 10000 to 12000 leaves 3000
  // ms; one that ends at 17000 gives -2000, which is raised to 0, so the timer gets no negative
  // delay.
  const int64_t left = load_start_ms_ + kBarsAfterLoadStartMs - platform::GetClock().TickMs();
  ArmAutoFullScreen(static_cast<int>(std::max<int64_t>(left, 0)));
}

void MainWindow::OnPageIcon(const TabRecord& tab) {
  // The event only says that there is an icon; the picture is fetched here, and without one the
  // stored icon and the toolbar stay as they are.
  const auto icon = ZupoWindowGetPageIcon(tab.GetWindow());
  if (!icon) return;
  SavePageIcon(tab.GetAddress(), *icon);
  toolbar_->UpdatePageIcon();
}

void MainWindow::OnContextMenu(const ZupoEvent& event) {
  // A request that comes while the window is inactive is dropped, not kept for later.
  if (!IsActive()) return;
  const auto& request = event.Get<ZupoContextMenu>();
  // Set before the menu is shown and emptied after the call, so the mark does not outlast it. A
  // request without a position puts the menu at the centre of the page view.
  page_view_->SetHeldLink(request.link_area);
  ContextMenu::ShowForPage(
      request, request.position ? page_view_->BufferToScreen(*request.position) : page_view_->ScreenRect().Center());
  page_view_->SetHeldLink({});
}

void MainWindow::OnDialogRequest(const ZupoEvent& event) {
  const auto& dialog = event.Get<ZupoDialog>();
  // A connection that all tabs may be waiting for cannot wait for one of them to be shown.
  if (event.window == ZupoWindow::None || dialog.kind == ZupoDialogKind::Certificate ||
      dialog.kind == ZupoDialogKind::ClientCertificate)
    return AskDialogRequest(dialog, event.window);
  TabRecord* const tab = FindTabByWindow(event.window);
  // The engine still gets its answer when the asking tab is gone: the request is cancelled instead
  // of being left open.
  if (!tab) return ZupoUiRequestAnswer(dialog.request, ZupoAnswer::Cancel);
  // Every other question goes through the tab's queue, even for the current tab. One from a
  // background tab waits there, because ShowQueuedDialogs takes only from the current tab.
  tab->QueueDialog(dialog);
  ShowQueuedDialogs();
}

void MainWindow::ShowQueuedDialogs() {
  // A dialog handles events while it is open, so this can be called again from inside the loop.
  // The inner call returns at once, and the outer loop finds the new question. The loop asks for
  // the current tab on each round, so a change of tab during a dialog moves it to that tab's
  // queue.
  if (std::exchange(page_dialog_shown_, true)) return;
  while (const auto dialog = CurrentTab().TakeDialog()) AskDialogRequest(*dialog, CurrentApiWindow());
  page_dialog_shown_ = false;
}

void MainWindow::OnLowMemory() {
  // Further reports that arrive while the notice is open are dropped; the next one after it closes
  // shows it again.
  if (std::exchange(low_memory_shown_, true)) return;
  NoticeDialog::Run(GetLocalizedString(kTextLowMemoryTitle), GetLocalizedString(kTextLowMemory),
                    NoticeDialog::Kind::Info);
  low_memory_shown_ = false;
}

}  // namespace torvi
