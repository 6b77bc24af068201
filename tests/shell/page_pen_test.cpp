#include <gtest/gtest.h>

#include "embedding/api/windows.h"
#include "platform/controls/list_view.h"
#include "platform/windows/window_manager.h"
#include "running_browser.h"
#include "shell/main_window/main_window.h"
#include "shell/page/page_view.h"
#include "support/engine/loopback_server.h"

namespace torvi {
namespace {

using Event = platform::DisplayEvent::Type;

class PagePen : public RunningBrowser {
 protected:
  bool WaitForTitle(std::u16string_view title) {
    return WaitUntil([&] { return MainWindow::Get().CurrentTab().GetTitle() == title; });
  }
  Point OnPage(Point point) {
    Rect page;
    Robot().Do([&] { page = MainWindow::Get().GetPageView().ScreenRect(); });
    return page.Origin() + point;
  }
  static bool IsMenuOpen() {
    const platform::TopLevelWindow* active = platform::WindowManager::Get().ActiveWindow();
    return active && active->GetKind() == platform::TopLevelWindow::Kind::Menu;
  }
  /// The texts of the open menu's entries that have no picture beside them, or why there are none to look at.
  static std::vector<std::u16string> EntriesWithoutPicture() {
    const platform::TopLevelWindow* menu = platform::WindowManager::Get().ActiveWindow();
    if (!menu || menu->GetKind() != platform::TopLevelWindow::Kind::Menu) return {u"none open"};
    std::vector<std::u16string> bare;
    size_t entries = 0;
    for (const platform::Window* child : menu->Children()) {
      if (const auto* list = dynamic_cast<const platform::ListView*>(child)) {
        entries += list->Items().size();
        for (const platform::ListItem& item : list->Items())
          if (!item.icon) bare.push_back(item.text);
      }
    }
    if (entries == 0) bare.push_back(u"no entries");
    return bare;
  }
  std::u16string SelectedText() {
    std::u16string text;
    Robot().Do([&] { text = ZupoWindowGetSelectedText(MainWindow::Get().CurrentApiWindow()); });
    return text;
  }

  LoopbackServer server_{[](const LoopbackServer::Exchange& exchange) {
    exchange.Respond(
        "<meta name=viewport content='width=device-width'><title>Words</title><body style='margin: 0; font-size: 30px'>"
        "<p>Some words to hold a finger on and some more words after them</p>",
        "Content-Type: text/html\r\n");
  }};
};

// The hold that opens the menu is not also the start of a selection, whichever way the pen is set to work.
TEST_F(PagePen, HoldingOnTextOpensTheMenuWithoutSelectingIt) {
  Start(server_.Address("/"));
  ASSERT_TRUE(WaitForTitle(u"Words"));
  for (const bool pen_selects : {false, true}) {
    Robot().Do([&] { MainWindow::Get().GetPageView().SetPenSelectsText(pen_selects); });
    const Point at = OnPage({60, 20});
    Robot().Send({Event::PointerDown, at});
    // A finger trembles by more than a pan needs, but less than a tap forgives.
    Robot().Send({Event::PointerMove, at + Point{11, 0}});
    Robot().Send({Event::Hold, at + Point{11, 0}});
    ASSERT_TRUE(WaitUntil(IsMenuOpen)) << pen_selects;
    // The finger still lies on the page and moves a little before it lifts.
    Robot().Send({Event::PointerMove, at + Point{60, 0}});
    Robot().Send({Event::PointerUp, at + Point{60, 0}});
    EXPECT_EQ(SelectedText(), u"") << pen_selects;
    // It looks like every other menu.
    Robot().Do([] { EXPECT_EQ(EntriesWithoutPicture(), std::vector<std::u16string>{}); });
    Look("page-context-menu");
    Robot().Press(platform::VirtualKey::Escape);
    ASSERT_TRUE(WaitUntil([] { return !IsMenuOpen(); }));
    EXPECT_EQ(SelectedText(), u"") << pen_selects;
  }
}

TEST_F(PagePen, DraggingSelectsWhenThePenIsSetToSelect) {
  Start(server_.Address("/"));
  ASSERT_TRUE(WaitForTitle(u"Words"));
  Robot().Do([&] { MainWindow::Get().GetPageView().SetPenSelectsText(true); });
  const Point at = OnPage({5, 20});
  Robot().Send({Event::PointerDown, at});
  for (int x = 20; x <= 200; x += 20) Robot().Send({Event::PointerMove, at + Point{x, 0}});
  Robot().Send({Event::PointerUp, at + Point{200, 0}});
  EXPECT_NE(SelectedText(), u"");
}

}  // namespace
}  // namespace torvi
