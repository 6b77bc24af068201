// The zoom keys, as someone reading a long page presses them.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "embedding/api/views.h"
#include "embedding/api/windows.h"
#include "running_browser.h"
#include "shell/main_window/main_window.h"
#include "shell/page/page_view.h"
#include "support/engine/loopback_server.h"
#include "support/real_time_wait.h"

namespace torvi {
namespace {

using platform::VirtualKey;

/// What the page view shows of the current tab once it rests.
struct Shown {
  Rect view;       ///< In document units.
  Rect buffer;     ///< The buffer's pixels that fill the viewport.
  Size viewport;   ///< The part of the page view that the page is laid out and zoomed for.
  bool in_buffer;  ///< Else part of it is the checkerboard of what was never painted.
  int zoom;
  int engine_scale;
  bool moving;
};

class PageZoom : public RunningBrowser {
 protected:
  void Open(Size screen) {
    Start(server_.Address("/"), screen);
    ASSERT_TRUE(WaitUntil([] { return MainWindow::Get().CurrentTab().GetTitle() == u"Reading"; }));
    ASSERT_TRUE(WaitUntil([] { return !MainWindow::Get().CurrentTab().IsLoading(); }));
    for (int page = 1; page <= 3; ++page) {
      Robot().Press(VirtualKey::PageDown);
      ASSERT_TRUE(WaitUntil([page] {
        const Shown shown = Now();
        return !shown.moving && shown.view.y > (page - 1) * shown.view.height + shown.view.height / 2;
      }));
    }
  }
  /// On the program's thread.
  static Shown Now() {
    const ZupoWindow tab = MainWindow::Get().CurrentApiWindow();
    PageView& page = MainWindow::Get().GetPageView();
    return {ZupoViewGetViewRect(tab),
            ZupoViewGetBufferRect(tab),
            page.GetViewRect().GetSize(),
            page.BufferBounds().Contains(ZupoViewGetBufferRect(tab)),
            ZupoViewGetZoomPercent(tab),
            ZupoWindowGetScale(tab),
            page.IsMoving()};
  }
  Shown Look() {
    Shown shown;
    Robot().Do([&] { shown = Now(); });
    return shown;
  }
  /// Until the engine has laid the page out and painted it at the view's zoom, which its pixels show one to one.
  Shown Settled(int zoom) {
    Shown shown;
    const bool settled = WaitUntil([&] {
      shown = Now();
      return !shown.moving && shown.zoom == zoom && shown.engine_scale == zoom && shown.in_buffer &&
             shown.buffer.GetSize() == shown.viewport;
    });
    if (!settled)
      ADD_FAILURE() << "never settled at " << zoom << "%: zoom " << shown.zoom << ", engine scale "
                    << shown.engine_scale << (shown.moving ? ", moving" : "") << (shown.in_buffer ? "" : ", unpainted")
                    << ", buffer " << shown.buffer.width << "x" << shown.buffer.height << " for a viewport "
                    << shown.viewport.width << "x" << shown.viewport.height;
    return shown;
  }

  LoopbackServer server_{[](const LoopbackServer::Exchange& exchange) {
    std::string page = "<title>Reading</title>";
    for (int paragraph = 0; paragraph < 60; ++paragraph)
      page += "<p>The quick brown fox jumps over the lazy dog, and the dog sleeps on in the sun. " +
              std::to_string(paragraph) + " The cat watches them both from the garden wall.";
    exchange.Respond(page, "Content-Type: text/html\r\n");
  }};
};

TEST_F(PageZoom, EachZoomKeyEndsInAFreshPaintAtTheNewZoomWhereTheUserWasReading) {
  struct Case {
    const char* name;
    VirtualKey key;
    platform::KeyModifiers modifiers;
    int change;  ///< Percent, or 0 for back to 100.
  };
  const Case cases[] = {
      {"keypad plus", VirtualKey::Add, {}, 10},
      {"ctrl and plus", VirtualKey::Plus, {.control = true, .shift = true}, 10},
      {"ctrl and equals", VirtualKey::Plus, {.control = true}, 10},
      {"ctrl and minus", VirtualKey::Minus, {.control = true}, -10},
      {"keypad minus", VirtualKey::Subtract, {}, -10},
      {"ctrl and 0", VirtualKey('0'), {.control = true}, 0},
  };
  Open({240, 320});
  for (const Case& step : cases) {
    const Shown before = Look();
    const int zoom = step.change == 0 ? 100 : before.zoom + step.change;
    Robot().Press(step.key, step.modifiers);
    const Shown after = Settled(zoom);
    EXPECT_EQ(after.zoom, zoom) << step.name;
    EXPECT_EQ(after.engine_scale, zoom) << step.name;
    EXPECT_TRUE(after.in_buffer) << step.name;
    EXPECT_EQ(after.buffer.GetSize(), after.viewport) << step.name;
    // The line at the top of the screen stays there.
    EXPECT_EQ(after.view.Origin(), before.view.Origin()) << step.name;
  }
}

// The function keys zoom in and out a step about the middle of what the screen shows.
TEST_F(PageZoom, TheFunctionKeysZoomInAndOutAboutTheMiddleOfTheScreen) {
  Open({480, 800});
  const Shown overview = Look();
  ASSERT_EQ(overview.view.x, 0);
  Robot().Press(VirtualKey::F6);
  const Shown in = Settled(overview.zoom * 125 / 100);
  EXPECT_GT(in.view.x, 0);
  EXPECT_NEAR(in.view.Center().x, overview.view.Center().x, 1);
  EXPECT_NEAR(in.view.Center().y, overview.view.Center().y, 1);
  // Three quarters of that is less than the overview, which is as far out as the page goes.
  Robot().Press(VirtualKey::F7);
  const Shown out = Settled(overview.zoom);
  EXPECT_EQ(out.view.x, 0);
  EXPECT_TRUE(out.view.Contains(in.view.Center()));
}

// Two presses of the action key zoom in to the middle of the screen and two more back out, also on a page that the
// pen has not touched.
TEST_F(PageZoom, TheActionKeyPressedTwiceZoomsToTheMiddleOfTheScreenAndBack) {
  Open({480, 800});
  const Shown overview = Look();
  const auto press_twice = [this] {
    Robot().Press(VirtualKey::F23);
    Robot().Press(VirtualKey::F23);
  };
  press_twice();
  const Shown in = Settled(100);
  EXPECT_EQ(in.zoom, 100);
  EXPECT_TRUE(in.view.Contains(overview.view.Center()));
  press_twice();
  EXPECT_EQ(Settled(overview.zoom).zoom, overview.zoom);
}

// The frames of a frameset share the screen that the user sees, at every zoom: none lies beyond its right or bottom
// edge, so paging sideways has nowhere to go, and no strip of the screen is left empty.
TEST_F(PageZoom, AFramesetFillsTheScreenAtEveryZoom) {
  LoopbackServer frames{[](const LoopbackServer::Exchange& exchange) {
    const std::string path = exchange.Path();
    if (path == "/")
      return exchange.Respond("<title>Frames</title><frameset cols='35%,*'><frame src='/left'><frame src='/right'>",
                              "Content-Type: text/html\r\n");
    exchange.Respond("<body style='background: " + std::string(path == "/left" ? "#000080" : "#008000") + "'>" + path,
                     "Content-Type: text/html\r\n");
  }};
  Start(frames.Address("/"), {480, 800});
  ASSERT_TRUE(WaitUntil([] { return MainWindow::Get().CurrentTab().GetTitle() == u"Frames"; }));
  ASSERT_TRUE(WaitUntil([] { return !MainWindow::Get().CurrentTab().IsLoading(); }));
  const uint16_t left = platform::Color::Rgb(0x000080).To565(), right = platform::Color::Rgb(0x008000).To565();
  // The screen's last row and column, left of the round button that brings the bars back and above it: a frameset
  // has no more to show than its frames, so no strip is kept there for scroll bars.
  const auto fills_screen = [&] {
    const platform::Surface screen = Robot().Screenshot();
    return screen.PixelAt({2, 799}) == left && screen.PixelAt({479, 700}) == right &&
           screen.PixelAt({400, 799}) == right;
  };
  // Once the bars have made way for the page.
  const Shown overview = Settled(Look().zoom);
  EXPECT_TRUE(WaitInRealTime(fills_screen, std::chrono::seconds(10)));
  Robot().Press(VirtualKey::PageDown, {.control = true});
  EXPECT_EQ(Settled(overview.zoom).view.x, 0);
  Robot().Press(VirtualKey::Add);
  Settled(overview.zoom + 10);
  EXPECT_TRUE(WaitInRealTime(fills_screen, std::chrono::seconds(10))) << "zoomed in";
  Robot().Press(VirtualKey::Subtract);
  EXPECT_EQ(Settled(overview.zoom).view.x, 0);
  EXPECT_TRUE(WaitInRealTime(fills_screen, std::chrono::seconds(10))) << "zoomed out";
}

// A page that asks to be as wide as the device fills the screen's width at every zoom: zoomed out, it is laid out
// anew for what the screen then shows, rather than leaving the right of the screen empty.
TEST_F(PageZoom, APageAsWideAsTheDeviceFillsTheScreenAtEveryZoom) {
  LoopbackServer device_wide{[](const LoopbackServer::Exchange& exchange) {
    exchange.Respond(
        "<meta name='viewport' content='width=device-width'><title>Device</title>"
        "<body style='margin: 0; background: #ffffff'><div style='height: 3000px; background: #008000'>Text</div>",
        "Content-Type: text/html\r\n");
  }};
  Start(device_wide.Address("/"), {480, 800});
  ASSERT_TRUE(WaitUntil([] { return MainWindow::Get().CurrentTab().GetTitle() == u"Device"; }));
  ASSERT_TRUE(WaitUntil([] { return !MainWindow::Get().CurrentTab().IsLoading(); }));
  // Near the view's right edge, which stops 7 pixels short of the screen's beside the vertical scroll bar.
  const auto fills_to = [&](int right) {
    return [this, right] {
      const uint16_t green = platform::Color::Rgb(0x008000).To565();
      const platform::Surface screen = Robot().Screenshot();
      return screen.PixelAt({2, 400}) == green && screen.PixelAt({right, 400}) == green;
    };
  };
  const auto fills_screen = fills_to(470);
  const Shown start = Settled(Look().zoom);
  EXPECT_TRUE(WaitInRealTime(fills_screen, std::chrono::seconds(10)));
  for (const int step : {1, 2}) {
    Robot().Press(VirtualKey::F7);
    const Shown out = Settled(Look().zoom);
    ASSERT_LT(out.zoom, start.zoom) << step;
    EXPECT_TRUE(WaitInRealTime(fills_screen, std::chrono::seconds(10))) << "zoomed out " << step;
  }
  Robot().Press(VirtualKey::F6);
  const Shown in = Settled(Look().zoom);
  // A step in lands between whole percents, and the engine paints at the whole percent below, whose pixels are shown
  // one to one: at 73.9 % the page's 640 units are 467 pixels, where the view holds 473.
  EXPECT_TRUE(WaitInRealTime(fills_to(460), std::chrono::seconds(10))) << "zoomed in";
  // The page is as wide as the screen shows it, so there is nothing to pan to sideways.
  Robot().Do([&] { EXPECT_LE(ZupoWindowGetDocumentSize(MainWindow::Get().CurrentApiWindow()).width, in.view.width); });
}

// A footer fixed to the bottom and a button fixed to the right edge stay on the screen, whole, at every zoom and
// once the bars have made way for the page: they keep to what the screen shows, not to what the page is laid out
// for.
TEST_F(PageZoom, FixedContentAtTheBottomAndRightStaysOnTheScreenAtEveryZoom) {
  LoopbackServer fixed{[](const LoopbackServer::Exchange& exchange) {
    std::string page =
        "<title>Fixed</title><body style='margin: 0; background: #ffffff'>"
        "<div style='position: fixed; left: 0; right: 0; bottom: 0; height: 30px; background: #800000'></div>"
        "<div style='position: fixed; right: 0; top: 100px; width: 40px; height: 40px; background: #000080'></div>";
    for (int paragraph = 0; paragraph < 60; ++paragraph)
      page += "<p>The quick brown fox jumps over the lazy dog. " + std::to_string(paragraph);
    exchange.Respond(page, "Content-Type: text/html\r\n");
  }};
  Start(fixed.Address("/"), {480, 800});
  ASSERT_TRUE(WaitUntil([] { return MainWindow::Get().CurrentTab().GetTitle() == u"Fixed"; }));
  ASSERT_TRUE(WaitUntil([] { return !MainWindow::Get().CurrentTab().IsLoading(); }));
  const uint16_t footer = platform::Color::Rgb(0x800000).To565(), button = platform::Color::Rgb(0x000080).To565();
  // The footer's corners at the view's bottom, left of the round button that brings the bars back, and the button's
  // top right corner, wherever the zoom puts its top. The view stops 7 pixels short of the screen's bottom and right
  // edges, beside the scroll bars.
  std::string seen;  // What the last look found, for a failure to show.
  const auto in_place = [&] {
    const platform::Surface screen = Robot().Screenshot();
    int button_top = -1;
    for (int y = 0; y < 400 && button_top < 0; ++y)
      if (screen.PixelAt({472, y}) == button) button_top = y;
    const Point corners[] = {{0, 792}, {400, 792}, {400, 783}};
    bool footer_shown = true;
    seen = "footer pixels";
    for (const Point corner : corners) {
      const uint16_t pixel = screen.PixelAt(corner);
      footer_shown = footer_shown && pixel == footer;
      seen += " " + std::to_string(pixel);
    }
    seen += ", button top " + std::to_string(button_top);
    return footer_shown && button_top >= 0;
  };
  const Shown start = Settled(Look().zoom);
  EXPECT_TRUE(WaitInRealTime(in_place, std::chrono::seconds(10))) << "at the overview: " << seen;
  for (const int step : {1, 2, 3}) {
    Robot().Press(VirtualKey::F6);
    const Shown in = Settled(Look().zoom);
    EXPECT_TRUE(WaitInRealTime(in_place, std::chrono::seconds(10)))
        << "zoomed in " << step << " to " << in.zoom << "%: " << seen;
  }
  Robot().Press(VirtualKey::F7);
  ASSERT_GE(Settled(Look().zoom).zoom, start.zoom);
  EXPECT_TRUE(WaitInRealTime(in_place, std::chrono::seconds(10))) << "zoomed out: " << seen;
}

// The page is laid out and zoomed for the page area less a little more than the scroll bars, so that a bar never
// covers what a page keeps at the right or bottom edge; the strip beside the bars goes on with the page.
TEST_F(PageZoom, TheViewStopsShortOfTheScrollBars) {
  LoopbackServer edges{[](const LoopbackServer::Exchange& exchange) {
    std::string page =
        "<title>Edges</title><body style='margin: 0; background: #ffffff'>"
        "<div style='position: fixed; left: 0; width: 50%; bottom: 0; height: 20px; background: #800000'></div>"
        "<div style='position: fixed; right: 0; top: 0; width: 20px; height: 40px; background: #000080'></div>";
    for (int paragraph = 0; paragraph < 60; ++paragraph)
      page += "<p>The quick brown fox jumps over the lazy dog. " + std::to_string(paragraph);
    exchange.Respond(page, "Content-Type: text/html\r\n");
  }};
  const uint16_t footer = platform::Color::Rgb(0x800000).To565(), box = platform::Color::Rgb(0x000080).To565();
  // The skin's bars are 6 pixels thick on both screens; the view leaves them that and a fifth more.
  constexpr int kRoom = 7;
  for (const Size size : {Size{480, 800}, Size{240, 320}}) {
    const std::string name = std::to_string(size.width) + "x" + std::to_string(size.height);
    Quit();
    Start(edges.Address("/"), size);
    ASSERT_TRUE(WaitUntil([] { return MainWindow::Get().CurrentTab().GetTitle() == u"Edges"; }));
    ASSERT_TRUE(WaitUntil([] { return !MainWindow::Get().CurrentTab().IsLoading(); }));
    // The bars may make way for the page meanwhile, so the view's place is read with each screenshot.
    Rect area, view;
    const auto at_view_edges = [&] {
      Shown shown;
      Robot().Do([&] {
        const PageView& page = MainWindow::Get().GetPageView();
        area = page.ScreenRect();
        view = page.GetViewRect().Offset(area.Origin());
        shown = Now();
      });
      const platform::Surface screen = Robot().Screenshot();
      const int right = view.Right() - 1, bottom = view.Bottom() - 1;
      // At rest the engine paints the view's size: it is the viewport that the page is laid out for.
      return !shown.moving && shown.buffer.GetSize() == view.GetSize() && screen.PixelAt({right, view.y + 5}) == box &&
             screen.PixelAt({right + 1, view.y + 5}) != box && screen.PixelAt({view.x + 10, bottom}) == footer &&
             screen.PixelAt({view.x + 10, bottom + 1}) != footer;
    };
    EXPECT_TRUE(WaitInRealTime(at_view_edges, std::chrono::seconds(10))) << name;
    EXPECT_EQ(view, Rect::FromEdges(area.x, area.y, area.Right() - kRoom, area.Bottom() - kRoom)) << name;
  }
}

// The browser's own pages, and the page that shows another's source under the name "Page Info", are drawn at the
// zoom they bring, also in an ordinary tab; a web page in the desktop layout may be zoomed.
TEST_F(PageZoom, TheBrowsersOwnPagesAndSourcePagesKeepTheirOwnZoom) {
  Start(server_.Address("/"));
  ASSERT_TRUE(WaitUntil([] { return MainWindow::Get().CurrentTab().GetTitle() == u"Reading"; }));
  Robot().Do([] { EXPECT_FALSE(MainWindow::Get().CurrentTab().HasOwnZoom()); });
  for (const auto& [address, shown] :
       {std::pair<std::u16string_view, std::u16string_view>{u"torvi:about", u"torvi:about"},
        {u"torvi:1", u"Page Info"}}) {
    Robot().Do([address] { ZupoWindowOpenUrl(MainWindow::Get().CurrentApiWindow(), address); });
    ASSERT_TRUE(WaitUntil([shown] { return MainWindow::Get().CurrentTab().GetAddress() == shown; })) << ToUtf8(address);
    ASSERT_TRUE(WaitUntil([] { return !MainWindow::Get().CurrentTab().IsLoading(); }));
    Robot().Do([address] {
      const ZupoWindow tab = MainWindow::Get().CurrentApiWindow();
      EXPECT_TRUE(MainWindow::Get().CurrentTab().HasOwnZoom());
      // Locked at the screen's maximum, though these pages declare a viewport of their own.
      EXPECT_EQ(ZupoViewGetMinZoomPercent(tab), 100) << ToUtf8(address);
      EXPECT_FALSE(ZupoViewCanZoom(tab).out) << ToUtf8(address);
    });
  }
}

}  // namespace
}  // namespace torvi
