#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "platform/windows/window_manager.h"
#include "running_browser.h"
#include "shell/chrome/bottom_chrome.h"
#include "shell/main_window/main_window.h"
#include "shell/page/page_view.h"
#include "support/engine/loopback_server.h"
#include "support/real_time_wait.h"
#include "widgets/widget_manager.h"

namespace torvi {
namespace {

class PageFields : public RunningBrowser {
 protected:
  bool WaitForTitle(std::u16string_view title) {
    return WaitUntil([&] { return MainWindow::Get().CurrentTab().GetTitle() == title; });
  }
  bool WaitForInputPanel(bool shown) {
    return WaitUntil([&] { return platform::WindowManager::Get().IsInputPanelShown() == shown; });
  }
  /// A point of the page view, in the screen's coordinates.
  Point OnPage(Point point) {
    Rect page;
    Robot().Do([&] { page = MainWindow::Get().GetPageView().ScreenRect(); });
    return page.Origin() + point;
  }

  LoopbackServer server_{[](const LoopbackServer::Exchange& exchange) {
    if (exchange.Path() == "/filled")
      return exchange.Respond(
          "<meta name=viewport content='width=device-width'><title>Filled</title><body style='margin: 0'><input id=f "
          "value=hello style='width: 300px; height: 50px'>"
          "<script>setInterval(function () { document.title = '[' + document.getElementById('f').value + ']' }, 20)"
          "</script>",
          "Content-Type: text/html\r\n");
    if (exchange.Path() == "/scripted")
      return exchange.Respond(
          "<meta name=viewport content='width=device-width'><title>Scripted</title><body style='margin: 0'>"
          "<form><input id=f value=hello style='width: 300px; height: 50px'></form><script>"
          "var f = document.getElementById('f'), seen = [];"
          "function look() { seen.push(f.value); }"
          "function change() {"
          "  f.setAttribute('value', 'attribute'); look(); f.defaultValue = 'default'; look();"
          "  f.form.reset(); look(); f.setAttribute('value', 'again'); look();"
          "  f.value = 'script'; f.setAttribute('value', 'late'); look();"
          "  document.title = seen.join('|');"
          "}"
          "f.oninput = function () { if (f.value == 'helloX') setTimeout(change, 0); };"
          "</script>",
          "Content-Type: text/html\r\n");
    if (exchange.Path() == "/send")
      return exchange.Respond(
          "<meta name=viewport content='width=device-width'><title>Send</title><body style='margin: 0'><form>"
          "<input style='display: block; width: 300px; height: 50px'><input type=submit value=Send></form>",
          "Content-Type: text/html\r\n");
    if (exchange.Path() == "/list") {
      std::string page =
          "<meta name=viewport content='width=device-width'><title>List</title><body style='margin: 0'>"
          "<select id=s style='width: 300px; height: 40px'>";
      for (int i = 0; i < 30; ++i) page += "<option>Choice " + std::to_string(i);
      return exchange.Respond(page + "</select>", "Content-Type: text/html\r\n");
    }
    if (exchange.Path() == "/choose")
      return exchange.Respond(
          "<meta name=viewport content='width=device-width'><title>Choose</title><body style='margin: 0'>"
          "<select id=s style='width: 300px; height: 40px' onchange='document.title = this.value'>"
          "<option>one<option>two<option>three</select><br><input type=date value=2008-02-28 "
          "style='width: 300px; height: 40px' onchange='document.title = this.value'>",
          "Content-Type: text/html\r\n");
    exchange.Respond(
        "<meta name=viewport content='width=device-width'><title>Fields</title><body style='margin: 0'>"
        "<input style='display: block; width: 300px; height: 50px'><div style='height: 100px'></div>",
        "Content-Type: text/html\r\n");
  }};
};

// Without keys, the on-screen keyboard is the only way to type into a page.
TEST_F(PageFields, TappingATextFieldBringsTheKeyboardAndLeavingItTakesItAway) {
  Start(server_.Address("/"));
  ASSERT_TRUE(WaitForTitle(u"Fields"));
  ASSERT_TRUE(WaitForInputPanel(false));
  Robot().Tap(OnPage({100, 25}));
  EXPECT_TRUE(WaitForInputPanel(true));
  Look("page-field-keyboard");
  Robot().Tap(OnPage({100, 120}));
  EXPECT_TRUE(WaitForInputPanel(false));
}

// What is typed at once after a tap goes into the field tapped, though the tap waits for a possible second one. The
// host's input method composes only what is being typed, never the field's text, which must stay.
TEST_F(PageFields, TypingAndTheHostsInputMethodGoInAtTheCaretOfTheFieldTapped) {
  Start(server_.Address("/filled"));
  ASSERT_TRUE(WaitForTitle(u"[hello]"));
  Robot().Tap(OnPage({250, 25}));
  Robot().Type(u"X");
  EXPECT_TRUE(WaitForTitle(u"[helloX]")) << ToUtf8(MainWindow::Get().CurrentTab().GetTitle());
  ASSERT_TRUE(WaitForInputPanel(true));
  using Type = platform::DisplayEvent::Type;
  for (const std::u16string_view composed : {u"n", u"ni", u""})
    Robot().Send({.type = Type::Composition, .text = std::u16string(composed)});
  Robot().Type(u"\u4F60");
  EXPECT_TRUE(WaitForTitle(u"[helloX\u4F60]")) << ToUtf8(MainWindow::Get().CurrentTab().GetTitle());
  Robot().Send({.type = Type::Composition, .text = u"ma"});
  Robot().Send({.type = Type::Composition, .text = u""});
  Robot().Type(u"\u5417!");
  EXPECT_TRUE(WaitForTitle(u"[helloX\u4F60\u5417!]")) << ToUtf8(MainWindow::Get().CurrentTab().GetTitle());
}

// The value attribute is only the field's default: once the user has typed, a script that changes the attribute (or
// defaultValue) leaves the typed text. A reset brings the default back, and the attribute counts again until the value
// changes anew, here by the script's own hand.
TEST_F(PageFields, AScriptChangingTheValueAttributeKeepsWhatTheUserTyped) {
  Start(server_.Address("/scripted"));
  ASSERT_TRUE(WaitForTitle(u"Scripted"));
  Robot().Tap(OnPage({250, 25}));
  Robot().Type(u"X");
  EXPECT_TRUE(WaitForTitle(u"helloX|helloX|default|again|script")) << ToUtf8(MainWindow::Get().CurrentTab().GetTitle());
}

// While the user types in a field, its form's Send button shows that Enter sends the form; once Escape has left the
// field, the button looks as it did before.
TEST_F(PageFields, LeavingAFieldWithEscapeTakesTheHighlightOffItsFormsButton) {
  Start(server_.Address("/send"));
  ASSERT_TRUE(WaitForTitle(u"Send"));
  ASSERT_TRUE(WaitUntil([] { return !MainWindow::Get().CurrentTab().IsLoading(); }));
  const Rect button = Rect::At(OnPage({2, 54}), {36, 14});
  const auto pixels = [&] {
    const platform::Surface screen = Robot().Screenshot();
    std::vector<uint16_t> inside;
    for (int y = button.y; y < button.Bottom(); ++y)
      for (int x = button.x; x < button.Right(); ++x) inside.push_back(screen.PixelAt({x, y}));
    return inside;
  };
  const std::vector<uint16_t> before = pixels();
  Robot().Tap(OnPage({100, 25}));
  ASSERT_TRUE(WaitForInputPanel(true));
  Robot().Type(u"abc");
  EXPECT_TRUE(WaitInRealTime([&] { return pixels() != before; }, std::chrono::seconds(5)))
      << "no highlight to take off";
  Robot().Press(platform::VirtualKey::Escape);
  EXPECT_TRUE(WaitForInputPanel(false));
  EXPECT_TRUE(WaitInRealTime([&] { return pixels() == before; }, std::chrono::seconds(5)));
}

// In full screen the button that brings the bars back floats at the bottom of the page, and a long list that the page
// opens reaches down there: the button makes way while the list is open.
TEST_F(PageFields, AnOpenListIsNotCoveredByTheButtonThatBringsTheBarsBack) {
  Start(server_.Address("/list"));
  ASSERT_TRUE(WaitForTitle(u"List"));
  Robot().Do([] { MainWindow::Get().SetFullScreenMode(true); });
  // Asked on the program's thread. The button makes way once the list has opened, so the checks wait for it.
  const auto bars_button_shows = [] {
    return std::ranges::any_of(MainWindow::Get().Children(), [](const platform::Window* child) {
      return child->IsVisible() && dynamic_cast<const BottomChrome*>(child) != nullptr;
    });
  };
  ASSERT_TRUE(WaitUntil(bars_button_shows));
  Robot().Tap(OnPage({150, 20}));
  ASSERT_TRUE(WaitUntil([] { return MainWindow::Get().GetPageView().HasPopup(); }));
  EXPECT_TRUE(WaitUntil([&] { return !bars_button_shows(); }));
  Look("page-fields-open-list");
  Robot().Tap(OnPage({100, 150}));
  ASSERT_TRUE(WaitUntil([] { return !MainWindow::Get().GetPageView().HasPopup(); }));
  EXPECT_TRUE(WaitUntil(bars_button_shows));
}

// Enter chooses the option that the keys went to and closes the list; on the closed field it opens the list again, and
// Escape closes it without choosing. A date field's calendar takes Enter the same way.
TEST_F(PageFields, EnterChoosesFromAnOpenListAndOpensItAgain) {
  Start(server_.Address("/choose"));
  ASSERT_TRUE(WaitForTitle(u"Choose"));
  const auto popup_open = [](bool open) {
    return [open] { return MainWindow::Get().GetPageView().HasPopup() == open; };
  };
  Robot().Tap(OnPage({150, 20}));
  ASSERT_TRUE(WaitUntil(popup_open(true)));
  Robot().Press(platform::VirtualKey::Down);
  Robot().Press(platform::VirtualKey::Return);
  EXPECT_TRUE(WaitForTitle(u"two")) << ToUtf8(MainWindow::Get().CurrentTab().GetTitle());
  ASSERT_TRUE(WaitUntil(popup_open(false)));
  Robot().Press(platform::VirtualKey::Return);
  ASSERT_TRUE(WaitUntil(popup_open(true)));
  Robot().Press(platform::VirtualKey::Down);
  Robot().Press(platform::VirtualKey::Escape);
  ASSERT_TRUE(WaitUntil(popup_open(false)));
  Robot().Press(platform::VirtualKey::Return);
  ASSERT_TRUE(WaitUntil(popup_open(true)));
  Robot().Press(platform::VirtualKey::Return);
  ASSERT_TRUE(WaitUntil(popup_open(false)));
  EXPECT_EQ(MainWindow::Get().CurrentTab().GetTitle(), u"two");

  const auto calendar_open = [](bool open) { return [open] { return WidgetManager::Get().HasOpenPopup() == open; }; };
  Robot().Tap(OnPage({150, 64}));
  ASSERT_TRUE(WaitUntil(calendar_open(true)));
  Robot().Press(platform::VirtualKey::Right);
  Robot().Press(platform::VirtualKey::Return);
  EXPECT_TRUE(WaitForTitle(u"2008-02-29")) << ToUtf8(MainWindow::Get().CurrentTab().GetTitle());
  EXPECT_TRUE(WaitUntil(calendar_open(false)));
}

}  // namespace
}  // namespace torvi
