#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "embedding/api/events.h"
#include "platform/windows/top_level_window.h"
#include "platform/windows/window_timer.h"
#include "shell/device/notification_silencer.h"
#include "shell/main_window/commands.h"
#include "shell/main_window/settings_record.h"
#include "shell/main_window/tab_record.h"

namespace torvi {

class BottomChrome;
class MenuBar;
class PageView;
class Toolbar;
class TransferList;

/// The browser's one top-level window: the page between the two bars, and the tabs. Any call that shows a dialog
/// handles events meanwhile, so across one a tab is held by its ZupoWindow and never by pointer.
class MainWindow : public platform::TopLevelWindow {
 public:
  enum class Target { CurrentTab, NewTab };

  /// Needs the engine, and raises when it gets no screen or no first tab from that.
  MainWindow();
  ~MainWindow() override;

  static MainWindow& Get() { return *TryGet(); }
  static MainWindow* TryGet();

  // Commands.
  /// Carries it out once the caller has returned to the loop.
  void PostCommand(MainCommand command);
  void HandleCommand(MainCommand command);
  /// Takes an address or a search as it is typed. False when a new tab was refused, which the user has been told.
  bool OpenUrl(WideView address, Target target = Target::CurrentTab);
  /// Acts on the command line of this start, or of a later one.
  /// A start's own line opens the start page when it names no address, unless `with_start_page` is false.
  void OpenCommandLine(WideView command_line, bool handed_over, bool with_start_page = true);
  void OpenHelpTab();
  void HandlePlatformEvent(const ZupoEvent& event);
  /// Stores the settings and ends the program.
  void Close();

  // Tabs.
  /// In the order of their making. There is always a current one.
  const std::vector<std::unique_ptr<TabRecord>>& Tabs() const { return tabs_; }
  TabRecord& CurrentTab() const { return *tab_order_.front(); }
  ZupoWindow CurrentApiWindow() const { return CurrentTab().GetWindow(); }
  TabRecord* FindTabByWindow(ZupoWindow window) const;
  bool IsHelpTabCurrent() const { return CurrentApiWindow() == help_tab_; }
  /// Whether another ordinary tab may be opened.
  bool HasRoomForTab() const;
  /// How many tabs may be open at once.
  size_t TabLimit() const { return tab_limit_; }
  /// Makes an empty tab, or one for a window of the engine, and shows it. Null when it is refused.
  TabRecord* CreateTab(TabKind kind = TabKind::Ordinary, ZupoWindow window = ZupoWindow::None);
  void SelectTab(size_t index);
  void CloseTab(ZupoWindow window);

  // The special tab, of which there is at most one.
  bool HasSpecialTab() const { return FindTabByWindow(special_tab_) != nullptr; }
  void OpenSettingsPage();
  /// Shows the source of the current page.
  void OpenPageInfo();
  /// Its OK and Cancel keys.
  void CloseSpecialTab(bool accepted);

  // The screen.
  /// Whatever the "Auto Fullscreen" setting says.
  void SetFullScreenMode(bool on);
  /// Goes to full screen after the delay, if that setting is on and the user leaves the bars alone.
  void ArmAutoFullScreen(int delay_ms = 3000);
  void StopIdleTimer() { idle_timer_.Stop(); }
  void SetRotation(bool rotated);
  /// Turns the address field into the field for finding in the page, and back.
  void SetFindMode(bool on);
  /// Gives the keys back to the page.
  void FocusPage();

  PageView& GetPageView() const { return *page_view_; }
  Toolbar& GetToolbar() const { return *toolbar_; }
  TransferList& GetTransfers() const { return *transfers_; }
  const SettingsRecord& GetSettings() const { return settings_; }
  SettingsRecord& GetSettings() { return settings_; }
  /// The tab that the settings page was opened from, while it is open.
  ZupoWindow SettingsOpener() const { return settings_visit_.opener; }

 protected:
  void OnLayout() override;
  void OnScreenChanged() override;
  void OnActivate(bool active) override;
  void OnForegroundChanged(bool in_front) override;
  void OnCloseRequest() override { Close(); }
  bool OnKeyUp(const platform::KeyEvent& event) override;

 private:
  void OnIdleTimer();
  void OnPanStarted();
  void OnRotationChanged();
  void UpdateTitle();
  /// Makes the bars tell the state of the current tab.
  void UpdateChrome();

  size_t CountOrdinaryTabs() const;
  /// False when there is no special tab to switch to.
  bool ReturnToSpecialTab();
  /// Tells the user when there is no room.
  bool CheckTabLimit();
  /// Whatever the limit says.
  TabRecord* AddTab(TabKind kind, ZupoWindow window = ZupoWindow::None);
  void SwitchToTab(TabRecord& tab);
  void ShowPageBackground();
  TabRecord* CreateSpecialTab(TabKind kind);
  void OnSpecialTabClosed(TabKind kind);

  void OpenHandedOverHomePage();
  void OpenHandedOverAddress(WideView address, Target target);
  /// Closes what stands in the way of an address from outside. False when the user wants to keep it.
  bool ConfirmBeforeOpen();
  bool ConfirmLosingInput();
  void CloseDialogs();
  void SetLayoutMode(ZupoLayoutMode mode);
  void SavePage();
  void OnExitCommand();

  /// False for an event that only concerns a tab's record.
  bool HandleRequest(const ZupoEvent& event);
  void OnTabEvent(TabRecord& tab, const ZupoEvent& event);
  void OnLoadingFinished(const ZupoLoading& report);
  void OnAddressChanged(TabRecord& tab);
  void OnPageIcon(const TabRecord& tab);
  void OnContextMenu(const ZupoEvent& event);
  void OnDialogRequest(const ZupoEvent& event);
  void ShowQueuedDialogs();
  void OnLowMemory();

  SettingsRecord settings_;
  NotificationSilencer notification_silencer_;
  std::unique_ptr<PageView> page_view_;
  std::vector<std::unique_ptr<TabRecord>> tabs_;
  std::vector<TabRecord*> tab_order_;  // The most recently shown first.
  std::unique_ptr<Toolbar> toolbar_;
  std::unique_ptr<BottomChrome> bottom_chrome_;
  /// In the bottom chrome's place while the input panel is up.
  std::unique_ptr<MenuBar> menu_bar_;
  std::unique_ptr<TransferList> transfers_;
  size_t tab_limit_ = 0;
  ZupoWindow help_tab_ = ZupoWindow::None;
  ZupoWindow special_tab_ = ZupoWindow::None;

  /// What opening the settings page has changed, to be put back.
  struct SettingsVisit {
    ZupoWindow opener = ZupoWindow::None;
    bool scripting_was_disabled = false;
    bool pen_selected_text = false;
    bool accepted = false;
  };
  SettingsVisit settings_visit_;

  platform::WindowTimer idle_timer_{[this] { OnIdleTimer(); }};
  platform::WindowTimer special_tab_timer_{[this] { CloseTab(special_tab_); }};
  int64_t load_start_ms_ = 0;
  bool rotated_ = false;
  bool find_mode_ = false;
  // Leaving find mode names the product after the page's title, until the title, the tab or the activation changes.
  bool title_names_product_ = false;
  bool keep_address_text_ = false;
  bool activate_on_hand_over_ = true;
  // Each of these keeps a second box from opening over the first.
  bool confirmation_shown_ = false;
  bool tab_limit_shown_ = false;
  bool low_memory_shown_ = false;
  bool page_dialog_shown_ = false;
};

}  // namespace torvi
