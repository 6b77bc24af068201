// The main window's commands, and the command lines that other starts of the program hand over.
#include <algorithm>
#include <utility>

#include "embedding/api/credentials.h"
#include "embedding/api/stores.h"
#include "platform/controls/notification.h"
#include "platform/windows/window_manager.h"
#include "shell/app/command_line.h"
#include "shell/chrome/address_dialog.h"
#include "shell/device/device_settings.h"
#include "shell/dialogs/message_dialogs.h"
#include "shell/dialogs/vasp_dialogs.h"
#include "shell/files/paths.h"
#include "shell/framework/dialog_base.h"
#include "shell/main_window/main_window.h"
#include "shell/panels/bookmark_edit_dialog.h"
#include "shell/panels/bookmark_manager.h"
#include "shell/panels/transfer_list.h"
#include "shell/shell_string_ids.h"

namespace torvi {
namespace {

using platform::WindowManager;

constexpr uint32_t kTextSavePageCaption = 0xCAF2D1FA;
constexpr uint32_t kTextRetitleSavedPage = 0xD462553F;
constexpr uint32_t kTextPageNotSaved = 0x51E11005;
constexpr uint32_t kTextOpenPageCaption = 0xDF9CB8D9;
constexpr uint32_t kTextLoseInput = 0xD3476F27;

/// A start must show some page; Home and a hand-over of "/home" go nowhere without one.
WideString StartPage() {
  const WideString address = ReadHomePageFromRegistry();
  return address.empty() ? WideString(kBlankPageAddress) : address;
}

/// Adds the page to the saved pages.
bool StorePage(ZupoWindow window, ZupoNode page) {
  constexpr ZupoHotlist kList = ZupoHotlist::SavedPages;
  page.short_name = MakeSavedPagePath(ZupoWindowGetSaveFileName(window));
  if (!ZupoWindowSavePage(window, /*with_files=*/true, page.short_name)) return false;
  return ZupoHotlistAdd(kList, 0, page) != 0 && ZupoHotlistSave(kList);
}

/// A page saved before keeps its saved copy, which takes the title that the page has now.
bool RetitleSavedPage(ZupoNodeId earlier, WideView title) {
  constexpr ZupoHotlist kList = ZupoHotlist::SavedPages;
  std::optional<ZupoNode> entry = ZupoHotlistGetNode(kList, earlier);
  if (!entry) return false;
  entry->title = title;
  return ZupoHotlistUpdate(kList, earlier, *entry) && ZupoHotlistSave(kList);
}

}  // namespace

void MainWindow::PostCommand(MainCommand command) {
  WindowManager::Get().Post([this, command] { HandleCommand(command); });
}

void MainWindow::HandleCommand(MainCommand command) {
  TabRecord& tab = CurrentTab();
  const ZupoWindow window = tab.GetWindow();
  switch (command) {
    case MainCommand::ApplySettings: ZupoPageScriptCall(u"ApplySettings", u"Test"); break;
    case MainCommand::GoTo: AddressDialog::Run(keep_address_text_); break;
    case MainCommand::Home:
      if (const WideString home = ReadHomePageFromRegistry(); !home.empty()) OpenUrl(home);
      break;
    case MainCommand::BookmarkPage:
      BookmarkEditDialog::RunForPage(WideString(tab.GetTitle()), WideString(tab.GetAddress()));
      break;
    case MainCommand::Stop: ZupoWindowStop(window); break;
    case MainCommand::Back: ZupoWindowBack(window); break;
    case MainCommand::Forward: ZupoWindowForward(window); break;
    case MainCommand::Reload: ZupoWindowReload(window); break;
    case MainCommand::GoToTop: ZupoWindowScrollTo(window, {}); break;
    case MainCommand::Transfers: transfers_->ShowWindow(); break;
    case MainCommand::About: OpenUrl(u"torvi:about", Target::NewTab); break;
    case MainCommand::NewTab: OpenUrl(kBlankPageAddress, Target::NewTab); break;
    case MainCommand::SmallScreenMode: SetLayoutMode(ZupoLayoutMode::SmallScreen); break;
    case MainCommand::DesktopMode: SetLayoutMode(ZupoLayoutMode::Desktop); break;
    case MainCommand::SingleColumnMode: SetLayoutMode(ZupoLayoutMode::SingleColumn); break;
    case MainCommand::Exit: OnExitCommand(); break;
    case MainCommand::SavePage: SavePage(); break;
    case MainCommand::ManageBookmarks: BookmarkManager::Run(ZupoHotlist::Bookmarks); break;
    case MainCommand::Passwords: VaspListDialog::Run(); break;
    case MainCommand::ViewSource:
      if (CheckTabLimit()) ZupoWindowViewSource(window);
      break;
    case MainCommand::FillLogin: ZupoVaspFillPage(window); break;
    case MainCommand::CloseTab:
      if (tabs_.size() > 1 || IsHelpTabCurrent()) CloseTab(window);
      break;
    case MainCommand::Help: OpenUrl(GetHelpAddress(), Target::NewTab); break;
    // The command belongs to the automatic full screen, and does nothing while the user has turned that off.
    case MainCommand::ToggleFullScreen:
      if (settings_.AutoFullscreen()) SetFullScreenMode(!IsFullScreen());
      break;
  }
}

void MainWindow::SetLayoutMode(ZupoLayoutMode mode) {
  CurrentTab().SetLayoutMode(mode);
  UpdateChrome();
}

bool MainWindow::OpenUrl(WideView address, Target target) {
  // The engine reads what follows the address's start, blanks at its end included.
  const WideString trimmed(address.substr(std::min(address.find_first_not_of(u' '), address.size())));
  // The settings page's tab has privileges that no other address may get.
  if (CurrentTab().IsSpecial()) CloseTab(special_tab_);
  if (target == Target::NewTab && !CreateTab()) return false;
  ZupoWindowStop(CurrentApiWindow());
  ZupoWindowOpenUrl(CurrentApiWindow(), trimmed);
  keep_address_text_ = false;
  return true;
}

void MainWindow::OpenHelpTab() {
  if (TabRecord* tab = FindTabByWindow(help_tab_)) return SwitchToTab(*tab);
  if (!AddTab(TabKind::Ordinary)) return;
  help_tab_ = CurrentApiWindow();
  OpenUrl(GetHelpAddress());
  UpdateChrome();
}

void MainWindow::OnExitCommand() {
  const ExitDialog::Answer answer = ExitDialog::Run();
  if (answer == ExitDialog::Answer::Exit) Close();
  if (answer == ExitDialog::Answer::Minimize) WindowManager::Get().Minimize();
}

void MainWindow::SavePage() {
  const TabRecord& tab = CurrentTab();
  const ZupoWindow window = tab.GetWindow();
  const ZupoNode page{tab.GetTitle().empty() ? tab.GetAddress() : tab.GetTitle(), tab.GetAddress()};
  const WideString caption = GetLocalizedString(kTextSavePageCaption);
  const ZupoNodeId earlier = ZupoHotlistFindByUrl(ZupoHotlist::SavedPages, page.address);
  if (earlier && !ConfirmDialog::Run(caption, GetLocalizedString(kTextRetitleSavedPage))) return;
  // A page that is saved shows nothing more; one that could not be stored must not pass for saved.
  if (!(earlier ? RetitleSavedPage(earlier, page.title) : StorePage(window, page)))
    MessageDialog::Run(caption, GetLocalizedString(kTextPageNotSaved));
}

void MainWindow::OpenCommandLine(WideView command_line, bool handed_over, bool with_start_page) {
  using Kind = StartRequest::Kind;
  const StartRequest request = ParseCommandLine(command_line, handed_over);
  if (!handed_over) {
    if (request.kind == Kind::Address) {
      OpenUrl(request.address);
    } else if (with_start_page || request.kind == Kind::Bookmarks) {
      OpenUrl(StartPage());
    }
    if (request.kind == Kind::Bookmarks) PostCommand(MainCommand::ManageBookmarks);
    return;
  }
  if (request.kind == Kind::Widget) {
    WindowManager::Get().BringToForeground();
    activate_on_hand_over_ = true;
    // Opening it closes the settings page, which must not lose what the user typed there unasked.
    if (ConfirmBeforeOpen()) OpenHandedOverAddress(request.address, Target::NewTab);
    return;
  }
  // A program to which the browser has just handed some content is left in front.
  if (std::exchange(activate_on_hand_over_, true) || request.kind != Kind::Address)
    WindowManager::Get().BringToForeground();
  if (request.kind == Kind::Nothing || !ConfirmBeforeOpen()) return;
  if (request.kind == Kind::Bookmarks) return PostCommand(MainCommand::ManageBookmarks);
  if (request.kind == Kind::HomePage) return OpenHandedOverHomePage();
  OpenHandedOverAddress(request.address, request.in_current_tab ? Target::CurrentTab : Target::NewTab);
}

void MainWindow::OpenHandedOverHomePage() {
  const WideString home = ReadHomePageFromRegistry();
  if (home.empty()) return;
  const auto tab = std::ranges::find(tabs_, home, &TabRecord::GetAddress);
  if (tab == tabs_.end()) return OpenHandedOverAddress(home, Target::NewTab);
  SelectTab(tab - tabs_.begin());
}

void MainWindow::OpenHandedOverAddress(WideView address, Target target) {
  FocusPage();
  OpenUrl(address, HasRoomForTab() ? target : Target::CurrentTab);
}

bool MainWindow::ConfirmBeforeOpen() {
  if (confirmation_shown_) return false;
  const bool could_lose_input = CurrentTab().GetKind() == TabKind::Settings ||
                                std::ranges::any_of(DialogBase::OpenDialogs(), &DialogBase::HasEditField);
  if (could_lose_input && !ConfirmLosingInput()) return false;
  CloseDialogs();
  CloseTab(special_tab_);
  return true;
}

bool MainWindow::ConfirmLosingInput() {
  confirmation_shown_ = true;
  const bool accepted =
      ConfirmDialog::Run(GetLocalizedString(kTextOpenPageCaption), GetLocalizedString(kTextLoseInput));
  confirmation_shown_ = false;
  return accepted;
}

void MainWindow::CloseDialogs() {
  // Closing one may destroy others, so the list is fetched anew each time.
  for (size_t left = DialogBase::OpenDialogs().size(); left > 0; --left) {
    if (const auto open = DialogBase::OpenDialogs(); !open.empty()) open.back()->Close(kCommandCancel);
  }
}

}  // namespace torvi
