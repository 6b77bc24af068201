#include "shell/main_window/main_window.h"

#include <algorithm>
#include <utility>

#include "embedding/api/appearance.h"
#include "embedding/api/settings.h"
#include "embedding/api/views.h"
#include "foundation/status.h"
#include "platform/kernel/named_objects.h"
#include "platform/windows/theme.h"
#include "platform/windows/window_manager.h"
#include "shell/chrome/bottom_chrome.h"
#include "shell/chrome/menu_bar.h"
#include "shell/chrome/toolbar.h"
#include "shell/device/device_settings.h"
#include "shell/files/paths.h"
#include "shell/framework/layout_metrics.h"
#include "shell/framework/skin_image_set.h"
#include "shell/page/page_view.h"
#include "shell/panels/transfer_list.h"
#include "shell/shell_string_ids.h"

namespace torvi {
namespace {

using platform::WindowManager;

constexpr int kDefaultTabLimit = 5;
constexpr WideView kAddressToTypeAfter = u"http://";
constexpr std::string_view kHomeKeyEvent = "QRXHOMEKEYEVENT_TORVI";

MainWindow* instance = nullptr;

void ApplyFirstRunSettings() {
  constexpr int kLargeScreenSide = 480;
  constexpr int kLargeScreenFontSize = 20;
  constexpr int kSmallScreenFontSize = 12;
  if (!ZupoGetSetting(ZupoSetting::BrowserFirstTimeLaunch)) return;
  ZupoSetSetting(ZupoSetting::AutoDetectNetwork, 1);
  ZupoSetSetting(ZupoSetting::BrowserFirstTimeLaunch, 0);
  WriteInstalledInfo();
  if (ZupoGetSetting(ZupoSetting::MinimumFontSize) == SettingsRecord::kNeutralFontSize) {
    const Size screen = WindowManager::Get().ScreenSize();
    ZupoSetSetting(ZupoSetting::MinimumFontSize, std::min(screen.width, screen.height) >= kLargeScreenSide
                                                     ? kLargeScreenFontSize
                                                     : kSmallScreenFontSize);
  }
  ZupoCommitSettings();
}

/// The bars are as high as the skin's Stop picture, and what they hold is measured by its height.
void TakeSkinMeasures() {
  constexpr int kDefaultSkinScaleFactor = 1;
  constexpr int kDefaultAddressBarTopOffset = 5;
  LayoutMetrics& metrics = GetLayoutMetrics();
  metrics = LayoutMetrics::OfDevice();
  metrics.TakeBarMeasures(ZupoSkinGetImage(u"Stop Enable").GetSize(),
                          ZupoSkinGetInt(u"Skin Scale Factor", kDefaultSkinScaleFactor),
                          ZupoSkinGetInt(u"Address Bar Offset Top", kDefaultAddressBarTopOffset));
}

BottomChrome::Face FaceFor(TabKind kind, bool full_screen) {
  if (kind == TabKind::Settings) return BottomChrome::Face::Settings;
  if (kind == TabKind::PageInfo) return BottomChrome::Face::PageInfo;
  return full_screen ? BottomChrome::Face::FullScreen : BottomChrome::Face::Normal;
}

/// The device's own controls speak the language of the browser and wear its skin.
void DressControls() {
  platform::theme::Words& words = platform::theme::GetWords();
  words = {.ok = GetLocalizedString(kTextOk),
           .cancel = GetLocalizedString(kTextCancel),
           .yes = GetLocalizedString(kTextYes),
           .no = GetLocalizedString(kTextNo),
           .select_all = GetLocalizedString(kTextSelectAll),
           .copy = GetLocalizedString(kTextCopy),
           .paste = GetLocalizedString(kTextPaste)};
  // Their menus, like the page's, list the commands as words alone.
}

}  // namespace

MainWindow::MainWindow() {
  DressControls();
  ApplyFirstRunSettings();
  ReadUserAgentParts();
  settings_.TakeSnapshot();
  settings_.Apply(/*commit=*/false, tabs_);
  const int tab_limit = ZupoGetSetting(ZupoSetting::MaximumAllowedTabs);
  tab_limit_ = tab_limit > 0 ? tab_limit : kDefaultTabLimit;
  TakeSkinMeasures();

  page_view_ = std::make_unique<PageView>();
  page_view_->on_pan_start = [this] { OnPanStarted(); };
  page_view_->on_back_key = [this] { HandleCommand(MainCommand::Back); };
  page_view_->on_popup_changed = [this] { RequestLayout(); };
  AddChild(*page_view_);
  instance = this;
  toolbar_ = std::make_unique<Toolbar>(*this);
  bottom_chrome_ = std::make_unique<BottomChrome>(*this);
  menu_bar_ = std::make_unique<MenuBar>(*this);
  transfers_ = std::make_unique<TransferList>(CombinePath(kProgramDataFolder, u"downloads.txt"));
  AddChild(*toolbar_);
  AddChild(*bottom_chrome_);
  AddChild(*menu_bar_);
  if (!CreateTab()) {
    instance = nullptr;
    RaiseError(STATUS_ERROR);
  }
  Show();
  LayOutIfNeeded();
  FocusPage();
}

MainWindow::~MainWindow() {
  Hide();  // While all that hears of it is still there.
  instance = nullptr;
}

MainWindow* MainWindow::TryGet() { return instance; }

void MainWindow::Close() {
  settings_.Commit();
  WindowManager::Get().Quit(0);
}

void MainWindow::FocusPage() { page_view_->SetFocus(); }

void MainWindow::OnLayout() {
  const bool has_toolbar = !IsFullScreen() && !CurrentTab().IsSpecial();
  toolbar_->SetVisible(has_toolbar);
  // In full screen the button that brings the bars back floats over the page, where it would cover a list that the
  // page has opened, its scroll arrow and its last rows.
  const bool has_input_panel = WindowManager::Get().IsInputPanelShown();
  bottom_chrome_->SetVisible(!has_input_panel && !(IsFullScreen() && page_view_->HasPopup()));
  menu_bar_->SetVisible(has_input_panel);

  const int top = has_toolbar ? toolbar_->PreferredHeight(Width()) : 0;
  if (has_toolbar) toolbar_->SetBounds({0, 0, Width(), top});
  const int bar_width = IsFullScreen() ? bottom_chrome_->PreferredWidth() : Width();
  const int bar_top = Height() - bottom_chrome_->PreferredHeight(bar_width);
  bottom_chrome_->SetBounds(Rect::FromEdges(Width() - bar_width, bar_top, Width(), Height()));
  const int menu_bar_top = Height() - menu_bar_->PreferredHeight(Width());
  menu_bar_->SetBounds(Rect::FromEdges(0, menu_bar_top, Width(), Height()));
  int page_bottom = Height();
  if (has_input_panel)
    page_bottom = menu_bar_top;
  else if (bottom_chrome_->IsVisible() && !IsFullScreen())
    page_bottom = bar_top;
  page_view_->Place(Rect::FromEdges(0, top, Width(), page_bottom));
}

void MainWindow::OnScreenChanged() {
  TopLevelWindow::OnScreenChanged();
  RequestLayout();
  if (const bool rotated = WindowManager::Get().IsRotated(); std::exchange(rotated_, rotated) != rotated)
    OnRotationChanged();
}

void MainWindow::SetRotation(bool rotated) { WindowManager::Get().SetRotated(rotated); }

void MainWindow::OnRotationChanged() {
  if (rotated_)
    notification_silencer_.Silence();
  else
    notification_silencer_.Restore();
  // The engine has to know the new viewport before it lays anything out for it.
  LayOutIfNeeded();
  for (const auto& tab : tabs_) ZupoWindowReformat(tab->GetWindow(), /*reflow_only=*/true);
}

void MainWindow::OnActivate(bool active) {
  if (!active) return StopIdleTimer();
  title_names_product_ = false;
  UpdateTitle();
  ArmAutoFullScreen();
  if (page_view_->IsEditing() && page_view_->HasFocus()) WindowManager::Get().ShowInputPanel();
}

void MainWindow::OnForegroundChanged(bool in_front) {
  // Coming back in front leaves the device's pop-ups as they were given back; the next turn of the screen decides.
  if (in_front) return ArmAutoFullScreen();
  SetFullScreenMode(false);
  StopIdleTimer();
  notification_silencer_.Restore();
  platform::NamedEvent(kHomeKeyEvent).Set();
}

bool MainWindow::OnKeyUp(const platform::KeyEvent& event) {
  if (event.key != platform::VirtualKey::F1 && event.key != platform::VirtualKey::F2) return false;
  if (bottom_chrome_->PressSoftKey(event.key) || menu_bar_->PressSoftKey(event.key)) return true;
  if (!IsFullScreen()) return false;
  SetFullScreenMode(false);
  return true;
}

void MainWindow::SetFullScreenMode(bool on) {
  constexpr int kTimeToUseBarsMs = 5000;
  if (on == IsFullScreen() || (on && CurrentTab().IsSpecial())) return;
  if (on) FocusPage();
  SetFullScreen(on);
  bottom_chrome_->SetFace(FaceFor(CurrentTab().GetKind(), on));
  RequestLayout();
  if (!on) ArmAutoFullScreen(kTimeToUseBarsMs);
}

void MainWindow::ArmAutoFullScreen(int delay_ms) {
  if (settings_.AutoFullscreen() && !CurrentTab().IsSpecial() && !CurrentTab().IsLoading()) idle_timer_.Start(delay_ms);
}

void MainWindow::OnIdleTimer() {
  // Bars that went away under the pen would lose the tap that was meant for them, and the page would move under it.
  if (platform::WindowManager::Get().IsPenDown()) return ArmAutoFullScreen();
  // Typing is done on the input panel, or, into the address field, on a keyboard slid out of the device. Without
  // either nothing can be typed, and the bars may go.
  const bool is_typing = WindowManager::Get().IsInputPanelShown() ||
                         (toolbar_ && toolbar_->IsAddressFieldFocused() && OemKeyboardSlidOut());
  if (IsActive() && !is_typing && !CurrentTab().IsBlank()) SetFullScreenMode(true);
}

void MainWindow::OnPanStarted() {
  if (settings_.AutoFullscreen()) SetFullScreenMode(true);
}

void MainWindow::SetFindMode(bool on) {
  if (std::exchange(find_mode_, on) == on) return;
  SetFullScreenMode(false);
  LayOutIfNeeded();
  toolbar_->SetFindMode(on);
  if (!on) ZupoWindowFindReset(CurrentApiWindow());
  title_names_product_ = !on;
  UpdateChrome();
}

void MainWindow::UpdateTitle() {
  constexpr size_t kTitleBeforeProductName = 100;
  if (find_mode_) return SetText(GetLocalizedString(kTextFindInPage));
  const WideString& page_title = CurrentTab().GetTitle();
  const WideString title = page_title.empty() ? DefaultWindowTitle() : page_title;
  if (!title_names_product_) return SetText(title);
  SetText(Concat(WideView(title).substr(0, kTitleBeforeProductName), u" - Torvi Browser"));
}

void MainWindow::UpdateChrome() {
  const TabRecord& tab = CurrentTab();
  UpdateTitle();
  // A tab that has no address yet offers the scheme to type after.
  toolbar_->SetAddress(tab.GetAddress().empty() ? kAddressToTypeAfter : WideView(tab.GetAddress()));
  toolbar_->SetLoading(tab.IsLoading());
  toolbar_->ShowSecurityItem(tab.IsSecure() && !find_mode_);
  toolbar_->SetCloseTabEnabled(tabs_.size() > 1 || IsHelpTabCurrent());
  bottom_chrome_->SetFace(FaceFor(tab.GetKind(), IsFullScreen()));
  bottom_chrome_->SetTabCount(CountOrdinaryTabs());
  page_view_->SetLoading(tab.IsLoading());
  // The settings page cannot be zoomed, so a tap on it is a click at once.
  page_view_->SetDoubleTapZooms(!tab.HasOwnZoom() && tab.GetKind() != TabKind::Settings);
}

}  // namespace torvi
