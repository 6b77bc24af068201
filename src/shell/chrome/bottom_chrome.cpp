/*
 * Builds the buttons for all faces once, in the constructor, and from then on only shows or hides
 * them. SetFace stores the face in `face_` and sets what is visible; PressSoftKey and OnPaint read
 * the same field, so the soft keys and the painting follow the buttons on show. A click posts a
 * command to the main window, opens a menu at the button, leaves full screen or closes the special
 * tab.
 */
#include "shell/chrome/bottom_chrome.h"

#include <string>

#include "platform/windows/theme.h"
#include "shell/chrome/launch_menu.h"
#include "shell/chrome/tabs_menu.h"
#include "shell/main_window/main_window.h"
#include "shell/page/page_view.h"

namespace torvi {
namespace {

namespace theme = platform::theme;

constexpr uint8_t kFloatingOpacity = 254;

}  // namespace

// The button references are initialised in the order in which the class declares them, and each
// one adds its cell at that moment. The order along the bar is therefore set by the declarations
// in the header, not by this list.
BottomChrome::BottomChrome(MainWindow& main_window)
    : main_window_(main_window),
      back_(AddCommandButton(u"Back", "Back", [this] { main_window_.PostCommand(MainCommand::Back); })),
      favorites_(
          AddCommandButton(u"Favorites", "Favs", [this] { main_window_.PostCommand(MainCommand::ManageBookmarks); })),
      tabs_(AddCommandButton(u"Tabs", "Tab", [this] { ShowMenu(tabs_, ShowTabsMenu); })),
      home_(AddCommandButton(u"Home", "Home", [this] { main_window_.PostCommand(MainCommand::Home); })),
      submenu_(AddCommandButton(u"Submenu", "Submenu", [this] { ShowMenu(submenu_, ShowLaunchMenu); })),
      launch_(AddButton(u"Launch", "Launch", [this] { LeaveFullScreen(); })),
      ok_(AddCommandButton(u"OK", "DMB_OK", [this] { main_window_.CloseSpecialTab(true); })),
      cancel_(AddCommandButton(u"Cancel", "DMB_CLOSE", [this] { main_window_.CloseSpecialTab(false); })) {
  SetBackEnabled(false);
  SetTabCount(1);
  // `face_` already holds Normal, so this call repaints nothing, but it is what hides Launch, OK
  // and Cancel at the start.
  SetFace(Face::Normal);
}

CaptionedElement& BottomChrome::AddCommandButton(WideView name, std::string_view image,
                                                 std::function<void()> on_click) {
  // These buttons ask to fill the width; Launch is added without that.
  return AddButton(name, image, std::move(on_click), kFillWidth);
}

void BottomChrome::SetFace(Face face) {
  // Only a real change repaints. The height and the visibility are set on every call, so giving
  // the same face again still takes up the bar height of a changed skin.
  if (std::exchange(face_, face) != face) Invalidate();
  FitToBarHeight();
  for (CaptionedElement* button : {&back_, &favorites_, &tabs_, &home_, &submenu_})
    button->SetVisible(face == Face::Normal);
  launch_.SetVisible(face == Face::FullScreen);
  ok_.SetVisible(face == Face::Settings || face == Face::PageInfo);
  cancel_.SetVisible(face == Face::Settings);
}

bool BottomChrome::PressSoftKey(platform::VirtualKey key) {
  // OK and Cancel, or OK alone, which is then the right-hand key.
  const bool has_two = face_ == Face::Settings;
  if (!has_two && face_ != Face::PageInfo) return false;
  if (key == platform::VirtualKey::F1 && has_two) {
    main_window_.CloseSpecialTab(true);
    return true;
  }
  if (key != platform::VirtualKey::F2) return false;
  // In Settings F2 is Cancel and passes false; in PageInfo it is OK and passes true. F1 in
  // PageInfo has already left with false above.
  main_window_.CloseSpecialTab(!has_two);
  return true;
}

void BottomChrome::SetTabCount(size_t count) {
  const WideString caption = FromLatin1(std::to_string(count));
  if (caption != tabs_.GetCaption()) tabs_.SetCaption(caption);
}

void BottomChrome::OnPaint(const platform::DeviceContext& context) {
  if (face_ != Face::FullScreen) return ChromeBar::OnPaint(context);
  context.FillRounded(ClientRect().Inset(theme::Units(3)), Height() / 2, theme::kChrome.WithAlpha(kFloatingOpacity));
}

// `show` has to return only when its menu is done with, since the button is released directly
// afterwards.
void BottomChrome::ShowMenu(CaptionedElement& button, MenuFunction show) {
  button.SetState(ElementState::Press);
  show(main_window_, button.ScreenRect());
  button.SetState(ElementState::Enable);
}

// A pen that lands here while the page glides or zooms was meant for the page.
void BottomChrome::LeaveFullScreen() {
  if (!main_window_.GetPageView().IsMoving()) main_window_.SetFullScreenMode(false);
}

}  // namespace torvi
