// The main window's tabs, and the special tab among them.
#include <algorithm>
#include <utility>

#include "embedding/api/screens.h"
#include "embedding/api/settings.h"
#include "embedding/api/views.h"
#include "platform/windows/window_manager.h"
#include "shell/chrome/bottom_chrome.h"
#include "shell/dialogs/message_dialogs.h"
#include "shell/main_window/main_window.h"
#include "shell/main_window/settings_bridge.h"
#include "shell/page/page_view.h"
#include "shell/shell_string_ids.h"

namespace torvi {
namespace {

constexpr uint32_t kTextTabLimit = 0x840D2072;
constexpr WideView kTabLimitCaption = u"Torvi";
/// The settings page stores its values and then closes itself; one that does not is closed after this time.
constexpr int kApplySettingsMs = 2000;

}  // namespace

TabRecord* MainWindow::FindTabByWindow(ZupoWindow window) const {
  const auto tab = std::ranges::find(tabs_, window, &TabRecord::GetWindow);
  return tab == tabs_.end() ? nullptr : tab->get();
}

size_t MainWindow::CountOrdinaryTabs() const {
  return std::ranges::count(tabs_, TabKind::Ordinary, &TabRecord::GetKind);
}

// The settings page and a page's information take a place too, though the tab button does not count them.
bool MainWindow::HasRoomForTab() const { return tabs_.size() < tab_limit_; }

bool MainWindow::CheckTabLimit() {
  if (HasRoomForTab()) return true;
  if (std::exchange(tab_limit_shown_, true)) return false;
  MessageDialog::Run(kTabLimitCaption, GetLocalizedString(kTextTabLimit));
  tab_limit_shown_ = false;
  return false;
}

TabRecord* MainWindow::CreateTab(TabKind kind, ZupoWindow window) {
  // The settings page may open what it links to whatever the limit.
  const bool from_special_tab = !tab_order_.empty() && CurrentTab().IsSpecial();
  if (kind == TabKind::Ordinary && !from_special_tab && !HasRoomForTab()) {
    ZupoWindowDestroy(window);
    ZupoViewRedraw(CurrentApiWindow());
    CheckTabLimit();
    return nullptr;
  }
  return AddTab(kind, window);
}

TabRecord* MainWindow::AddTab(TabKind kind, ZupoWindow window) {
  if (window == ZupoWindow::None) window = ZupoWindowCreate(page_view_->GetScreen());
  if (!ZupoViewEnsure(window)) return nullptr;
  TabRecord& tab = *tabs_.emplace_back(std::make_unique<TabRecord>(window, kind));
  ZupoWindowSetRect(window, page_view_->BufferBounds());
  ZupoWindowLayoutFlagOn(window);
  ZupoWindowSetScriptingDisabled(window, kind != TabKind::Settings && !ZupoGetSetting(ZupoSetting::Scripting));
  SwitchToTab(tab);
  return &tab;
}

void MainWindow::SelectTab(size_t index) {
  if (index < tabs_.size() && tabs_[index].get() != &CurrentTab()) SwitchToTab(*tabs_[index]);
}

void MainWindow::SwitchToTab(TabRecord& tab) {
  if (!tab_order_.empty()) {
    SetFindMode(false);
    ZupoViewRedrawOff(CurrentApiWindow());
  }
  title_names_product_ = false;
  std::erase(tab_order_, &tab);
  tab_order_.insert(tab_order_.begin(), &tab);
  ZupoViewRedraw(tab.GetWindow());
  page_view_->ShowTab(tab.GetWindow());
  if (tab.IsLoading())
    page_view_->Progress().Start();
  else
    page_view_->Progress().Cancel();
  ShowPageBackground();

  // The settings page and a page's information need their bars; another tab keeps the bars as they are.
  if (tab.IsSpecial()) SetFullScreenMode(false);
  StopIdleTimer();
  if (!IsFullScreen() && !platform::WindowManager::Get().IsInputPanelShown()) ArmAutoFullScreen();
  FocusPage();
  UpdateChrome();
  bottom_chrome_->SetBackEnabled(ZupoWindowGetHistoryInfo(tab.GetWindow()).value_or(ZupoHistoryInfo{}).before > 0);
  RequestLayout();
  platform::WindowManager::Get().Post([this] { ShowQueuedDialogs(); });
}

void MainWindow::ShowPageBackground() {
  if (const auto color = ZupoWindowGetBackgroundColor(CurrentApiWindow()))
    ZupoScreenSetBackgroundColor(page_view_->GetScreen(), *color);
}

void MainWindow::CloseTab(ZupoWindow window) {
  TabRecord* const tab = FindTabByWindow(window);
  if (!tab) return;
  if (tabs_.size() == 1) {
    if (!AddTab(TabKind::Ordinary)) return;
    OpenUrl(kBlankPageAddress);
  } else if (tab == &CurrentTab()) {
    SwitchToTab(*tab_order_[1]);
  }
  const TabKind kind = tab->GetKind();
  std::erase(tab_order_, tab);
  std::erase_if(tabs_, [tab](const auto& owned) { return owned.get() == tab; });
  if (window == help_tab_) help_tab_ = ZupoWindow::None;
  if (window == special_tab_) OnSpecialTabClosed(kind);
  UpdateChrome();
}

TabRecord* MainWindow::CreateSpecialTab(TabKind kind) {
  CloseTab(special_tab_);
  TabRecord* const tab = AddTab(kind);
  if (!tab) return nullptr;
  special_tab_ = tab->GetWindow();
  ZupoWindowSetImageMode(special_tab_, ZupoImageMode::All);
  tab->SetLayoutMode(ZupoLayoutMode::Desktop);
  platform::WindowManager::Get().HideInputPanel();
  return tab;
}

bool MainWindow::ReturnToSpecialTab() {
  TabRecord* const tab = FindTabByWindow(special_tab_);
  if (tab) SwitchToTab(*tab);
  return tab != nullptr;
}

// While the settings page or a page's information is open, asking for either goes back to it as the user left it.
void MainWindow::OpenSettingsPage() {
  if (ReturnToSpecialTab()) return;
  const ZupoWindow opener = CurrentApiWindow();
  if (!CreateSpecialTab(TabKind::Settings)) return;
  settings_visit_ = {opener, ZupoWindowGetScriptingDisabled(opener), page_view_->PenSelectsText()};
  ZupoWindowSetScriptingDisabled(opener, true);
  page_view_->SetPenSelectsText(false);
  ZupoSetSetting(ZupoSetting::MinimumFontSize, SettingsRecord::kNeutralFontSize | kZupoWithoutReformat);
  ZupoWindowSetCurrent(special_tab_);
  ZupoWindowOpenUrl(special_tab_, kSettingsPageAddress);
}

void MainWindow::OpenPageInfo() {
  if (ReturnToSpecialTab()) return;
  const ZupoWindow subject = CurrentApiWindow();
  if (!CreateSpecialTab(TabKind::PageInfo)) return;
  ZupoWindowSetLimitParagraphWidth(special_tab_, true);
  if (!ZupoWindowViewSourceIn(subject, special_tab_)) CloseTab(special_tab_);
}

void MainWindow::CloseSpecialTab(bool accepted) {
  // What the user tapped just before belongs to the page that OK applies, and that Cancel undoes.
  page_view_->FinishTap();
  if (!accepted || CurrentTab().GetKind() != TabKind::Settings || tabs_.size() == 1) return CloseTab(special_tab_);
  settings_visit_.accepted = true;
  // Back to the tab that the page was opened from, or, when that has gone, to the one seen last before.
  TabRecord* const opener = FindTabByWindow(settings_visit_.opener);
  SwitchToTab(opener ? *opener : *tab_order_[1]);
  HandleCommand(MainCommand::ApplySettings);
  platform::WindowManager::Get().SetWaitCursor(true);
  special_tab_timer_.Start(kApplySettingsMs);
}

void MainWindow::OnSpecialTabClosed(TabKind kind) {
  special_tab_ = ZupoWindow::None;
  special_tab_timer_.Stop();
  if (kind != TabKind::Settings) return;
  const SettingsVisit visit = std::exchange(settings_visit_, {});
  platform::WindowManager::Get().SetWaitCursor(false);
  ZupoWindowSetScriptingDisabled(visit.opener, visit.scripting_was_disabled);
  page_view_->SetPenSelectsText(visit.pen_selected_text);
  settings_.Apply(visit.accepted, tabs_);
  StopIdleTimer();
  ArmAutoFullScreen();
}

}  // namespace torvi
