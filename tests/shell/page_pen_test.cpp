#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>

#include "embedding/api/views.h"
#include "embedding/api/windows.h"
#include "platform/controls/list_view.h"
#include "platform/registry/registry.h"
#include "platform/services/programs.h"
#include "platform/windows/theme.h"
#include "platform/windows/window_manager.h"
#include "platform/windows/window_timer.h"
#include "running_browser.h"
#include "shell/framework/skin_image_set.h"
#include "shell/main_window/main_window.h"
#include "shell/page/page_view.h"
#include "support/engine/loopback_server.h"
#include "support/real_time_wait.h"

namespace torvi {
namespace {

/// How many slow pieces of the busy page follow its start.
constexpr int kRounds = 400;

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
  /// The texts of the open menu's entries that have a picture beside them, or why there are none to look at.
  static std::vector<std::u16string> EntriesWithPicture() {
    const platform::TopLevelWindow* menu = platform::WindowManager::Get().ActiveWindow();
    if (!menu || menu->GetKind() != platform::TopLevelWindow::Kind::Menu) return {u"none open"};
    std::vector<std::u16string> pictured;
    size_t entries = 0;
    for (const platform::Window* child : menu->Children()) {
      if (const auto* list = dynamic_cast<const platform::ListView*>(child)) {
        entries += list->Items().size();
        for (const platform::ListItem& item : list->Items())
          if (item.icon) pictured.push_back(item.text);
      }
    }
    if (entries == 0) pictured.push_back(u"no entries");
    return pictured;
  }
  /// The texts of the open menu's rows, a separator as an empty one.
  static std::vector<std::u16string> MenuRows() {
    const platform::TopLevelWindow* menu = platform::WindowManager::Get().ActiveWindow();
    if (!menu || menu->GetKind() != platform::TopLevelWindow::Kind::Menu) return {u"none open"};
    std::vector<std::u16string> rows;
    for (const platform::Window* child : menu->Children())
      if (const auto* list = dynamic_cast<const platform::ListView*>(child))
        for (const platform::ListItem& item : list->Items()) rows.push_back(item.text);
    return rows;
  }
  /// The rows of the menu that a hold at `at` opens, which is then closed.
  std::vector<std::u16string> HoldForMenu(Point at) {
    Robot().Send({Event::PointerDown, at});
    Robot().Send({Event::Hold, at});
    EXPECT_TRUE(WaitUntil(IsMenuOpen));
    Robot().Send({Event::PointerUp, at});
    std::vector<std::u16string> rows;
    Robot().Do([&] { rows = MenuRows(); });
    Robot().Press(platform::VirtualKey::Escape);
    EXPECT_TRUE(WaitUntil([] { return !IsMenuOpen(); }));
    return rows;
  }
  std::u16string Title() {
    std::u16string title;
    Robot().Do([&] { title = MainWindow::Get().CurrentTab().GetTitle(); });
    return title;
  }
  std::u16string SelectedText() {
    std::u16string text;
    Robot().Do([&] { text = ZupoWindowGetSelectedText(MainWindow::Get().CurrentApiWindow()); });
    return text;
  }

  /// The rest of the busy page follows once its start can be panned.
  std::atomic<bool> panning_ = false;
  std::atomic<bool> stop_sending_ = false;
  std::atomic<int> pieces_sent_ = 0;
  LoopbackServer server_{[this](const LoopbackServer::Exchange& exchange) {
    if (exchange.Path() == "/busy") {
      // A page that goes on arriving in pieces that are slow to parse and lay out.
      exchange.Write(
          "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n<title>Busy</title><body style='font-size: 30px'>"
          "<p>" +
          std::string(3000, 'x') + "</p><div style='height: 4000px'></div>");
      std::string piece;
      for (int row = 0; row < 3000; ++row) piece += "<table><tr><td><b>cell</b><td><i>cell</i></table>";
      WaitInRealTime([this] { return panning_.load(); }, std::chrono::seconds(10));
      // Each piece waits in the socket until the browser has room for it, so the page comes as fast as the engine
      // takes it, until the test has seen what it needs.
      for (int round = 0; round < kRounds && !stop_sending_ && exchange.Write(piece); ++round) ++pieces_sent_;
      return exchange.Close();
    }
    if (exchange.Path() == "/tall")
      return exchange.Respond("<title>Tall</title><div style='height: 5000px'>Tall</div>",
                              "Content-Type: text/html\r\n");
    if (exchange.Path() == "/wide")
      return exchange.Respond("<title>Wide</title><div style='width: 4000px; height: 5000px'>Wide</div>",
                              "Content-Type: text/html\r\n");
    if (exchange.Path() == "/other") return exchange.Respond("<title>Other</title>", "Content-Type: text/html\r\n");
    if (exchange.Path() == "/dot.gif")
      return exchange.Respond(
          std::string_view("GIF89a\1\0\1\0\x80\0\0\0\0\0\xFF\xFF\xFF,\0\0\0\0\1\0\1\0\0\2\2D\1\0;", 35),
          "Content-Type: image/gif\r\n");
    if (exchange.Path() == "/pictures")
      return exchange.Respond(
          "<meta name=viewport content='width=device-width'><title>Pictures</title><body style='margin: 0'><img "
          "src='/dot.gif' width=200 height=100><br>"
          "<a href='/other'><img src='/dot.gif' width=200 height=100></a>",
          "Content-Type: text/html\r\n");
    if (exchange.Path() == "/press")
      return exchange.Respond(
          "<title>Press</title><body style='margin: 0; height: 2000px' "
          "onmousedown=\"document.title = 'pressed ' + event.ctrlKey\">",
          "Content-Type: text/html\r\n");
    exchange.Respond(
        "<meta name=viewport content='width=device-width'><title>Words</title><body style='margin: 0; font-size: 30px'>"
        "<p>Some words to hold a finger on and some more words after them</p>"
        "<a href='/other' style='display: block; height: 600px'>A link to hold</a>",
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
    // The page's menu lists its commands as words alone.
    Robot().Do([] { EXPECT_EQ(EntriesWithPicture(), std::vector<std::u16string>{}); });
    Look("page-context-menu");
    Robot().Press(platform::VirtualKey::Escape);
    ASSERT_TRUE(WaitUntil([] { return !IsMenuOpen(); }));
    EXPECT_EQ(SelectedText(), u"") << pen_selects;
  }
}

// The menu's rows take the skin's colours: its line above each row that is not selected, and its fill for the selected
// one.
TEST_F(PagePen, TheMenuIsDrawnInTheSkinsColours) {
  Start(server_.Address("/"));
  ASSERT_TRUE(WaitForTitle(u"Words"));
  Robot().Send({Event::PointerDown, OnPage({60, 20})});
  Robot().Send({Event::Hold, OnPage({60, 20})});
  ASSERT_TRUE(WaitUntil(IsMenuOpen));
  Robot().Send({Event::PointerUp, OnPage({60, 20})});
  Robot().Press(platform::VirtualKey::Down);
  std::optional<platform::Color> border, selected;
  Rect first, second;
  Robot().Do([&] {
    border = ReadSkinColor(u"WMText", u"Border Color");
    selected = ReadSkinColor(u"WMText.hover", u"Background Color");
    for (const platform::Window* child : platform::WindowManager::Get().ActiveWindow()->Children()) {
      if (const auto* list = dynamic_cast<const platform::ListView*>(child)) {
        first = list->RowRect(0).Offset(list->ToScreen({0, 0}));
        second = list->RowRect(1).Offset(list->ToScreen({0, 0}));
      }
    }
  });
  ASSERT_TRUE(border && selected);
  ASSERT_FALSE(second.IsEmpty());
  const platform::Surface screen = Robot().Screenshot();
  // The first row is selected by the key; the second has the skin's line over it.
  EXPECT_EQ(screen.PixelAt({first.Right() - 2, first.Center().y}), selected->To565());
  EXPECT_EQ(screen.PixelAt({second.Center().x, second.y}), border->To565());
  Robot().Press(platform::VirtualKey::Escape);
  ASSERT_TRUE(WaitUntil([] { return !IsMenuOpen(); }));
}

// The link under a hold is framed while its menu is open, and only then.
TEST_F(PagePen, AHeldLinkIsFramedWhileItsMenuIsOpen) {
  Start(server_.Address("/"));
  ASSERT_TRUE(WaitForTitle(u"Words"));
  ASSERT_TRUE(WaitUntil([] { return !MainWindow::Get().CurrentTab().IsLoading(); }));
  const Point at = OnPage({100, 350});
  const Point page_corner = OnPage({0, 0});
  // The link is a block as wide as the page, so its frame crosses the rows around its top edge.
  const auto framed_rows = [&] {
    platform::Surface shot = Robot().Screenshot();
    const uint16_t accent = platform::theme::kAccent.To565();
    int rows = 0;
    for (int y = page_corner.y + 20; y < page_corner.y + 300; ++y) {
      const uint16_t* row = shot.View().Row(y);
      rows += std::count(row + page_corner.x, row + page_corner.x + 480, accent) > 300;
    }
    return rows;
  };
  EXPECT_EQ(framed_rows(), 0);
  Robot().Send({Event::PointerDown, at});
  Robot().Send({Event::Hold, at});
  ASSERT_TRUE(WaitUntil(IsMenuOpen));
  Robot().Send({Event::PointerUp, at});
  EXPECT_GT(framed_rows(), 0);
  Look("page-held-link");
  Robot().Press(platform::VirtualKey::Escape);
  ASSERT_TRUE(WaitUntil([] { return !IsMenuOpen(); }));
  EXPECT_EQ(framed_rows(), 0);
}

// Set to select, the pen still opens a link's menu by a hold, and the hold does not follow the link.
TEST_F(PagePen, HoldingOnALinkWhileThePenSelectsOffersTheLinkWithoutFollowingIt) {
  Start(server_.Address("/"));
  ASSERT_TRUE(WaitForTitle(u"Words"));
  ASSERT_TRUE(WaitUntil([] { return !MainWindow::Get().CurrentTab().IsLoading(); }));
  Robot().Do([&] { MainWindow::Get().GetPageView().SetPenSelectsText(true); });
  const Point at = OnPage({100, 350});
  Robot().Send({Event::PointerDown, at});
  Robot().Send({Event::Hold, at});
  ASSERT_TRUE(WaitUntil(IsMenuOpen));
  Robot().Send({Event::PointerUp, at});
  EXPECT_TRUE(Robot().Find(u"Open in new tab")) << Robot().ScreenText();
  Robot().Press(platform::VirtualKey::Escape);
  ASSERT_TRUE(WaitUntil([] { return !IsMenuOpen(); }));
  Robot().Do([] { EXPECT_EQ(MainWindow::Get().CurrentTab().GetTitle(), u"Words"); });
}

// A link's menu offers what can be done with the link; with text selected, what can be done with the text in place
// of copying the link's address. The entries follow each other without separators.
TEST_F(PagePen, ALinksMenuOffersTheLinkAndTheSelectedTextWithoutSeparators) {
  Start(server_.Address("/"));
  ASSERT_TRUE(WaitForTitle(u"Words"));
  ASSERT_TRUE(WaitUntil([] { return !MainWindow::Get().CurrentTab().IsLoading(); }));
  const std::vector<std::u16string> link = {u"Open in new tab", u"Send link by MMS", u"Send link by SMS",
                                            u"Send link by e-mail"};
  std::vector<std::u16string> expected = link;
  expected.push_back(u"Copy link address");
  EXPECT_EQ(HoldForMenu(OnPage({60, 110})), expected);

  Robot().Do([&] { MainWindow::Get().GetPageView().SetPenSelectsText(true); });
  const Point from = OnPage({5, 110});
  Robot().Send({Event::PointerDown, from});
  for (int x = 20; x <= 140; x += 20) Robot().Send({Event::PointerMove, from + Point{x, 0}});
  Robot().Send({Event::PointerUp, from + Point{140, 0}});
  ASSERT_NE(SelectedText(), u"");
  expected = link;
  expected.insert(expected.end(), {u"Copy text", u"Send text by SMS", u"Select all"});
  EXPECT_EQ(HoldForMenu(OnPage({60, 110})), expected);
}

// A picture's menu offers to keep or send it, and never to make it the wallpaper; a picture that is a link adds the
// link's entries after its own.
TEST_F(PagePen, APicturesMenuOffersThePictureThenItsLink) {
  Start(server_.Address("/pictures"));
  Robot().Do([] {
    EXPECT_EQ(platform::RegistryKey(platform::RegistryHive::LocalMachine, platform::kProgramsKey)
                  .Write("wallpaper.exe", "true"),
              STATUS_OK);
  });
  ASSERT_TRUE(WaitForTitle(u"Pictures"));
  ASSERT_TRUE(WaitUntil([] { return !MainWindow::Get().CurrentTab().IsLoading(); }));
  const std::vector<std::u16string> picture = {u"Save image", u"Send image by MMS", u"Send image by e-mail"};
  EXPECT_EQ(HoldForMenu(OnPage({100, 50})), picture);
  std::vector<std::u16string> linked = {u"Open in new tab"};
  linked.insert(linked.end(), picture.begin(), picture.end());
  linked.insert(linked.end(), {u"Send link by MMS", u"Send link by SMS", u"Send link by e-mail", u"Copy link address"});
  EXPECT_EQ(HoldForMenu(OnPage({100, 150})), linked);
}

// The address field's own menu lists its commands as words alone, as the page's menu does.
TEST_F(PagePen, TheAddressFieldsMenuListsItsCommandsWithoutPictures) {
  Start(server_.Address("/"));
  ASSERT_TRUE(WaitForTitle(u"Words"));
  Rect page;
  Robot().Do([&] { page = MainWindow::Get().GetPageView().ScreenRect(); });
  // The field lies in the middle of the bar above the page.
  Robot().Hold(Point{page.Center().x, page.y - 36});
  ASSERT_TRUE(WaitUntil(IsMenuOpen));
  std::vector<std::u16string> rows, pictured;
  Robot().Do([&] {
    rows = MenuRows();
    pictured = EntriesWithPicture();
  });
  EXPECT_FALSE(rows.empty());
  EXPECT_EQ(pictured, std::vector<std::u16string>{});
  Robot().Press(platform::VirtualKey::Escape);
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

// A press with a key held reaches the page at once, with the key: it is no tap that waits for a second one, by
// when the key may be up again. An SVG picture zooms with Ctrl and a press.
TEST_F(PagePen, APressWithCtrlHeldReachesThePageWithTheKey) {
  Start(server_.Address("/press"));
  ASSERT_TRUE(WaitForTitle(u"Press"));
  const Point at = OnPage({50, 50});
  using platform::VirtualKey;
  Robot().Send({.type = Event::KeyDown, .key = {VirtualKey::Control, {.control = true}}});
  Robot().Send({Event::PointerDown, at});
  Robot().Send({Event::PointerUp, at});
  Robot().Send({.type = Event::KeyUp, .key = {VirtualKey::Control, {}}});
  EXPECT_TRUE(WaitForTitle(u"pressed true")) << ToUtf8(Title());
}

// The view moves on the program's own thread from what is drawn already, while the engine is busy with the page.
TEST_F(PagePen, PanningStaysSmoothWhileTheEngineIsBusy) {
  using Clock = std::chrono::steady_clock;
  Start(server_.Address("/busy"));
  ASSERT_TRUE(WaitForTitle(u"Busy"));
  // Until the first part is laid out there is nothing to pan.
  ASSERT_TRUE(WaitUntil([] {
    const ZupoWindow window = MainWindow::Get().CurrentApiWindow();
    if (!ZupoViewPanBy(window, {0, -20})) return false;
    ZupoViewPanBy(window, {0, 20});
    ZupoViewEndPan(window);
    return true;
  }));
  const auto view_top = [this] {
    int top = 0;
    Robot().Do([&] { top = ZupoViewGetViewRect(MainWindow::Get().CurrentApiWindow()).y; });
    return top;
  };
  const int top_before = view_top();
  panning_ = true;
  // Once the pieces are on their way, the engine has them to parse and lay out while the view moves.
  ASSERT_TRUE(WaitInRealTime([this] { return pieces_sent_ >= 2; }, std::chrono::seconds(10)));
  const Point from = OnPage({200, 500});
  Robot().Send({Event::PointerDown, from});
  Clock::duration slowest{};
  int furthest = top_before;
  for (int step = 1; step <= 20; ++step) {
    const Clock::time_point start = Clock::now();
    Robot().Send({Event::PointerMove, from - Point{0, step * 15}});
    slowest = std::max(slowest, Clock::now() - start);
    furthest = std::max(furthest, view_top());
  }
  Robot().Send({Event::PointerUp, from - Point{0, 300}});
  // All the while the engine was still parsing and laying out what kept arriving.
  Robot().Do([] { EXPECT_TRUE(MainWindow::Get().CurrentTab().IsLoading()); });
  stop_sending_ = true;
  EXPECT_GT(furthest, top_before + 200);
  // A frame at 30 a second; the sanitizers make every call several times slower.
#ifdef TORVI_SANITIZE
  constexpr auto kFrame = std::chrono::milliseconds(133);
#else
  constexpr auto kFrame = std::chrono::milliseconds(33);
#endif
  EXPECT_LT(slowest, kFrame) << std::chrono::duration_cast<std::chrono::milliseconds>(slowest);
}

// A page at rest arms no timer on the user interface's thread, and the first touch after it still pans the page.
TEST_F(PagePen, APageAtRestWakesNothingUntilTouched) {
  Start(server_.Address("/tall"));
  ASSERT_TRUE(WaitForTitle(u"Tall"));
  EXPECT_TRUE(WaitUntil([] { return !platform::WindowTimer::TimeUntilNext().has_value(); }))
      << "a timer is still armed at rest";
  const auto view_top = [this] {
    int top = 0;
    Robot().Do([&] { top = ZupoViewGetViewRect(MainWindow::Get().CurrentApiWindow()).y; });
    return top;
  };
  const int top_before = view_top();
  const Point from = OnPage({200, 500});
  Robot().Send({Event::PointerDown, from});
  for (int step = 1; step <= 10; ++step) Robot().Send({Event::PointerMove, from - Point{0, step * 20}});
  Robot().Send({Event::PointerUp, from - Point{0, 200}});
  EXPECT_GT(view_top(), top_before + 100);
}

// A pen that moves no farther than the drag threshold is still a tap; past it the page pans, upright until the pen has
// strayed the axis-lock distance sideways from where it went down.
TEST_F(PagePen, APanStartsPastTheDragThresholdAndGoesSidewaysOnlyOnceThePenStrays) {
  Start(server_.Address("/wide"));
  ASSERT_TRUE(WaitForTitle(u"Wide"));
  // Until the page is laid out there is nothing to pan.
  ASSERT_TRUE(WaitUntil([] {
    const ZupoWindow window = MainWindow::Get().CurrentApiWindow();
    if (!ZupoViewPanBy(window, {-20, -20})) return false;
    ZupoViewPanBy(window, {20, 20});
    ZupoViewEndPan(window);
    return true;
  }));
  const auto view = [this] {
    Point origin;
    Robot().Do([&] { origin = ZupoViewGetViewRect(MainWindow::Get().CurrentApiWindow()).Origin(); });
    return origin;
  };
  PanMetrics metrics;
  Robot().Do([&] { metrics = PanMetrics::ForScreen(LayoutMetrics::OfDevice()); });
  const int threshold = metrics.drag_threshold;
  const int axis_lock = metrics.axis_lock_threshold;
  const Point start = view();
  const Point from = OnPage({300, 500});
  Robot().Send({Event::PointerDown, from});
  Robot().Send({Event::PointerMove, from - Point{0, threshold}});
  EXPECT_EQ(view(), start);
  Robot().Send({Event::PointerMove, from - Point{0, threshold + 1}});
  const Point panned = view();
  EXPECT_GT(panned.y, start.y);
  EXPECT_EQ(panned.x, start.x);
  Robot().Send({Event::PointerMove, from - Point{axis_lock - 1, threshold + 20}});
  const Point upright = view();
  EXPECT_GT(upright.y, panned.y);
  EXPECT_EQ(upright.x, start.x);
  Robot().Send({Event::PointerMove, from - Point{axis_lock + 10, threshold + 20}});
  EXPECT_GT(view().x, start.x);
  Robot().Send({Event::PointerUp, from - Point{axis_lock + 10, threshold + 20}});
}

}  // namespace
}  // namespace torvi
