#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <optional>
#include <vector>

#include "embedding/api/appearance.h"
#include "embedding/api/core.h"
#include "embedding/api/settings.h"
#include "embedding/api/stores.h"
#include "embedding/api/views.h"
#include "embedding/api/windows.h"
#include "foundation/services/clipboard.h"
#include "platform/controls/list_view.h"
#include "platform/registry/registry.h"
#include "platform/windows/theme.h"
#include "platform/windows/window_manager.h"
#include "running_browser.h"
#include "shell/app/app_object.h"
#include "shell/chrome/address_completion.h"
#include "shell/chrome/tabs_menu.h"
#include "shell/chrome/toolbar.h"
#include "shell/files/page_icons.h"
#include "shell/framework/dialog_base.h"
#include "shell/framework/layout_metrics.h"
#include "shell/main_window/main_window.h"
#include "shell/page/load_progress_bar.h"
#include "shell/page/page_view.h"
#include "shell/panels/transfer_list.h"
#include "support/engine/loopback_server.h"
#include "support/real_time_wait.h"

namespace torvi {
namespace {

using namespace std::chrono_literals;

/// A person browsing: typing addresses, following links, stopping a load, switching tabs.
class Browsing : public RunningBrowser {
 protected:
  bool WaitForTitle(std::u16string_view title) {
    return WaitUntil([&] { return MainWindow::Get().CurrentTab().GetTitle() == title; });
  }
  /// Types into the address field, which shows the current address or the hint.
  void TypeAddress(std::u16string_view shown, std::u16string_view typed) {
    // The bars may have made way for the page meanwhile.
    Robot().Do([] { MainWindow::Get().SetFullScreenMode(false); });
    Robot().Tap(shown);
    Robot().Type(typed);
  }
  std::u16string Address(std::string_view path) { return FromUtf8(server_.Address(std::string(path))); }
  /// Chooses from the main window's menu, which the bar that stands in for the bottom chrome while the input panel
  /// is up opens. The panel is put away again.
  void ChooseFromMainMenu(std::u16string_view entry) {
    Robot().Do([] { platform::WindowManager::Get().ShowInputPanel(); });
    Robot().Tap(u"Menu");
    Robot().Tap(entry);
    Robot().Do([] { platform::WindowManager::Get().HideInputPanel(); });
  }
  bool InAccessKeyMode() {
    bool on = false;
    Robot().Do([&] { on = ZupoWindowIsInAccessKeyMode(MainWindow::Get().CurrentApiWindow()); });
    return on;
  }
  /// The screen's texts, where the access-key bubble keeps each key's words together with unbreakable spaces.
  std::string ShownText() {
    std::string text = Robot().ScreenText();
    for (size_t at = 0; (at = text.find("\u00A0", at)) != text.npos;) text.replace(at, 2, " ");
    return text;
  }

  static std::string WordyLink(char key) {
    return std::string("Link ") + key + " leads on to a page whose description runs far longer than a line can hold";
  }

  std::atomic<bool> released_ = false;
  std::atomic<int> reloads_ = 0;
  LoopbackServer server_{[this](const LoopbackServer::Exchange& exchange) {
    if (exchange.Path() == "/slow") {
      exchange.Write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n<title>Slow page</title><p>Coming");
      WaitInRealTime([this] { return released_.load(); }, std::chrono::seconds(10));
      return exchange.Close();
    }
    if (exchange.Path() == "/cut") {
      exchange.Write(
          "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: 5000\r\n\r\n"
          "<title>Cut page</title><p>The start of a page whose end never comes");
      return exchange.Close();
    }
    if (exchange.Path() == "/private") {
      // alice:secret
      if (exchange.Header("Authorization") != "Basic YWxpY2U6c2VjcmV0")
        return exchange.Respond("<title>Refused</title>",
                                "Content-Type: text/html\r\nWWW-Authenticate: Basic realm=\"Staff only\"\r\n",
                                "401 Unauthorized");
      return exchange.Respond("<title>Staff page</title>", "Content-Type: text/html\r\n");
    }
    if (exchange.Path() == "/article")
      return exchange.Respond(
          "<title>Article</title><body style='width: 900px'><p>A wide page with a narrow block that is a link."
          "<a href='/alpha' style='display: block; width: 300px; height: 600px; background: #ddd'>Go on</a>"
          "<p style='width: 900px'>The end.",
          "Content-Type: text/html\r\n");
    if (exchange.Path() == "/keys")
      return exchange.Respond(
          "<title>Keys</title><p><a href='/beta' accesskey='b'>Beta page</a>"
          "<p><a href='/gamma' accesskey='G' title='Gamma, with a title'><img alt='G'></a>",
          "Content-Type: text/html\r\n");
    if (exchange.Path() == "/many") {
      std::string page = "<title>Many keys</title>";
      for (char key = 'a'; key <= 't'; ++key)
        page += std::string("<p><a href='/") + key + "' accesskey='" + key + "'>Link " + key + " of a long list</a>";
      return exchange.Respond(page, "Content-Type: text/html\r\n");
    }
    if (exchange.Path() == "/wordy") {
      std::string page = "<title>Wordy keys</title>";
      for (char key = 'a'; key <= 'l'; ++key)
        page += std::string("<p><a href='/") + key + "' accesskey='" + key + "'>" + WordyLink(key) + "</a>";
      return exchange.Respond(page, "Content-Type: text/html\r\n");
    }
    if (exchange.Path() == "/leaving")
      return exchange.Respond(
          "<title>Leaving</title><p><a href='/beta' accesskey='b'>Beta page</a>"
          "<script>setTimeout(function() { location = '/reloading'; }, 500);</script>",
          "Content-Type: text/html\r\n");
    if (exchange.Path() == "/reloading")
      return exchange.Respond("<title>Reload " + std::to_string(++reloads_) +
                                  "</title><meta http-equiv='refresh' content='1'>"
                                  "<p><a href='/beta' accesskey='b'>Beta page</a>",
                              "Content-Type: text/html\r\nCache-Control: no-store\r\n");
    if (exchange.Path() == "/drawing")
      return exchange.Respond(
          "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'><title>Drawing</title>"
          "<rect width='100' height='100' fill='teal'><title>The sun</title>"
          "<set attributeName='fill' to='orange' begin='accessKey(s)'/></rect></svg>",
          "Content-Type: image/svg+xml\r\n");
    if (exchange.Path() == "/listening")
      return exchange.Respond(
          "<title>Listening</title><p>Keys heard here are kept in a cookie."
          "<script>document.onkeydown = function(e) {"
          "  document.cookie = 'down=' + e.keyCode; document.title = 'Listening, heard ' + e.keyCode; };"
          "document.onkeyup = function(e) { document.cookie = 'up=' + e.keyCode; };</script>",
          "Content-Type: text/html\r\n");
    if (exchange.Path() == "/heard")
      return exchange.Respond("<title>Heard</title><script>document.title = 'Heard ' + document.cookie;</script>",
                              "Content-Type: text/html\r\n");
    if (exchange.Path() == "/words") {
      std::string page = "<title>Words</title>";
      for (int line = 0; line < 150; ++line) page += "<p>Hay and more hay.</p>";
      return exchange.Respond(page + "<p>Hay, then a needle in the hay.", "Content-Type: text/html\r\n");
    }
    exchange.Respond("<title>Alpha page</title><p><a href='/second'>Onwards</a>", "Content-Type: text/html\r\n");
  }};
};

TEST_F(Browsing, ATypedAddressLoadsWithTitleProgressAndStopAndIsOfferedAgainAsItIsTyped) {
  Start();
  TypeAddress(u"Enter an address", Address("/alpha"));
  Robot().Press(platform::VirtualKey::Return);
  ASSERT_TRUE(WaitForTitle(u"Alpha page"));
  Robot().Do([] { EXPECT_EQ(platform::WindowManager::Get().ActiveWindow()->Text(), u"Alpha page"); });

  // While a page loads, the bar shows how far it has come and Stop takes the place of Reload.
  TypeAddress(Address("/alpha"), Address("/slow"));
  Robot().Press(platform::VirtualKey::Return);
  // A load stopped before any of the page has arrived leaves the page before it, and its address, in place.
  ASSERT_TRUE(WaitForTitle(u"Slow page"));
  Robot().Do([] {
    EXPECT_TRUE(MainWindow::Get().CurrentTab().IsLoading());
    EXPECT_TRUE(MainWindow::Get().GetPageView().Progress().IsVisible());
  });
  Look("browsing-loading");
  Robot().Tap(u"Stop");
  EXPECT_TRUE(WaitUntil([] { return !MainWindow::Get().CurrentTab().IsLoading(); }));
  EXPECT_TRUE(Robot().Find(u"Reload"));
  released_ = true;

  // The start of an address brings up the page that was seen under it; a tap on it goes there.
  const std::u16string start = Address("/alpha").substr(0, 16);
  TypeAddress(Address("/slow"), start);
  ASSERT_TRUE(Robot().WaitForText(u"Alpha page"));
  Look("browsing-completion");
  Robot().Tap(u"Alpha page");
  EXPECT_TRUE(WaitForTitle(u"Alpha page"));
}

// The engine's question whether to store a login names the page it came from; the prompt shows only the question,
// its four choices and its buttons.
TEST_F(Browsing, TheQuestionWhetherToStoreALoginShowsOnlyItsQuestionAndChoices) {
  Start();
  Robot().Do([] {
    MainWindow::Get().HandlePlatformEvent({ZUPO_EVENT_VASP_LOGIN_PROMPT, {}, WideString(u"http://site.example/login")});
  });
  ASSERT_TRUE(Robot().WaitForText(u"Store it for this page"));
  const std::string shown = Robot().ScreenText();
  EXPECT_EQ(shown.find("site.example"), std::string::npos) << shown;
  Robot().Tap(u"Cancel");
  EXPECT_TRUE(WaitUntil([] { return DialogBase::OpenDialogs().empty(); }));
}

// Outside a text field Backspace reaches the page as it goes down, and the window goes one step back as it comes up.
TEST_F(Browsing, BackspaceOnAPageReachesItsScriptsAndThenGoesOneStepBack) {
  Start();
  TypeAddress(u"Enter an address", Address("/alpha"));
  Robot().Press(platform::VirtualKey::Return);
  ASSERT_TRUE(WaitForTitle(u"Alpha page"));
  TypeAddress(Address("/alpha"), Address("/keys"));
  Robot().Press(platform::VirtualKey::Return);
  ASSERT_TRUE(WaitForTitle(u"Keys"));
  TypeAddress(Address("/keys"), Address("/listening"));
  Robot().Press(platform::VirtualKey::Return);
  ASSERT_TRUE(WaitForTitle(u"Listening"));
  Robot().Do([] { MainWindow::Get().FocusPage(); });

  // The key is held until the page has heard it, as a finger holds it longer than the page takes to answer.
  Robot().Send({.type = platform::DisplayEvent::Type::KeyDown, .key = {platform::VirtualKey::Backspace}});
  ASSERT_TRUE(WaitForTitle(u"Listening, heard 8"));
  Robot().Send({.type = platform::DisplayEvent::Type::KeyUp, .key = {platform::VirtualKey::Backspace}});
  ASSERT_TRUE(WaitForTitle(u"Keys"));
  TypeAddress(Address("/keys"), Address("/heard"));
  Robot().Press(platform::VirtualKey::Return);
  EXPECT_TRUE(WaitForTitle(u"Heard down=8"));
}

// The phone and system keys go down to the page, and come up to the device's own shell, which the page never hears
// of; the Start key is the shell's from the first.
TEST_F(Browsing, TheReleasesOfThePhoneKeysAndTheStartKeyGoToTheDevicesShell) {
  using platform::DisplayEvent;
  using platform::VirtualKey;
  Start();
  TypeAddress(u"Enter an address", Address("/listening"));
  Robot().Press(VirtualKey::Return);
  ASSERT_TRUE(WaitForTitle(u"Listening"));
  Robot().Do([] { MainWindow::Get().FocusPage(); });
  for (const VirtualKey key : {VirtualKey::F3, VirtualKey::F4}) {
    const std::u16string heard = u"Listening, heard " + FromUtf8(std::to_string(static_cast<int>(key)));
    Robot().Send({.type = DisplayEvent::Type::KeyDown, .key = {key}});
    ASSERT_TRUE(WaitForTitle(heard));
    Robot().Send({.type = DisplayEvent::Type::KeyUp, .key = {key}});
  }
  Robot().Press(VirtualKey::F22);
  Robot().Press(VirtualKey::Start);
  EXPECT_TRUE(WaitUntil([this] { return Robot().Display().SystemKeys().size() == 4; }));
  EXPECT_EQ(Robot().Display().SystemKeys(),
            (std::vector{VirtualKey::F3, VirtualKey::F4, VirtualKey::F22, VirtualKey::Start}));
  TypeAddress(Address("/listening"), Address("/heard"));
  Robot().Press(VirtualKey::Return);
  EXPECT_TRUE(WaitForTitle(u"Heard down=115"));
}

TEST_F(Browsing, TheFirstBackspaceAfterEnterEditsTheAddressWithoutOfferingCompletions) {
  Start();
  TypeAddress(u"Enter an address", Address("/alpha"));
  Robot().Press(platform::VirtualKey::Return);
  ASSERT_TRUE(WaitForTitle(u"Alpha page"));
  // The list offers the page with its address, which the screen shows nowhere else while the field is edited.
  const std::string shown_address = ToUtf8(Address("/alpha").substr(7)) + "\n";
  const auto offered = [&] { return Robot().ScreenText().find(shown_address) != std::string::npos; };
  const std::u16string start = Address("/alpha").substr(0, 16);
  TypeAddress(Address("/alpha"), start);
  ASSERT_TRUE(offered());
  Robot().Press(platform::VirtualKey::Escape);
  ASSERT_FALSE(offered());

  Robot().Press(platform::VirtualKey::Backspace);
  EXPECT_FALSE(offered());
  EXPECT_NE(Robot().ScreenText().find(ToUtf8(start.substr(0, start.size() - 1)) + "\n"), std::string::npos)
      << Robot().ScreenText();
  Robot().Press(platform::VirtualKey::Backspace);
  EXPECT_TRUE(offered());
}

// After the history's pages come the bookmarks whose title or address begins the typed text or begins with it,
// ignoring case; a bookmarked page that the history offers is listed among both.
TEST_F(Browsing, BookmarksAreOfferedWhenTheTypedTextAndTheirTitleOrAddressBeginAlike) {
  Start(server_.Address("/alpha"));
  ASSERT_TRUE(WaitForTitle(u"Alpha page"));
  const std::u16string alpha = Address("/alpha");
  Robot().Do([&] {
    ZupoHotlistAdd(ZupoHotlist::Bookmarks, 0, {.title = u"Foo", .address = u"http://www.example.com/x"});
    ZupoHotlistAdd(ZupoHotlist::Bookmarks, 0, {.title = u"a", .address = u"http://other.test/"});
    ZupoHotlistAdd(ZupoHotlist::Bookmarks, 0, {.title = u"Alpha", .address = alpha});
  });
  const struct {
    std::u16string typed;
    std::vector<std::u16string> offered;
  } cases[] = {
      {u"exa", {}},
      {u"az", {u"http://other.test/"}},
      {u"fOO bar", {u"http://www.example.com/x"}},
      {u"HTTP://WWW.EX", {u"http://www.example.com/x"}},
      {alpha.substr(0, 16), {alpha, alpha}},
  };
  for (const auto& [typed, offered] : cases) {
    Robot().Do([&] {
      std::vector<std::u16string> addresses;
      for (const Completion& completion : CompletionSources().Query(typed)) addresses.push_back(completion.address);
      EXPECT_EQ(addresses, offered) << ToUtf8(typed);
    });
  }
}

// A hold on the address field opens its menu with what it can do there, and goes no further as a tap, even when the
// menu has nothing to offer.
TEST_F(Browsing, HoldingThePenOnTheAddressFieldOpensItsMenuEvenWhenItOffersNothing) {
  using Event = platform::DisplayEvent::Type;
  Start();
  Robot().Do([] { MainWindow::Get().SetFullScreenMode(false); });
  const auto open_menu_rows = [] {
    const platform::TopLevelWindow* menu = platform::WindowManager::Get().ActiveWindow();
    std::optional<size_t> rows;
    if (!menu || menu->GetKind() != platform::TopLevelWindow::Kind::Menu) return rows;
    rows = 0;
    for (const platform::Window* child : menu->Children())
      if (const auto* list = dynamic_cast<const platform::ListView*>(child)) *rows += list->Items().size();
    return rows;
  };
  const auto hold = [&](Point at) {
    Robot().Send({Event::PointerDown, at});
    Robot().Send({Event::Hold, at});
    std::optional<size_t> rows;
    EXPECT_TRUE(WaitUntil([&] { return (rows = open_menu_rows()).has_value(); }));
    Robot().Send({Event::PointerUp, at});
    bool panel_shown = true;
    Robot().Do([&] { panel_shown = platform::WindowManager::Get().IsInputPanelShown(); });
    EXPECT_FALSE(panel_shown) << "the hold went on as a tap";
    Robot().Press(platform::VirtualKey::Escape);
    EXPECT_TRUE(WaitUntil([&] { return !open_menu_rows(); }));
    return rows;
  };
  Robot().Display().SetClipboardText(u"");
  const std::optional<Rect> field = Robot().Find(u"Enter an address");
  ASSERT_TRUE(field);
  EXPECT_EQ(hold(field->Center()), 0u);

  TypeAddress(u"Enter an address", u"example.org");
  Robot().Do([] { platform::WindowManager::Get().HideInputPanel(); });
  Robot().Press(platform::VirtualKey::A, {.control = true});
  Robot().Display().SetClipboardText(u"copied");
  EXPECT_EQ(hold(field->Center()), 3u) << "select all, copy and paste";
}

// The hint of an empty address field goes with the tap that comes to write in it, and comes back once the field is
// left empty.
TEST_F(Browsing, ATapTakesTheHintOfTheEmptyAddressFieldAwayUntilTheFieldIsLeft) {
  Start();
  Robot().Do([] { MainWindow::Get().SetFullScreenMode(false); });
  const std::optional<Rect> field = Robot().Find(u"Enter an address");
  ASSERT_TRUE(field);
  Robot().Tap(field->Center());
  Robot().Do([] { EXPECT_TRUE(platform::WindowManager::Get().IsInputPanelShown()); });
  EXPECT_FALSE(Robot().Find(u"Enter an address")) << Robot().ScreenText();
  Robot().Do([] {
    platform::WindowManager::Get().HideInputPanel();
    MainWindow::Get().GetPageView().SetFocus();
  });
  EXPECT_TRUE(Robot().WaitForText(u"Enter an address")) << Robot().ScreenText();
}

// The engine asks the window whether the clipboard holds text before it offers to paste: an empty text that was
// copied is text, where a clipboard that holds none is not.
TEST_F(Browsing, TheEngineFindsAnEmptyTextOnTheClipboard) {
  Start();
  const auto engine_finds_text = [] {
    bool found = false;
    EXPECT_TRUE(ZupoRunOnCoreThreadSync([&] { found = Clipboard::Get().HasText(); }));
    return found;
  };
  EXPECT_FALSE(engine_finds_text());
  Robot().Display().SetClipboardText(u"");
  EXPECT_TRUE(engine_finds_text());
  Robot().Display().SetClipboardText(u"copied");
  EXPECT_TRUE(engine_finds_text());
}

TEST_F(Browsing, AnAddressTooLongForTheFieldIsRefusedWholeAndTheUserIsTold) {
  Start();
  const std::u16string fits = Address("/alpha?") + std::u16string(2900, u'a');
  const std::u16string long_address = Address("/alpha?") + std::u16string(3000, u'a');
  TypeAddress(u"Enter an address", u"");
  Robot().Do([&] { platform::WindowManager::Get().SetClipboardText(long_address); });
  Robot().Press(platform::VirtualKey::V, {.control = true});
  EXPECT_TRUE(Robot().WaitForText(u"An address can be at most 3000 characters long. Nothing was added."));
  Look("browsing-address-too-long");
  // Nothing cut is left to be sent: Return has nothing to go to.
  Robot().Press(platform::VirtualKey::Return);
  // A round through the engine's thread and back: a load that the key had started would show by then.
  ASSERT_TRUE(ZupoRunOnCoreThreadSync([] {}));
  Robot().Do([&] {
    EXPECT_FALSE(MainWindow::Get().CurrentTab().IsLoading());
    EXPECT_FALSE(MainWindow::Get().CurrentTab().GetAddress().starts_with(Address("/alpha")));
  });

  // An address within the limit goes in as it stands.
  Robot().Do([&] { platform::WindowManager::Get().SetClipboardText(fits); });
  Robot().Press(platform::VirtualKey::V, {.control = true});
  Robot().Press(platform::VirtualKey::Return);
  EXPECT_TRUE(WaitUntil([&] { return MainWindow::Get().CurrentTab().GetAddress() == fits; }));
}

// The search bar hands the engine "g " and its words without the blanks around them, and the main window passes that on
// with its blank. A field of blanks alone thus gives "g ", which the engine takes for a word to search for.
TEST_F(Browsing, TheSearchBarHandsTheEngineItsWordsWithoutTheBlanksAround) {
  const std::string engines = "[Search Engine 1]\nName=Default\nKey=d\nURL=" + server_.Address("/default?q=%s") +
                              "\n[Search Engine 2]\nName=G\nKey=g\nURL=" + server_.Address("/g?q=%s") + "\n";
  device_.WriteFile(u"search.ini", engines, Folder::UserPrefs);
  Start();
  std::u16string shown = u"Enter an address";
  for (const auto& [typed, address] :
       {std::pair{u"  cats and dogs  ", "/g?q=cats+and+dogs"}, std::pair{u"   ", "/default?q=g"}}) {
    SCOPED_TRACE(address);
    TypeAddress(shown, u"");
    // The field lies left of its button, and takes the whole of what it holds when it gets the focus.
    const std::optional<Rect> button = Robot().Find(u"Search");
    ASSERT_TRUE(button);
    Robot().Tap(Point{button->x / 2, button->Center().y});
    Robot().Type(typed);
    Robot().Press(platform::VirtualKey::Return);
    EXPECT_TRUE(WaitUntil([&] { return MainWindow::Get().CurrentTab().GetAddress() == Address(address); }));
    Robot().Do([&] { shown = MainWindow::Get().CurrentTab().GetAddress(); });
  }
}

TEST_F(Browsing, APageWhoseTransferIsCutShortIsShownWithANotice) {
  Start(server_.Address("/cut"));
  ASSERT_TRUE(WaitForTitle(u"Cut page"));
  EXPECT_TRUE(WaitUntil([] { return !MainWindow::Get().CurrentTab().IsLoading(); }));
  EXPECT_TRUE(Robot().WaitForText(u"The transfer ended before all of the data had arrived."));
  Look("browsing-cut-short");
}

// A load refused outright gets a page that says why, and no notice over the address field besides, where it would
// take the tap meant for the field.
TEST_F(Browsing, ARefusedLoadShowsItsPageWithoutANoticeOverTheAddressField) {
  Start("http://127.0.0.1:25/");
  EXPECT_TRUE(WaitUntil([] { return MainWindow::Get().CurrentTab().GetTitle() == u"The page cannot be shown"; }));
  EXPECT_TRUE(WaitUntil([] { return !MainWindow::Get().CurrentTab().IsLoading(); }));
  EXPECT_FALSE(Robot().Find(u"Access to this port is blocked for your safety."));
  TypeAddress(u"http://127.0.0.1:25/", Address("/alpha"));
  Robot().Press(platform::VirtualKey::Return);
  EXPECT_TRUE(WaitForTitle(u"Alpha page"));
}

TEST_F(Browsing, BarButtonsShowTheSkinsPictureOfTheirState) {
  // The inks of the standard skin's button pictures: normal, pressed and disabled.
  constexpr platform::Color kNormal{255, 255, 255};
  constexpr platform::Color kPressed{0x1F, 0x6F, 0xEB};
  constexpr platform::Color kDisabled{0x8C, 0x95, 0x9F};
  const auto shows = [this](std::u16string_view button, platform::Color ink) {
    const std::optional<Rect> place = Robot().Find(button);
    if (!place) return false;
    const platform::Surface frame = Robot().Screenshot();
    for (int y = place->y; y < place->Bottom(); ++y)
      for (int x = place->x; x < place->Right(); ++x)
        if (frame.PixelAt({x, y}) == ink.To565()) return true;
    return false;
  };
  // Reload stands aside for Stop while a page loads, so a check of it waits for the load to end.
  const auto comes = [&shows](std::u16string_view button, platform::Color ink) {
    return WaitInRealTime([&] { return shows(button, ink); }, std::chrono::seconds(10));
  };
  Start();
  // With no page to go back to, Back is in the disabled ink rather than faded.
  EXPECT_TRUE(shows(u"Back", kDisabled));
  EXPECT_FALSE(shows(u"Back", kNormal));
  EXPECT_TRUE(comes(u"Reload", kNormal));
  EXPECT_FALSE(shows(u"Reload", kPressed));

  const Point reload = Robot().Find(u"Reload").value_or(Rect{}).Center();
  Robot().Send({platform::DisplayEvent::Type::PointerDown, reload});
  Look("bar-button-pressed");
  EXPECT_TRUE(shows(u"Reload", kPressed));
  EXPECT_FALSE(shows(u"Reload", kNormal));
  Robot().Send({platform::DisplayEvent::Type::PointerUp, reload});
  // Letting go reloads the page.
  EXPECT_TRUE(comes(u"Reload", kNormal));
}

TEST_F(Browsing, TabsOpenUpToTheirLimitAndASecondStartHandsItsAddressToTheFirst) {
  Start(server_.Address("/alpha"));
  ASSERT_TRUE(WaitForTitle(u"Alpha page"));
  size_t limit = 0;
  Robot().Do([&] {
    for (limit = MainWindow::Get().Tabs().size(); MainWindow::Get().HasRoomForTab(); ++limit)
      MainWindow::Get().OpenUrl(u"torvi:blank", MainWindow::Target::NewTab);
  });
  Robot().Tap(u"Tabs");
  Look("browsing-tabs-full");
  // The menu still offers a new tab, but the entry does nothing once the limit is reached.
  Robot().Tap(u"New tab");
  Robot().Do([&] { EXPECT_EQ(MainWindow::Get().Tabs().size(), limit); });
  Robot().Press(platform::VirtualKey::Escape);

  const int exit_code = AppWinMain(Address("/second"), [](Size, std::string&) {
    ADD_FAILURE() << "a second start opened a display of its own";
    return std::unique_ptr<platform::ScreenDisplay>();
  });
  EXPECT_EQ(exit_code, 0);
  EXPECT_TRUE(WaitUntil([this] { return MainWindow::Get().CurrentTab().GetAddress() == Address("/second"); }));
}

// A tab asked for at the limit is refused with a box captioned "Torvi"; a second one asked for while the box is up
// adds no other.
TEST_F(Browsing, ATabBeyondTheLimitIsRefusedWithOneBox) {
  Start(server_.Address("/alpha"));
  ASSERT_TRUE(WaitForTitle(u"Alpha page"));
  size_t limit = 0;
  Robot().Do([&] {
    MainWindow& main_window = MainWindow::Get();
    while (main_window.HasRoomForTab()) main_window.OpenUrl(u"torvi:blank", MainWindow::Target::NewTab);
    limit = main_window.Tabs().size();
    platform::WindowManager::Get().Post([] { MainWindow::Get().CreateTab(); });
    platform::WindowManager::Get().Post([] { MainWindow::Get().CreateTab(); });
  });
  const std::u16string text = u"No more tabs can be opened. Close one first.";
  ASSERT_TRUE(Robot().WaitForText(text));
  EXPECT_TRUE(Robot().Find(u"Torvi")) << Robot().ScreenText();
  Robot().Press(platform::VirtualKey::Return);
  EXPECT_TRUE(WaitUntil([&] {
    return std::ranges::none_of(platform::WindowManager::Get().ListScreenText(),
                                [&](const platform::ScreenText& shown) { return shown.text == text; });
  }));
  Robot().Do([&] { EXPECT_EQ(MainWindow::Get().Tabs().size(), limit); });
}

// A tab that a page opens or leaves shown while the bars are away leaves them away.
TEST_F(Browsing, ATabShownWhileTheBarsAreAwayLeavesThemAway) {
  Start(server_.Address("/alpha"));
  ASSERT_TRUE(WaitForTitle(u"Alpha page"));
  Robot().Do([] {
    MainWindow& main_window = MainWindow::Get();
    main_window.SetFullScreenMode(true);
    ASSERT_TRUE(main_window.IsFullScreen());
    main_window.OpenUrl(u"torvi:blank", MainWindow::Target::NewTab);
    EXPECT_EQ(main_window.Tabs().size(), 2u);
    EXPECT_TRUE(main_window.IsFullScreen());
    // As when the page closes itself.
    main_window.CloseTab(main_window.CurrentApiWindow());
    EXPECT_EQ(main_window.Tabs().size(), 1u);
    EXPECT_TRUE(main_window.IsFullScreen());
  });
}

// A new tab has no address yet, and its field offers "http://" to type after, selected so that typing replaces it.
TEST_F(Browsing, ANewTabsAddressFieldHoldsTheSchemeToTypeAfter) {
  Start(server_.Address("/alpha"));
  ASSERT_TRUE(WaitForTitle(u"Alpha page"));
  Robot().Do([] { MainWindow::Get().SetFullScreenMode(false); });
  Robot().Tap(u"Tabs");
  Robot().Tap(u"New tab");
  ASSERT_TRUE(Robot().WaitForText(u"http://")) << Robot().ScreenText();
  Robot().Type(Address("/alpha"));
  Robot().Press(platform::VirtualKey::Return);
  EXPECT_TRUE(WaitForTitle(u"Alpha page"));
  Robot().Do([] { EXPECT_EQ(MainWindow::Get().Tabs().size(), 2u); });
}

// A widget that a second start hands over opens whole, blanks and all, in a new tab.
TEST_F(Browsing, AHandedOverWidgetOpensWholeInANewTab) {
  Start(server_.Address("/alpha"));
  ASSERT_TRUE(WaitForTitle(u"Alpha page"));
  const int exit_code = AppWinMain(u"\\My Documents\\a b.wgt", [](Size, std::string&) {
    ADD_FAILURE() << "a second start opened a display of its own";
    return std::unique_ptr<platform::ScreenDisplay>();
  });
  EXPECT_EQ(exit_code, 0);
  EXPECT_TRUE(WaitUntil([] {
    return MainWindow::Get().CurrentTab().GetAddress() == u"file://localhost/My%20Documents/a%20b.wgt";
  })) << ToUtf8(MainWindow::Get().CurrentTab().GetAddress());
  Robot().Do([] { EXPECT_EQ(MainWindow::Get().Tabs().size(), 2u); });
}

// A closed tab gives way to the one shown before it; a tab that closes behind the one shown leaves that one shown.
TEST_F(Browsing, ClosingATabShowsTheOneUsedBeforeIt) {
  Start(server_.Address("/alpha"));
  ASSERT_TRUE(WaitForTitle(u"Alpha page"));
  std::vector<ZupoWindow> windows;
  const auto current = [&] {
    ZupoWindow shown = ZupoWindow::None;
    Robot().Do([&] { shown = MainWindow::Get().CurrentApiWindow(); });
    return shown;
  };
  Robot().Do([&] {
    MainWindow& main_window = MainWindow::Get();
    main_window.OpenUrl(u"torvi:blank", MainWindow::Target::NewTab);
    main_window.OpenUrl(u"torvi:blank", MainWindow::Target::NewTab);
    for (const auto& tab : main_window.Tabs()) windows.push_back(tab->GetWindow());
    // Used last to first: 0, 2, 1.
    main_window.SelectTab(0);
    // As when the page of tab 1 closes itself.
    main_window.CloseTab(windows[1]);
  });
  EXPECT_EQ(current(), windows[0]);

  Robot().Do([] { MainWindow::Get().SetFullScreenMode(false); });
  Robot().Tap(u"Close");
  EXPECT_TRUE(WaitUntil([&] { return MainWindow::Get().Tabs().size() == 1; }));
  EXPECT_EQ(current(), windows[2]);

  // The last tab closed is replaced by an empty one.
  Robot().Do([&] { MainWindow::Get().CloseTab(windows[2]); });
  Robot().Do([] {
    ASSERT_EQ(MainWindow::Get().Tabs().size(), 1u);
    EXPECT_TRUE(MainWindow::Get().CurrentTab().IsBlank());
  });
  EXPECT_NE(current(), windows[2]);
}

// The help and the settings page are beyond the limit, so the menu cannot list every tab at once.
TEST_F(Browsing, TabsThatDoNotFitTheTabsMenuAreListedAfterMore) {
  Start(server_.Address("/alpha"));
  ASSERT_TRUE(WaitForTitle(u"Alpha page"));
  Robot().Do([] {
    MainWindow& main_window = MainWindow::Get();
    while (main_window.HasRoomForTab()) main_window.OpenUrl(u"torvi:blank", MainWindow::Target::NewTab);
    main_window.OpenHelpTab();
    main_window.OpenSettingsPage();
  });
  ASSERT_TRUE(WaitUntil([] {
    const MainWindow& main_window = MainWindow::Get();
    return main_window.Tabs().size() == main_window.TabLimit() + 2 &&
           main_window.Tabs().back()->GetTitle() == u"Settings";
  }));
  Robot().Do([] { MainWindow::Get().SelectTab(0); });
  Robot().Do([] { MainWindow::Get().SetFullScreenMode(false); });

  // A page holds one tab more than the limit.
  Robot().Tap(u"Tabs");
  EXPECT_TRUE(Robot().Find(u"More"));
  EXPECT_FALSE(Robot().Find(u"Settings"));
  Robot().Tap(u"More");
  EXPECT_TRUE(Robot().WaitForText(u"Settings"));
  EXPECT_FALSE(Robot().Find(u"More"));
  Robot().Tap(u"Settings");
  EXPECT_TRUE(WaitUntil([] { return MainWindow::Get().CurrentTab().GetKind() == TabKind::Settings; }));
}

// The settings page takes a place among the tabs, though the tab button does not count it.
TEST_F(Browsing, TheSettingsPageTakesAPlaceUnderTheTabLimit) {
  Start(server_.Address("/alpha"));
  ASSERT_TRUE(WaitForTitle(u"Alpha page"));
  Robot().Do([] {
    MainWindow& main_window = MainWindow::Get();
    while (main_window.Tabs().size() + 1 < main_window.TabLimit())
      main_window.OpenUrl(u"torvi:blank", MainWindow::Target::NewTab);
    main_window.OpenSettingsPage();
  });
  ASSERT_TRUE(WaitUntil([] { return MainWindow::Get().CurrentTab().GetTitle() == u"Settings"; }));
  Robot().Do([] { MainWindow::Get().SelectTab(0); });
  Robot().Do([] { MainWindow::Get().SetFullScreenMode(false); });
  Robot().Tap(u"Tabs");
  Robot().Tap(u"New tab");
  Robot().Do([] { EXPECT_EQ(MainWindow::Get().Tabs().size(), MainWindow::Get().TabLimit()); });
  Robot().Press(platform::VirtualKey::Escape);
}

// What would cover the settings page or leave it waits until it has closed.
TEST_F(Browsing, TheMenuOpensNoPanelWhileTheSettingsPageIsOpen) {
  Start(server_.Address("/alpha"));
  ASSERT_TRUE(WaitForTitle(u"Alpha page"));
  Robot().Do([] { MainWindow::Get().OpenSettingsPage(); });
  ASSERT_TRUE(WaitUntil([] { return MainWindow::Get().CurrentTab().GetTitle() == u"Settings"; }));
  Robot().Do([] { MainWindow::Get().SelectTab(0); });
  Robot().Do([] { MainWindow::Get().SetFullScreenMode(false); });
  for (const std::u16string_view entry : {u"History", u"Saved pages", u"Downloads"}) {
    Robot().Tap(u"Submenu");
    Robot().Tap(entry);
    Robot().Do([&] {
      EXPECT_TRUE(DialogBase::OpenDialogs().empty()) << ToUtf8(entry);
      EXPECT_FALSE(MainWindow::Get().GetTransfers().Window()) << ToUtf8(entry);
    });
  }
  Robot().Tap(u"Submenu");
  Robot().Tap(u"Help");
  Robot().Do([] { EXPECT_EQ(MainWindow::Get().Tabs().size(), 2u); });
}

TEST_F(Browsing, TheScreenTurnsAndFullScreenGivesThePageAllOfIt) {
  Start(server_.Address("/alpha"));
  ASSERT_TRUE(WaitForTitle(u"Alpha page"));
  Robot().Rotate();
  ASSERT_TRUE(WaitUntil([] { return platform::WindowManager::Get().IsRotated(); }));
  Robot().Do([] {
    const Size screen = platform::WindowManager::Get().ScreenSize();
    EXPECT_GT(screen.width, screen.height);
    EXPECT_EQ(MainWindow::Get().GetPageView().ScreenRect().width, screen.width);
  });
  Look("browsing-turned");
  Robot().Rotate();
  ASSERT_TRUE(WaitUntil([] { return !platform::WindowManager::Get().IsRotated(); }));

  Robot().Do([] { MainWindow::Get().SetFullScreenMode(false); });
  ChooseFromMainMenu(u"Full screen");
  ASSERT_TRUE(WaitUntil([] { return MainWindow::Get().IsFullScreen(); }));
  Robot().Do([] {
    EXPECT_EQ(MainWindow::Get().GetPageView().ScreenRect().GetSize(), platform::WindowManager::Get().ScreenSize());
  });
  Look("browsing-full-screen");
  // The button stands out from the page on a ground of the bars' own colour, which lets hardly any of the page through.
  const std::optional<Rect> launch = Robot().Find(u"Launch");
  ASSERT_TRUE(launch);
  const platform::Surface frame = Robot().Screenshot();
  int ground = 0;
  for (int y = launch->y; y < launch->Bottom(); ++y)
    for (int x = launch->x; x < launch->Right(); ++x)
      ground += frame.PixelAt({x, y}) == platform::theme::kChrome.To565();
  EXPECT_GT(ground, launch->width * launch->height / 4);
  // The one button left on the screen brings the bars back.
  Robot().Tap(u"Launch");
  EXPECT_TRUE(WaitUntil([] { return !MainWindow::Get().IsFullScreen(); }));
}

// Pop-ups of the device are held back from a turn of the screen until the next turn or until another program comes in
// front; the browser coming back in front, still turned, leaves them as the user has them.
TEST_F(Browsing, TheDevicesPopUpsAreHeldBackFromATurnOfTheScreenUntilTheBrowserLeavesTheFront) {
  const platform::RegistryKey popups(platform::RegistryHive::CurrentUser,
                                     "ControlPanel\\Notifications\\{A877D65A-239C-47a7-9304-0D347F580408}");
  ASSERT_TRUE(IsOk(popups.Write("Options", 13u)));
  Start();
  const auto options_are = [&](uint32_t options) {
    return WaitUntil([&] { return popups.ReadDword("Options") == options; });
  };
  Robot().Rotate();
  EXPECT_TRUE(options_are(5));
  Robot().Send({platform::DisplayEvent::Type::Background});
  EXPECT_TRUE(options_are(13));
  Robot().Send({platform::DisplayEvent::Type::Foreground});
  Robot().Do([] {});
  EXPECT_EQ(popups.ReadDword("Options"), 13u);
  Robot().Rotate();
  ASSERT_TRUE(WaitUntil([] { return !platform::WindowManager::Get().IsRotated(); }));
  EXPECT_EQ(popups.ReadDword("Options"), 13u);
  Robot().Rotate();
  EXPECT_TRUE(options_are(5));
  Robot().Rotate();
  EXPECT_TRUE(options_are(13));
}

// The full-screen command is the automatic full screen's: with that preference off it changes nothing.
TEST_F(Browsing, TheFullScreenCommandActsOnlyWhileFullScreenIsAutomatic) {
  Start(server_.Address("/alpha"));
  ASSERT_TRUE(WaitForTitle(u"Alpha page"));
  for (const bool automatic : {false, true}) {
    Robot().Do([automatic] { ZupoSetPreferenceByName("User Prefs", "Auto Fullscreen", automatic ? u"1" : u"0"); });
    ASSERT_TRUE(WaitUntil([automatic] { return ZupoGetSetting(ZupoSetting::AutoFullscreen) == automatic; }));
    Robot().Do([automatic] {
      MainWindow& window = MainWindow::Get();
      window.SetFullScreenMode(false);
      window.GetSettings().Apply(false, window.Tabs());
      window.HandleCommand(MainCommand::ToggleFullScreen);
      EXPECT_EQ(window.IsFullScreen(), automatic);
    });
  }
}

// The buttons of the bar over the page are squares as high as the skin's Stop picture, and the padlock's room beside
// the address field follows that height.
TEST_F(Browsing, TheToolbarItemsAreMeasuredByTheSkinsBar) {
  Start();
  Size stop;
  Robot().Do([&] {
    stop = ZupoSkinGetImage(u"Stop Enable").GetSize();
    EXPECT_EQ(GetLayoutMetrics().bar_height, stop.height);
    EXPECT_EQ(GetLayoutMetrics().bar_unit_width, stop.width);
  });
  ASSERT_GT(stop.height, 0);
  ASSERT_TRUE(Robot().WaitForText(u"Reload"));
  const std::optional<Rect> reload = Robot().Find(u"Reload");
  ASSERT_TRUE(reload);
  EXPECT_EQ(reload->width, stop.height);
  EXPECT_EQ(reload->height, stop.height);

  Robot().Do([] {
    GetLayoutMetrics().TakeBarMeasures({48, 48}, 1, 5);
    MainWindow::Get().GetToolbar().ShowSecurityItem(true);
  });
  ASSERT_TRUE(Robot().WaitForText(u"SSL"));
  const std::optional<Rect> padlock = Robot().Find(u"SSL");
  ASSERT_TRUE(padlock);
  EXPECT_EQ(padlock->width, 18);
  EXPECT_EQ(padlock->height, 48);
}

// Editing the address swaps Reload and Close for Go to, and leaves the padlock of a secure page where it is.
TEST_F(Browsing, ThePadlockStaysWhileTheAddressIsEdited) {
  Start(server_.Address("/alpha"));
  ASSERT_TRUE(WaitForTitle(u"Alpha page"));
  ASSERT_TRUE(Robot().WaitForText(u"Reload")) << Robot().ScreenText();
  Robot().Do([] {
    MainWindow::Get().SetFullScreenMode(false);
    MainWindow::Get().GetToolbar().ShowSecurityItem(true);
  });
  ASSERT_TRUE(Robot().WaitForText(u"SSL"));
  TypeAddress(Address("/alpha"), u"");
  ASSERT_TRUE(Robot().WaitForText(u"Go to")) << Robot().ScreenText();
  EXPECT_FALSE(Robot().Find(u"Reload"));
  EXPECT_FALSE(Robot().Find(u"Close"));
  EXPECT_TRUE(Robot().Find(u"SSL"));
}

// The address starts where the skin says below the top of its bar, beside the page's icon.
TEST_F(Browsing, TheAddressTextStartsAtTheSkinsOffsetBelowTheBar) {
  Start(server_.Address("/alpha"));
  ASSERT_TRUE(WaitForTitle(u"Alpha page"));
  const std::u16string shown = Address("/alpha");
  // The title may come before the load ends, while the bar still offers Stop in Reload's place.
  ASSERT_TRUE(Robot().WaitForText(u"Reload")) << Robot().ScreenText();
  for (const int offset : {5, 9}) {
    Robot().Do([&] {
      MainWindow::Get().SetFullScreenMode(false);
      // At the skin's own scale the text is as large as the skin's.
      GetLayoutMetrics().TakeBarMeasures({48, 48}, 2, offset);
      // The bar takes the skin's measures when its items change.
      MainWindow::Get().GetToolbar().ShowSecurityItem(offset == 9);
      MainWindow::Get().LayOutIfNeeded();
    });
    const std::optional<Rect> reload = Robot().Find(u"Reload");
    const std::optional<Rect> text = Robot().Find(shown);
    ASSERT_TRUE(reload && text) << Robot().ScreenText();
    EXPECT_EQ(text->y - reload->y, offset);
    EXPECT_EQ(text->x - reload->Right(), 34) << "32 pixels for the page's icon and 2 beside it";
  }
}

// The skin places the text for the screen it is drawn for. On a smaller screen the smaller text keeps the middle of
// that line in the same bar, and the selection lies on it.
TEST_F(Browsing, OnASmallerScreenTheAddressTextKeepsTheMiddleTheSkinGivesIt) {
  std::vector<int> middles;
  for (const Size screen : {Size{480, 800}, Size{240, 320}}) {
    Quit();
    Start("torvi:blank", screen);
    ASSERT_TRUE(Robot().WaitForText(u"Reload")) << Robot().ScreenText();
    Robot().Do([] { MainWindow::Get().SetFullScreenMode(false); });
    const std::optional<Rect> reload = Robot().Find(u"Reload");
    const std::optional<Rect> hint = Robot().Find(u"Enter an address");
    ASSERT_TRUE(reload && hint) << Robot().ScreenText();
    middles.push_back(hint->y - reload->y + hint->height / 2);
  }
  EXPECT_NEAR(middles[0], middles[1], 1) << "the text's middle below the bar's top, at 480 and at 240 across";

  Robot().Tap(u"Enter an address");
  Robot().Type(u"example");
  Robot().Do([] { platform::WindowManager::Get().HideInputPanel(); });
  Robot().Press(platform::VirtualKey::A, {.control = true});
  const std::optional<Rect> text = Robot().Find(u"example");
  ASSERT_TRUE(text) << Robot().ScreenText();
  const platform::Surface frame = Robot().Screenshot();
  const auto row_is_plain_surface = [&](int y) {
    for (int x = text->x; x < text->Right(); ++x)
      if (frame.PixelAt({x, y}) != platform::theme::kSurface.To565()) return false;
    return true;
  };
  const auto row_is_covered = [&](int y) {
    for (int x = text->x; x < text->Right(); ++x)
      if (frame.PixelAt({x, y}) == platform::theme::kSurface.To565()) return false;
    return true;
  };
  for (int y = text->y; y < text->Bottom(); ++y) EXPECT_TRUE(row_is_covered(y)) << "row " << y << " of the selection";
  EXPECT_TRUE(row_is_plain_surface(text->y - 1));
  EXPECT_TRUE(row_is_plain_surface(text->Bottom()));
}

// The completion list's Cancel lies at its top right, measured in the skin's units by the item scale.
TEST_F(Browsing, TheCompletionListsCancelIsMeasuredByTheItemScale) {
  Start(server_.Address("/alpha"));
  ASSERT_TRUE(WaitForTitle(u"Alpha page"));
  TypeAddress(Address("/alpha"), Address("/alpha").substr(0, 16));
  ASSERT_TRUE(Robot().WaitForText(u"Cancel"));
  int scale = 0;
  int text_inset = 0;
  Size screen;
  Robot().Do([&] {
    scale = GetLayoutMetrics().item_scale;
    screen = platform::WindowManager::Get().ScreenSize();
    text_inset = platform::theme::Units(2);
  });
  EXPECT_EQ(scale, 2) << "the skin's scale factor, for its bar height";
  // A button writes its text within its sides.
  const std::optional<Rect> text = Robot().Find(u"Cancel");
  ASSERT_TRUE(text);
  const Rect cancel = text->Inset(-text_inset, 0);
  EXPECT_EQ(cancel.Right(), screen.width);
  EXPECT_EQ(cancel.width, 75 * scale);
  EXPECT_EQ(cancel.height, 22 * scale);
}

// The tabs menu shows a page's icon as large as an item of the bars, and the skin's picture where the page has none.
TEST_F(Browsing, TheTabsMenuShowsPageIconsAtTheBarsItemSize) {
  Start();
  Robot().Do([&] {
    const std::u16string address = Address("/alpha");
    SavePageIcon(address, {.size = {16, 16}, .pixels = std::vector<uint32_t>(16 * 16, 0xFF00FF00)});
    const LayoutMetrics& metrics = GetLayoutMetrics();
    ASSERT_GT(metrics.bar_height, 16);
    EXPECT_EQ(TabMenuIcon(address).GetSize(), Size(metrics.bar_unit_width, metrics.bar_height));
    EXPECT_EQ(TabMenuIcon(u"http://unvisited.example/").GetSize(),
              ZupoSkinGetImage(u"Doc Status Finished Enable").GetSize());
  });
}

// The bar under the page is as high as the skin's bars too, at the bottom of the screen, and the page ends over it.
TEST_F(Browsing, TheBottomBarIsAsHighAsTheSkinsBars) {
  Start();
  ASSERT_TRUE(Robot().WaitForText(u"Home"));
  for (const int bar_height : {0, 40}) {
    Size screen;
    int page_bottom = 0;
    int window_height = 0;
    int expected = bar_height;
    Robot().Do([&] {
      if (bar_height) GetLayoutMetrics().TakeBarMeasures({bar_height, bar_height}, 1, 5);
      if (!bar_height) expected = ZupoSkinGetImage(u"Stop Enable").GetSize().height;
      // Leaving full screen gives the bar its face again, at the bar height.
      MainWindow::Get().SetFullScreenMode(true);
      MainWindow::Get().SetFullScreenMode(false);
      MainWindow::Get().LayOutIfNeeded();
      screen = platform::WindowManager::Get().ScreenSize();
      page_bottom = MainWindow::Get().GetPageView().Bounds().Bottom();
      window_height = MainWindow::Get().Height();
    });
    const std::optional<Rect> home = Robot().Find(u"Home");
    ASSERT_TRUE(home);
    EXPECT_EQ(home->height, expected);
    EXPECT_EQ(home->Bottom(), screen.height);
    EXPECT_EQ(page_bottom, window_height - expected);
  }
}

// The bars wait for a pen that is down on them: a tap on the menu button just as they were going still opens the menu.
TEST_F(Browsing, TheBarsStayUnderThePen) {
  Start(server_.Address("/alpha"));
  ASSERT_TRUE(WaitForTitle(u"Alpha page"));
  Robot().Do([] { MainWindow::Get().SetFullScreenMode(false); });
  const std::optional<Rect> button = Robot().Find(u"Submenu");
  ASSERT_TRUE(button);
  Robot().Send({platform::DisplayEvent::Type::PointerDown, button->Center()});
  Robot().Do([] { MainWindow::Get().ArmAutoFullScreen(0); });
  const auto armed = std::chrono::steady_clock::now();
  WaitUntil([&] { return MainWindow::Get().IsFullScreen() || std::chrono::steady_clock::now() - armed > 300ms; });
  Robot().Do([] { EXPECT_FALSE(MainWindow::Get().IsFullScreen()); });
  Robot().Send({platform::DisplayEvent::Type::PointerUp, button->Center()});
  EXPECT_TRUE(Robot().WaitForText(u"Saved pages"));
}

// The launch menu goes to other screens and tabs; what changes the page in view is in the menu that the bar beside
// the input panel opens.
TEST_F(Browsing, TheLaunchMenuLeadsAwayAndTheMenuBarActsOnThePage) {
  Start(server_.Address("/alpha"));
  ASSERT_TRUE(WaitForTitle(u"Alpha page"));
  ASSERT_TRUE(WaitUntil([] { return !MainWindow::Get().CurrentTab().IsLoading(); }));
  Robot().Do([] { MainWindow::Get().SetFullScreenMode(false); });
  Robot().Tap(u"Submenu");
  for (const std::u16string_view entry :
       {u"Settings", u"Downloads", u"Page information", u"History", u"Saved pages", u"Help", u"Exit"})
    EXPECT_TRUE(Robot().Find(entry)) << ToUtf8(entry);
  // Nothing lies ahead of the only page of the tab.
  for (const std::u16string_view entry : {u"Forward", u"Display", u"More", u"Desktop", u"Go to top"})
    EXPECT_FALSE(Robot().Find(entry)) << ToUtf8(entry);
  Look("browsing-launch-menu");
  Robot().Press(platform::VirtualKey::Escape);
  EXPECT_FALSE(Robot().Find(u"Menu"));

  Robot().Do([] { platform::WindowManager::Get().ShowInputPanel(); });
  EXPECT_FALSE(Robot().Find(u"Submenu"));
  Robot().Tap(u"Menu");
  for (const std::u16string_view entry :
       {u"Go to", u"Go to top", u"Find", u"Small screen", u"Desktop", u"Single column", u"Full screen"})
    EXPECT_TRUE(Robot().Find(entry)) << ToUtf8(entry);
  Look("browsing-menu-bar");
  Robot().Tap(u"Small screen");
  EXPECT_TRUE(WaitUntil(
      [] { return ZupoWindowGetLayoutMode(MainWindow::Get().CurrentApiWindow()) == ZupoLayoutMode::SmallScreen; }));
  Robot().Do([] { platform::WindowManager::Get().HideInputPanel(); });
  EXPECT_FALSE(Robot().Find(u"Menu"));
  EXPECT_TRUE(Robot().Find(u"Submenu"));
}

// With the input panel put away, the address field keeps the bars only while a keyboard is slid out to type on.
TEST_F(Browsing, TheBarsStayForTheAddressFieldWhileAKeyboardIsSlidOut) {
  Start(server_.Address("/alpha"));
  ASSERT_TRUE(WaitForTitle(u"Alpha page"));
  ASSERT_TRUE(WaitUntil([] { return !MainWindow::Get().CurrentTab().IsLoading(); }));
  const platform::RegistryKey keyboard(platform::RegistryHive::LocalMachine, "\\Software\\OEM\\Keyboard");
  const auto type_in_address_field = [&](uint32_t slid_out) {
    Robot().Do([&] {
      MainWindow::Get().SetFullScreenMode(false);
      MainWindow::Get().GetToolbar().FocusAddressField();
      platform::WindowManager::Get().HideInputPanel();
      ASSERT_EQ(keyboard.Write("SlidingOut", slid_out), STATUS_OK);
      MainWindow::Get().ArmAutoFullScreen(0);
    });
  };
  type_in_address_field(1);
  const auto armed = std::chrono::steady_clock::now();
  WaitUntil([&] { return MainWindow::Get().IsFullScreen() || std::chrono::steady_clock::now() - armed > 300ms; });
  Robot().Do([] { EXPECT_FALSE(MainWindow::Get().IsFullScreen()); });

  type_in_address_field(0);
  EXPECT_TRUE(WaitUntil([] { return MainWindow::Get().IsFullScreen(); }));
}

TEST_F(Browsing, TheMenusFindTextInThePageAndSwitchItsDisplayMode) {
  Start(server_.Address("/words"));
  ASSERT_TRUE(WaitForTitle(u"Words"));
  ASSERT_TRUE(WaitUntil([] { return !MainWindow::Get().CurrentTab().IsLoading(); }));
  const auto view_top = [this] {
    int top = 0;
    Robot().Do([&] { top = ZupoViewGetViewRect(MainWindow::Get().CurrentApiWindow()).y; });
    return top;
  };
  Robot().Do([] { MainWindow::Get().SetFullScreenMode(false); });
  ChooseFromMainMenu(u"Find");
  Robot().Type(u"needle");
  Robot().Press(platform::VirtualKey::Return);
  // The page moves to the word, far below.
  EXPECT_TRUE(WaitUntil([] { return ZupoViewGetViewRect(MainWindow::Get().CurrentApiWindow()).y > 2000; }))
      << view_top();
  Look("browsing-found");
  Robot().Press(platform::VirtualKey::Escape);
  // A word that the page lacks is looked for without a word to the user.
  Robot().Do([] { MainWindow::Get().SetFullScreenMode(false); });
  ChooseFromMainMenu(u"Find");
  Robot().Type(u"nowhere");
  Robot().Press(platform::VirtualKey::Return);
  Robot().Do([] { ASSERT_TRUE(ZupoRunOnCoreThreadSync([] {})); });
  Robot().Do([] {});
  EXPECT_FALSE(Robot().Find(u"The text was not found."));
  Robot().Press(platform::VirtualKey::Escape);

  const auto mode = [this] {
    ZupoLayoutMode layout{};
    Robot().Do([&] { layout = ZupoWindowGetLayoutMode(MainWindow::Get().CurrentApiWindow()); });
    return layout;
  };
  const std::pair<std::u16string_view, ZupoLayoutMode> choices[] = {
      {u"Single column", ZupoLayoutMode::SingleColumn},
      {u"Small screen", ZupoLayoutMode::SmallScreen},
      {u"Desktop", ZupoLayoutMode::Desktop},
  };
  for (const auto& [entry, layout] : choices) {
    Robot().Do([] { MainWindow::Get().SetFullScreenMode(false); });
    ChooseFromMainMenu(entry);
    EXPECT_TRUE(WaitUntil([&] { return ZupoWindowGetLayoutMode(MainWindow::Get().CurrentApiWindow()) == layout; }))
        << ToUtf8(entry) << " " << static_cast<int>(mode());
  }
}

// Find mode heads the window with its own words; leaving it names the product after the page's title, until the
// next title or tab.
TEST_F(Browsing, LeavingFindModeNamesTheProductAfterThePagesTitleUntilTheNextTitle) {
  Start(server_.Address("/words"));
  ASSERT_TRUE(WaitForTitle(u"Words"));
  ASSERT_TRUE(WaitUntil([] { return !MainWindow::Get().CurrentTab().IsLoading(); }));
  // Asked on the window's own thread.
  const auto heads = [](std::u16string_view text) { return MainWindow::Get().Text() == text; };
  EXPECT_TRUE(WaitUntil([&] { return heads(u"Words"); }));
  Robot().Do([] { MainWindow::Get().SetFullScreenMode(false); });
  ChooseFromMainMenu(u"Find");
  EXPECT_TRUE(WaitUntil([&] { return heads(u"Find in page"); }));
  Robot().Press(platform::VirtualKey::Escape);
  EXPECT_TRUE(WaitUntil([&] { return heads(u"Words - Torvi Browser"); }));
  Robot().Do([this] { MainWindow::Get().OpenUrl(Address("/keys")); });
  EXPECT_TRUE(WaitUntil([&] { return heads(u"Keys"); }));
}

TEST_F(Browsing, AccessKeysAreUsedFromTheKeypadOrChosenFromTheMenu) {
  Start(server_.Address("/keys"));
  ASSERT_TRUE(WaitForTitle(u"Keys"));
  ASSERT_TRUE(WaitUntil([] { return !MainWindow::Get().CurrentTab().IsLoading(); }));
  const auto in_mode = [this] { return InAccessKeyMode(); };
  const auto address_ends = [this](std::u16string_view path) {
    return WaitUntil([=] { return MainWindow::Get().CurrentTab().GetAddress().ends_with(path); });
  };

  // Escape leaves the mode without using a key, and does not minimize.
  Robot().Press(platform::VirtualKey::Escape, {.shift = true});
  EXPECT_TRUE(in_mode());
  EXPECT_NE(ShownText().find("B  Beta page, G  Gamma, with a title"), std::string::npos) << ShownText();
  Look("browsing-access-keys");
  Robot().Press(platform::VirtualKey::Escape);
  EXPECT_FALSE(in_mode());
  EXPECT_EQ(Robot().ScreenText().find("Beta page"), std::string::npos) << Robot().ScreenText();
  // So does the pen, which may be on its way to a field to type into.
  Robot().Press(platform::VirtualKey::Escape, {.shift = true});
  ASSERT_TRUE(in_mode());
  Rect page;
  Robot().Do([&] { page = MainWindow::Get().GetPageView().ScreenRect(); });
  Robot().Tap(page.Origin() + Point{200, 400});
  EXPECT_FALSE(in_mode());

  // A key typed in the mode follows its link, in either case, and the mode ends with it.
  Robot().Press(platform::VirtualKey::Escape, {.shift = true});
  Robot().Type(u"b");
  EXPECT_TRUE(address_ends(u"/beta"));
  EXPECT_FALSE(in_mode());
  EXPECT_EQ(Robot().ScreenText().find("Press the key"), std::string::npos) << Robot().ScreenText();

  // A page without access keys says so and does not enter the mode, so its letters stay the page's.
  ASSERT_TRUE(WaitForTitle(u"Alpha page"));
  Robot().Press(platform::VirtualKey::Escape, {.shift = true});
  EXPECT_TRUE(Robot().WaitForText(u"This page has no access keys."));
  EXPECT_FALSE(in_mode());

  Robot().Press(platform::VirtualKey::Backspace);
  ASSERT_TRUE(WaitForTitle(u"Keys"));
  Robot().Do([] { MainWindow::Get().SetFullScreenMode(false); });
  ChooseFromMainMenu(u"Access keys");
  Look("browsing-access-key-menu");
  Robot().Tap(u"G  Gamma, with a title");
  EXPECT_TRUE(address_ends(u"/gamma"));
  EXPECT_FALSE(in_mode());
}

// The bubble holds a few lines; the keys that do not fit come a page at a time, from the keypad or the pen.
TEST_F(Browsing, AccessKeysThatDoNotFitTheBubbleComeAPageAtATime) {
  Start(server_.Address("/many"));
  ASSERT_TRUE(WaitForTitle(u"Many keys"));
  ASSERT_TRUE(WaitUntil([] { return !MainWindow::Get().CurrentTab().IsLoading(); }));
  Robot().Press(platform::VirtualKey::Escape, {.shift = true});
  ASSERT_TRUE(InAccessKeyMode());
  Look("browsing-access-key-pages");
  std::string first = ShownText();
  ASSERT_NE(first.find("More keys  1/"), std::string::npos) << first;
  EXPECT_EQ(first.find("T  Link t"), std::string::npos) << first;

  std::string seen = first;
  for (int turn = 0; turn < 10 && seen.find("T  Link t of a long list") == std::string::npos; ++turn) {
    Robot().Press(platform::VirtualKey::Escape, {.shift = true});
    seen += ShownText();
  }
  for (char key = 'A'; key <= 'T'; ++key)
    EXPECT_NE(seen.find(std::string(1, key) + "  Link " + char(key - 'A' + 'a') + " of a long list"), std::string::npos)
        << key << " in " << seen;
  EXPECT_TRUE(InAccessKeyMode());

  // The pen turns the pages too, after the last the first again, and the keys of every page work.
  const std::string before = ShownText();
  Robot().Tap(FromUtf8(
      before.substr(before.find("More keys"), before.find('\n', before.find("More keys")) - before.find("More keys"))));
  EXPECT_NE(ShownText(), before);
  EXPECT_TRUE(InAccessKeyMode());
  Robot().Type(u"t");
  EXPECT_TRUE(WaitUntil([] { return MainWindow::Get().CurrentTab().GetAddress().ends_with(u"/t"); }));
  EXPECT_FALSE(InAccessKeyMode());
  EXPECT_EQ(ShownText().find("More keys"), std::string::npos) << ShownText();
}

// A label longer than a line of the bubble is cut after its last whole word that fits, so that every key takes one
// line and the bubble needs no more pages than its keys fill.
TEST_F(Browsing, AccessKeysWithLongLabelsTakeALineEachCutAtAWordEnd) {
  Start(server_.Address("/wordy"));
  ASSERT_TRUE(WaitForTitle(u"Wordy keys"));
  ASSERT_TRUE(WaitUntil([] { return !MainWindow::Get().CurrentTab().IsLoading(); }));
  Robot().Press(platform::VirtualKey::Escape, {.shift = true});
  ASSERT_TRUE(InAccessKeyMode());
  Look("browsing-access-key-long-labels");
  std::string seen = ShownText();
  // Twelve lines of keys and the two at most that the prompt above them takes.
  const size_t count_at = seen.find("More keys  1/");
  ASSERT_NE(count_at, std::string::npos) << seen;
  const int pages = std::stoi(seen.substr(count_at + 13));
  EXPECT_LE(pages, 4) << seen;
  for (int turn = 1; turn < pages; ++turn) {
    Robot().Press(platform::VirtualKey::Escape, {.shift = true});
    seen += ShownText();
  }
  for (char key = 'a'; key <= 'l'; ++key) {
    const std::string full = WordyLink(key);
    const size_t at = seen.find(std::string(1, char(key - 'a' + 'A')) + "  " + full.substr(0, 6));
    ASSERT_NE(at, std::string::npos) << key << " in " << seen;
    const size_t from = seen.find("  ", at) + 2;
    const size_t end = seen.find("\u2026", from);
    ASSERT_NE(end, std::string::npos) << key << " in " << seen;
    const std::string shown = seen.substr(from, end - from);
    EXPECT_TRUE(full.starts_with(shown) && full[shown.size()] == ' ') << shown;
  }
}

// A drawing's key is listed with what it acts on, in the drawing's words.
TEST_F(Browsing, AnAccessKeyOfADrawingIsListedWithWhatItAnimates) {
  Start(server_.Address("/drawing"));
  ASSERT_TRUE(WaitForTitle(u"Drawing"));
  ASSERT_TRUE(WaitUntil([] { return !MainWindow::Get().CurrentTab().IsLoading(); }));
  Robot().Press(platform::VirtualKey::Escape, {.shift = true});
  ASSERT_TRUE(InAccessKeyMode());
  EXPECT_NE(ShownText().find("S  The sun"), std::string::npos) << ShownText();
}

// A page that a script or a timer replaces takes its keys with it: the mode ends and the bubble goes.
TEST_F(Browsing, APageThatChangesByItselfEndsAccessKeyMode) {
  Start(server_.Address("/leaving"));
  ASSERT_TRUE(WaitForTitle(u"Leaving"));
  Robot().Press(platform::VirtualKey::Escape, {.shift = true});
  ASSERT_TRUE(InAccessKeyMode());
  EXPECT_NE(ShownText().find("B  Beta page"), std::string::npos) << ShownText();
  ASSERT_TRUE(WaitUntil([] { return MainWindow::Get().CurrentTab().GetTitle().starts_with(u"Reload "); }));
  EXPECT_FALSE(InAccessKeyMode());
  // The bubble goes with the mode, long before its time is up.
  ASSERT_TRUE(WaitUntil([] { return !MainWindow::Get().CurrentTab().IsLoading(); }));
  EXPECT_EQ(ShownText().find("B  Beta page"), std::string::npos) << ShownText();

  // The page now reloads itself every second.
  std::u16string title;
  Robot().Do([&] { title = MainWindow::Get().CurrentTab().GetTitle(); });
  Robot().Press(platform::VirtualKey::Escape, {.shift = true});
  ASSERT_TRUE(InAccessKeyMode());
  EXPECT_NE(ShownText().find("B  Beta page"), std::string::npos) << ShownText();
  ASSERT_TRUE(WaitUntil([&] { return MainWindow::Get().CurrentTab().GetTitle() != title; }));
  EXPECT_FALSE(InAccessKeyMode());
  // The bubble goes with the mode, long before its time is up.
  ASSERT_TRUE(WaitUntil([] { return !MainWindow::Get().CurrentTab().IsLoading(); }));
  EXPECT_EQ(ShownText().find("B  Beta page"), std::string::npos) << ShownText();
}

TEST_F(Browsing, ADoubleTapZoomsALinkTappedWhileZoomedIsFollowedAndBackReturns) {
  Start(server_.Address("/article"));
  ASSERT_TRUE(WaitForTitle(u"Article"));
  ASSERT_TRUE(WaitUntil([] { return !MainWindow::Get().CurrentTab().IsLoading(); }));
  const auto zoom = [this] {
    int percent = 0;
    Robot().Do([&] { percent = ZupoViewGetZoomPercent(MainWindow::Get().CurrentApiWindow()); });
    return percent;
  };
  Rect page;
  Robot().Do([&] { page = MainWindow::Get().GetPageView().ScreenRect(); });
  const int before = zoom();
  const Point block = page.Origin() + Point{60, 120};
  Robot().Tap(block);
  Robot().Tap(block);
  ASSERT_TRUE(WaitUntil([&] { return ZupoViewGetZoomPercent(MainWindow::Get().CurrentApiWindow()) > before; }));
  const int zoomed = zoom();
  Look("browsing-zoomed");
  Robot().Tap(block);
  ASSERT_TRUE(WaitForTitle(u"Alpha page")) << before << " " << zoomed;
  Robot().Do([] { MainWindow::Get().SetFullScreenMode(false); });
  Robot().Tap(u"Back");
  ASSERT_TRUE(WaitForTitle(u"Article"));
}

TEST_F(Browsing, ASingleColumnIsLaidOutAnewAtEachZoomSoItsLinesStartAtTheLeftOfTheScreen) {
  Start(server_.Address("/article"));
  ASSERT_TRUE(WaitForTitle(u"Article"));
  ASSERT_TRUE(WaitUntil([] { return !MainWindow::Get().CurrentTab().IsLoading(); }));
  const auto view = [] { return ZupoViewGetViewRect(MainWindow::Get().CurrentApiWindow()); };
  const auto zoom = [] { return ZupoViewGetZoomPercent(MainWindow::Get().CurrentApiWindow()); };
  const auto left_now = [&] {
    int left = -1;
    Robot().Do([&] { left = view().x; });
    return left;
  };
  const auto act = [this](ZupoZoom kind) {
    Robot().Do([kind] { ZupoViewZoom(MainWindow::Get().CurrentApiWindow(), kind, {}, /*animate=*/false); });
  };
  // The wide page, zoomed in and looked at from its right-hand side.
  act(ZupoZoom::StepIn);
  ASSERT_TRUE(WaitUntil([&] {
    ZupoViewScrollTo(MainWindow::Get().CurrentApiWindow(), {100000, 0});
    return view().x > 0;
  }));

  Robot().Do([] { MainWindow::Get().SetFullScreenMode(false); });
  ChooseFromMainMenu(u"Single column");
  EXPECT_TRUE(WaitUntil([&] { return view().x == 0; })) << left_now();
  int column_zoom = 0;
  Robot().Do([&] { column_zoom = zoom(); });

  // Zooming in makes the column narrower rather than pushing its left edge off the screen.
  act(ZupoZoom::StepIn);
  ASSERT_TRUE(WaitUntil([&] { return zoom() > column_zoom; }));
  EXPECT_TRUE(WaitUntil([&] { return view().x == 0; })) << left_now();
  // Once the column has been laid out anew, nothing is left to the right to pan to.
  EXPECT_TRUE(WaitUntil([&] {
    ZupoViewScrollTo(MainWindow::Get().CurrentApiWindow(), {100000, 0});
    return view().x == 0;
  })) << left_now();
  Look("browsing-single-column-zoomed");
}

TEST_F(Browsing, AServerAsksForALoginAndAWrongOneIsAskedAgain) {
  Start(server_.Address("/private"));
  ASSERT_TRUE(Robot().WaitForText(u"User name"));
  // The prompt names the server's protected area.
  EXPECT_NE(Robot().ScreenText().find("Staff only"), std::string::npos);
  Look("browsing-login");
  Robot().Type(u"alice");
  Robot().Press(platform::VirtualKey::Tab);
  Robot().Type(u"wrong");
  Robot().Tap(u"OK");
  ASSERT_TRUE(Robot().WaitForText(u"User name"));
  // It says why it asks again, keeps the user name and waits for the password.
  EXPECT_NE(Robot().ScreenText().find("not accepted"), std::string::npos);
  Look("browsing-login-again");
  Robot().Type(u"secret");
  Robot().Tap(u"OK");
  EXPECT_TRUE(WaitForTitle(u"Staff page"));
}

}  // namespace
}  // namespace torvi
