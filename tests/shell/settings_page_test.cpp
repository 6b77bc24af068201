// The settings page in the real window: it opens from the menu showing the settings as they are; OK keeps what the
// user changed, also after a restart, and Cancel changes nothing.
#include <gmock/gmock.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>

#include "embedding/api/credentials.h"
#include "embedding/api/network.h"
#include "embedding/api/settings.h"
#include "embedding/api/views.h"
#include "embedding/api/windows.h"
#include "running_browser.h"
#include "shell/main_window/main_window.h"
#include "shell/main_window/settings_bridge.h"
#include "shell/page/page_view.h"
#include "support/engine/loopback_server.h"
#include "support/test_authority.h"

namespace torvi {
namespace {

class SettingsPage : public RunningBrowser {
 protected:
  bool PageOpen() {
    return WaitUntil([] { return MainWindow::Get().CurrentTab().GetKind() == TabKind::Settings; });
  }
  bool PageClosed() {
    return WaitUntil([] {
      for (const auto& tab : MainWindow::Get().Tabs())
        if (tab->GetKind() == TabKind::Settings) return false;
      return true;
    });
  }
  /// The boxes of "Wrap text to the screen's width" and, below it, "Go to full screen when a page has loaded", on
  /// the page as laid out on the 480x800 screen. Their texts lie in the page, which the robot does not read.
  static constexpr Point kWrapTextBox{49, 558};
  static constexpr Point kFullScreenBox{49, 606};
  static std::vector<uint16_t> Box(const platform::Surface& screen, Point centre) {
    std::vector<uint16_t> pixels;
    for (int y = centre.y - 4; y <= centre.y + 4; ++y)
      for (int x = centre.x - 4; x <= centre.x + 4; ++x) pixels.push_back(screen.PixelAt({x, y}));
    return pixels;
  }
  bool BoxesLookAlike() {
    const platform::Surface& screen = Robot().Display().Frame();
    return Box(screen, kWrapTextBox) == Box(screen, kFullScreenBox);
  }
  /// With wrapping off and full screen on, waits until the page shows them so, which its script does once it has
  /// read the settings; then taps the wrap box and waits until it is drawn otherwise.
  void TapWrapText() {
    ASSERT_TRUE(WaitUntil([&] { return !BoxesLookAlike(); }));
    const std::vector<uint16_t> unchecked = Box(Robot().Screenshot(), kWrapTextBox);
    Robot().Tap(kWrapTextBox);
    ASSERT_TRUE(WaitUntil([&] { return Box(Robot().Display().Frame(), kWrapTextBox) != unchecked; }));
  }
  void OpenFromMenu() {
    Robot().Tap(u"Submenu");
    Robot().Tap(u"Settings");
    ASSERT_TRUE(PageOpen());
    // The tab is idle also before its load starts; the page's title comes with the load.
    ASSERT_TRUE(WaitUntil([] { return MainWindow::Get().CurrentTab().GetTitle() == u"Settings"; }));
    ASSERT_TRUE(WaitUntil([] { return !MainWindow::Get().CurrentTab().IsLoading(); }));
  }
};

/// What the page's two selects show, as "font size/rendering mode", which the page's title then reports.
constexpr std::u16string_view kReportSelects =
    u"javascript:void(setInterval(function () {"
    u"  function shown(id) { var s = document.getElementById(id); return s.options[s.selectedIndex].value; }"
    u"  document.title = shown('minFontSize') + '/' + shown('renderingMode');"
    u"}, 20))";

// While the page is open the browser draws it at a neutral minimum font size, yet the page shows the size that the
// user has, starting with the one that a new device chose for its screen; and it shows the display mode of the tab
// that it was opened from, which the menu may have set apart from the rendering mode kept.
TEST_F(SettingsPage, ShowsTheFontSizeThatIsKeptAndTheDisplayModeOfTheTab) {
  struct Case {
    std::optional<int> font_size;
    std::u16string_view rendering_mode;
    ZupoLayoutMode tab_mode;
    std::u16string_view shown;
  };
  // A new 480x800 device starts with a minimum font size of 20; that is among the choices.
  for (const Case& test :
       {Case{std::nullopt, u"0", ZupoLayoutMode::Desktop, u"20/0"},
        Case{14, u"0", ZupoLayoutMode::SingleColumn, u"14/2"}, Case{7, u"2", ZupoLayoutMode::SmallScreen, u"7/1"}}) {
    SCOPED_TRACE(ToUtf8(test.shown));
    if (!test.font_size) {
      Start();
    } else {
      Robot().Do([&] {
        ZupoSetSetting(ZupoSetting::MinimumFontSize, *test.font_size);
        ZupoCommitSettings();
      });
      Restart();
    }
    Robot().Do([&] {
      ZupoSetPreferenceByName("User Prefs", "Rendering mode", test.rendering_mode);
      MainWindow::Get().CurrentTab().SetLayoutMode(test.tab_mode);
    });
    OpenFromMenu();
    Robot().Do([] { ZupoWindowOpenUrl(MainWindow::Get().CurrentTab().GetWindow(), kReportSelects); });
    EXPECT_TRUE(WaitUntil([&] { return MainWindow::Get().CurrentTab().GetTitle() == test.shown; }))
        << ToUtf8(MainWindow::Get().CurrentTab().GetTitle());
    Robot().Tap(u"Cancel");
    ASSERT_TRUE(PageClosed());
  }
}

// The page is laid out for a width of 233 pixels: it is drawn at the zoom, in steps of 10 %, that fits that width to
// the page area, and cannot be zoomed.
TEST_F(SettingsPage, IsDrawnAtTheZoomThatFitsItsWidthToTheScreen) {
  for (const auto& [screen, zoom] : {std::pair{Size{480, 800}, 200}, {Size{240, 320}, 100}, {Size{800, 480}, 340}}) {
    SCOPED_TRACE(std::to_string(screen.width));
    Quit();
    Start("torvi:blank", screen);
    OpenFromMenu();
    int shown = 0;
    EXPECT_TRUE(WaitUntil([&] {
      return (shown = ZupoViewGetZoomPercent(MainWindow::Get().CurrentApiWindow())) == zoom;
    })) << shown;
    Robot().Do([&] {
      const ZupoWindow tab = MainWindow::Get().CurrentApiWindow();
      EXPECT_GE(ZupoViewGetViewRect(tab).width, 233);
      const ZupoZoomAbility can = ZupoViewCanZoom(tab);
      EXPECT_FALSE(can.in || can.out);
    });
  }
}

TEST_F(SettingsPage, OpensFromTheMenuAndClosesOnCancel) {
  Start();
  OpenFromMenu();
  Look("settings-page");
  Robot().Tap(u"Cancel");
  ASSERT_TRUE(PageClosed());
}

TEST_F(SettingsPage, ShowsTheSettingsAndOkKeepsTheChangesAcrossARestart) {
  Start();
  Robot().Do([] { ZupoSetPreferenceByName("User Prefs", "Limit Paragraph Width", u"0"); });
  Robot().Do([] { ZupoSetPreferenceByName("User Prefs", "Auto Fullscreen", u"1"); });
  OpenFromMenu();
  TapWrapText();
  Look("settings-changed");
  Robot().Tap(u"OK");
  ASSERT_TRUE(PageClosed());
  Restart();
  std::optional<WideString> wrap;
  Robot().Do([&] { wrap = ZupoGetPreferenceByName("User Prefs", "Limit Paragraph Width"); });
  EXPECT_EQ(wrap, u"1");
}

TEST_F(SettingsPage, CancelLeavesEverySettingAsItWas) {
  Start();
  Robot().Do([] { ZupoSetPreferenceByName("User Prefs", "Limit Paragraph Width", u"0"); });
  Robot().Do([] { ZupoSetPreferenceByName("User Prefs", "Auto Fullscreen", u"1"); });
  OpenFromMenu();
  TapWrapText();
  Robot().Tap(u"Cancel");
  ASSERT_TRUE(PageClosed());
  std::optional<WideString> wrap;
  Robot().Do([&] { wrap = ZupoGetPreferenceByName("User Prefs", "Limit Paragraph Width"); });
  EXPECT_EQ(wrap, u"0");
}

// F1 and F2 are the soft keys OK and Cancel of the page.
TEST_F(SettingsPage, TheLeftSoftKeyKeepsTheChangesAndTheRightOneCancels) {
  Start();
  Robot().Do([] { ZupoSetPreferenceByName("User Prefs", "Limit Paragraph Width", u"0"); });
  Robot().Do([] { ZupoSetPreferenceByName("User Prefs", "Auto Fullscreen", u"1"); });
  const auto wrap = [this] {
    std::optional<WideString> value;
    Robot().Do([&] { value = ZupoGetPreferenceByName("User Prefs", "Limit Paragraph Width"); });
    return value;
  };
  OpenFromMenu();
  TapWrapText();
  Robot().Press(platform::VirtualKey::F2);
  ASSERT_TRUE(PageClosed());
  EXPECT_EQ(wrap(), u"0");
  OpenFromMenu();
  TapWrapText();
  Robot().Press(platform::VirtualKey::F1);
  ASSERT_TRUE(PageClosed());
  EXPECT_EQ(wrap(), u"1");
}

// The page lists the addresses of the tabs, each apart from the next, without its own; the request's name in any case.
TEST_F(SettingsPage, ListsTheAddressesOfTheOtherTabs) {
  Start("torvi:about");
  Robot().Do([] {
    MainWindow::Get().OpenUrl(u"torvi:blank", MainWindow::Target::NewTab);
    MainWindow::Get().OpenSettingsPage();
  });
  ASSERT_TRUE(PageOpen());
  ASSERT_TRUE(WaitUntil([] { return MainWindow::Get().Tabs()[0]->GetAddress() == u"torvi:about"; }));
  Robot().Do([] {
    const auto reply = AnswerSettingsBridgeRequest(MainWindow::Get(), u"tablist", /*from_settings_page=*/true);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->event_name, u"tabListEvent");
    EXPECT_EQ(reply->text, u"torvi:about[$]torvi:blank");
  });
}

// Another tab shown while the settings page is open leaves it open; asking for the settings, or for a page's
// information, goes back to it as it was.
TEST_F(SettingsPage, AskingAgainReturnsToTheOpenPage) {
  Start("torvi:about");
  Robot().Do([] { MainWindow::Get().OpenSettingsPage(); });
  ASSERT_TRUE(PageOpen());
  const TabRecord* settings = &MainWindow::Get().CurrentTab();
  Robot().Do([] { MainWindow::Get().SelectTab(0); });
  ASSERT_TRUE(WaitUntil([] { return MainWindow::Get().CurrentTab().GetKind() == TabKind::Ordinary; }));
  Robot().Do([&] {
    MainWindow::Get().OpenSettingsPage();
    EXPECT_EQ(&MainWindow::Get().CurrentTab(), settings);
    MainWindow::Get().OpenPageInfo();
    EXPECT_EQ(&MainWindow::Get().CurrentTab(), settings);
    EXPECT_EQ(std::ranges::count_if(MainWindow::Get().Tabs(),
                                    [](const auto& tab) { return tab->GetKind() != TabKind::Ordinary; }),
              1);
  });
}

TEST_F(SettingsPage, OkReturnsToTheTabItWasOpenedFrom) {
  Start("torvi:about");
  const TabRecord* opener = nullptr;
  Robot().Do([&] {
    MainWindow::Get().OpenUrl(u"torvi:blank", MainWindow::Target::NewTab);
    opener = &MainWindow::Get().CurrentTab();
    MainWindow::Get().OpenSettingsPage();
  });
  ASSERT_TRUE(PageOpen());
  Robot().Do([&] {
    MainWindow::Get().SelectTab(0);
    MainWindow::Get().OpenSettingsPage();
    MainWindow::Get().CloseSpecialTab(/*accepted=*/true);
    EXPECT_EQ(&MainWindow::Get().CurrentTab(), opener);
  });
  ASSERT_TRUE(PageClosed());
}

// What OK keeps reaches every ordinary tab: the rendering mode chosen on the page lays them all out anew in that
// display mode, and scripts switched off stop in each.
TEST_F(SettingsPage, OkBringsEveryTabToTheRenderingModeAndScriptingKept) {
  Start("torvi:about");
  Robot().Do([] { MainWindow::Get().OpenUrl(u"torvi:blank", MainWindow::Target::NewTab); });
  OpenFromMenu();
  Robot().Do([] {
    ZupoWindowOpenUrl(
        MainWindow::Get().CurrentTab().GetWindow(),
        // Once the page shows the tab's display mode, which the browser answers after the page has loaded.
        u"javascript:void(setInterval(function () {"
        u"  if (settingsFields[1].shown == null || document.title == 'chosen') return;"
        u"  var s = document.getElementById('renderingMode');"
        u"  for (var i = 0; i < s.options.length; i++) if (s.options[i].value == '2') s.selectedIndex = i;"
        u"  document.getElementById('scripting').checked = false;"
        u"  document.title = 'chosen';"
        u"}, 20))");
  });
  ASSERT_TRUE(WaitUntil([] { return MainWindow::Get().CurrentTab().GetTitle() == u"chosen"; }));
  Robot().Tap(u"OK");
  ASSERT_TRUE(PageClosed());
  EXPECT_TRUE(WaitUntil([] {
    size_t tabs = 0;
    for (const auto& tab : MainWindow::Get().Tabs()) {
      if (ZupoWindowGetLayoutMode(tab->GetWindow()) != ZupoLayoutMode::SingleColumn) return false;
      if (!ZupoWindowGetScriptingDisabled(tab->GetWindow())) return false;
      ++tabs;
    }
    return tabs == 2;
  }));
}

// A display mode chosen on the page reaches every tab, also the one whose mode the menu changed while the kept
// rendering mode was already the one chosen.
TEST_F(SettingsPage, ADisplayModeChosenOnThePageReachesATabThatTheMenuSetApart) {
  Start("torvi:about");
  Robot().Do([] {
    ZupoSetPreferenceByName("User Prefs", "Rendering mode", u"0");
    MainWindow::Get().CurrentTab().SetLayoutMode(ZupoLayoutMode::SingleColumn);
  });
  OpenFromMenu();
  Robot().Do([] {
    ZupoWindowOpenUrl(
        MainWindow::Get().CurrentTab().GetWindow(),
        u"javascript:void(setInterval(function () {"
        u"  var s = document.getElementById('renderingMode');"
        u"  if (s.options[s.selectedIndex].value != '2') return;"
        u"  for (var i = 0; i < s.options.length; i++) if (s.options[i].value == '0') s.selectedIndex = i;"
        u"  document.title = 'chosen';"
        u"}, 20))");
  });
  ASSERT_TRUE(WaitUntil([] { return MainWindow::Get().CurrentTab().GetTitle() == u"chosen"; }));
  Robot().Tap(u"OK");
  ASSERT_TRUE(PageClosed());
  EXPECT_TRUE(WaitUntil(
      [] { return ZupoWindowGetLayoutMode(MainWindow::Get().Tabs()[0]->GetWindow()) == ZupoLayoutMode::Desktop; }));
}

TEST_F(SettingsPage, AWebPageCannotReachTheBrowsersOwnObject) {
  LoopbackServer server{[](const LoopbackServer::Exchange& exchange) {
    exchange.Respond(
        "<title>x</title><script>document.title = 'ui:' + (window.torvi ? typeof torvi.webUi : 'none');</script>",
        "Content-Type: text/html\r\n");
  }};
  Start(server.Address("/"));
  EXPECT_TRUE(WaitUntil([] { return MainWindow::Get().CurrentTab().GetTitle() == u"ui:undefined"; }));
}

/// The certificate and cookie managers, reached from the settings page's Security group.
class SettingsManagers : public SettingsPage {
 protected:
  static constexpr Point kCertificatesEntry{100, 632};
  static constexpr Point kCookiesEntry{100, 684};
  static constexpr Point kLastRow{100, 713};
  static constexpr Point kDeleteAllCookies{100, 185};
  static constexpr Point kAllowBox{49, 179};
  static constexpr Point kWarnBox{49, 227};
  static constexpr Point kDeleteButton{70, 373};
  static constexpr Point kConfirmDelete{180, 373};

  static int AuthorityCount() {
    if (!ZupoCertificateListOpen(ZupoCertificateList::Authorities)) return -1;
    const int count = ZupoCertificateListCount(ZupoCertificateList::Authorities);
    ZupoCertificateListClose(ZupoCertificateList::Authorities, /*keep=*/false);
    return count;
  }

  static std::optional<ZupoCertificate> LastAuthority() {
    if (!ZupoCertificateListOpen(ZupoCertificateList::Authorities)) return std::nullopt;
    const int count = ZupoCertificateListCount(ZupoCertificateList::Authorities);
    std::optional<ZupoCertificate> last = ZupoCertificateGetInfo(ZupoCertificateList::Authorities, count - 1);
    ZupoCertificateListClose(ZupoCertificateList::Authorities, /*keep=*/false);
    return last;
  }

  void TearDown() override {
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
    SettingsPage::TearDown();
  }

  /// A self-signed authority of that common name, in PEM.
  std::string MakeAuthority(const std::string& name) {
    folder_ = std::filesystem::temp_directory_path() / ("settings-managers-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    const std::string out = (folder_ / "authority.pem").string();
    EXPECT_TRUE(MakeTestAuthority(name, out)) << "openssl could not make " << out;
    return out;
  }

  /// Drags until the page moves: it is laid out, and a list filled, after it has first shown. Nothing tells of that
  /// moment, so the drags go on until the page moves or some seconds have passed; each returns once the program has
  /// dealt with it.
  bool ScrollsSoon() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      const int before = ViewTop();
      Robot().Drag({240, 650}, {240, 350});
      if (ViewTop() != before) return true;
    }
    return false;
  }
  /// Taps, then waits until what is drawn around `watch` has changed, so that the next tap is heard apart.
  void TapUntilRedrawn(Point tap, Point watch) {
    const std::vector<uint16_t> before = Box(Robot().Screenshot(), watch);
    Robot().Tap(tap);
    ASSERT_TRUE(WaitUntil([&] { return Box(Robot().Display().Frame(), watch) != before; }));
  }

  /// Scrolls the page until it moves no further. Each drag's glide is let end, and where the view stands is asked
  /// then, which does not hang on how fast a busy machine draws; a tap while the page glides would only stop it.
  void ScrollToTheEnd() {
    for (int drags = 0, still = 0; drags < 60; ++drags) {
      const int before = ViewTop();
      Robot().Drag({240, 650}, {240, 50});
      ASSERT_TRUE(WaitUntil([] { return !MainWindow::Get().GetPageView().IsMoving(); }));
      still = ViewTop() == before ? still + 1 : 0;
      if (still == 3) return;
    }
    FAIL() << "the page does not end";
  }

  int ViewTop() {
    int top = 0;
    Robot().Do([&] { top = ZupoViewGetViewRect(MainWindow::Get().CurrentApiWindow()).y; });
    return top;
  }

  /// The manager's dark heading lies where the settings page, scrolled to its end, shows a white group: the tab
  /// takes the manager's title before the manager's page is drawn, and a slow machine may still show the settings.
  static bool ShowsTheManagersHeading(const platform::Surface& screen) {
    return screen.PixelAt({240, 100}) != screen.PixelAt({240, 300});
  }

  void OpenManager(Point entry, std::u16string_view title) {
    OpenFromMenu();
    ASSERT_TRUE(ScrollsSoon());
    ScrollToTheEnd();
    Look("settings-end");
    Robot().Tap(entry);
    ASSERT_TRUE(WaitUntil([&] { return MainWindow::Get().CurrentTab().GetTitle() == title; }));
  }

  std::filesystem::path folder_;
};

TEST_F(SettingsManagers, TheCertificateManagerShowsTheAuthoritiesAndKeepsTheirOptions) {
  const std::string authority = MakeAuthority("Settings Test Authority");
  Start();
  constexpr auto kAuthorities = ZupoCertificateList::Authorities;
  Robot().Do([&] {
    ASSERT_TRUE(ZupoCertificateListOpen(kAuthorities));
    ZupoCertificateImport(kAuthorities, FromUtf8(authority));
    ZupoCertificateListClose(kAuthorities, /*keep=*/true);
  });
  OpenManager(kCertificatesEntry, u"Certificates");
  ASSERT_TRUE(ScrollsSoon());
  Look("certificate-list");
  ScrollToTheEnd();
  Look("certificate-manager");
  // The authority imported last is the list's last row.
  Robot().Tap(kLastRow);
  ASSERT_TRUE(WaitUntil([] { return MainWindow::Get().CurrentTab().GetTitle() == u"Certificate"; }));
  // Drawn from its top: the dark heading over the background.
  ASSERT_TRUE(WaitUntil([&] {
    const platform::Surface& screen = Robot().Display().Frame();
    return screen.PixelAt({458, 100}) != screen.PixelAt({458, 400}) &&
           screen.PixelAt({458, 400}) == screen.PixelAt({458, 600});
  }));
  Look("certificate-details");

  // Refusing its sites and asking first are kept at once.
  TapUntilRedrawn(kAllowBox, kAllowBox);
  TapUntilRedrawn(kWarnBox, kWarnBox);
  EXPECT_TRUE(WaitUntil([] {
    const std::optional<ZupoCertificate> last = LastAuthority();
    return last && last->texts.short_name == u"Settings Test Authority" && !last->allow && last->warn;
  }));
  std::optional<ZupoCertificate> shown;
  Robot().Do([&] { shown = LastAuthority(); });
  ASSERT_TRUE(shown);
  EXPECT_THAT(ToUtf8(shown->texts.details), testing::HasSubstr("\r\nFingerprint (SHA-1): "));

  // Deleting asks once more.
  int count = 0;
  Robot().Do([&] { count = AuthorityCount(); });
  TapUntilRedrawn(kDeleteButton, kConfirmDelete);
  Look("certificate-delete");
  Robot().Tap(kConfirmDelete);
  EXPECT_TRUE(WaitUntil([&] { return AuthorityCount() == count - 1; }));
  std::optional<ZupoCertificate> last;
  Robot().Do([&] { last = LastAuthority(); });
  ASSERT_TRUE(last);
  EXPECT_NE(last->texts.short_name, u"Settings Test Authority");
}

TEST_F(SettingsManagers, TheCookieManagerDeletesOneOrAllOnOkAndNoneOnCancel) {
  LoopbackServer server{[](const LoopbackServer::Exchange& exchange) {
    exchange.Respond("<title>fed</title>",
                     "Content-Type: text/html\r\nSet-Cookie: flavour=oat; Max-Age=3600; Path=/\r\n"
                     "Set-Cookie: size=large; Path=/\r\n");
  }};
  Start(server.Address("/"));
  const auto names = [] {
    std::set<NarrowString> stored;
    for (const ZupoCookie& cookie : ZupoCookieListGet()) stored.insert(cookie.name);
    return stored;
  };
  ASSERT_TRUE(WaitUntil([&] { return names() == std::set<NarrowString>{"flavour", "size"}; }));
  OpenManager(kCookiesEntry, u"Cookies");
  // Once the list has come, the site's white box holds its cookies, and below it lies the page's background,
  // where the settings' last group was.
  ASSERT_TRUE(WaitUntil([&] {
    const platform::Surface& screen = Robot().Display().Frame();
    return ShowsTheManagersHeading(screen) && screen.PixelAt({240, 300}) == screen.PixelAt({240, 230}) &&
           screen.PixelAt({240, 300}) != screen.PixelAt({240, 600});
  }));
  static constexpr Point kFirstDelete{70, 387};
  // The site's name, which moves down when the page says what waits for OK.
  static constexpr Point kSiteName{40, 249};
  Look("cookie-manager");
  // A deletion waits for OK, and Cancel keeps the cookie.
  TapUntilRedrawn(kFirstDelete, kSiteName);
  Look("cookie-deleted");
  Robot().Tap(u"Cancel");
  ASSERT_TRUE(PageClosed());
  Robot().Do([&] { EXPECT_EQ(names(), (std::set<NarrowString>{"flavour", "size"})); });

  // The site's white box is drawn once the list has come.
  const auto list_shown = [&] {
    return WaitUntil([&] {
      const platform::Surface& screen = Robot().Display().Frame();
      return ShowsTheManagersHeading(screen) && screen.PixelAt({240, 300}) == screen.PixelAt({240, 230});
    });
  };
  OpenManager(kCookiesEntry, u"Cookies");
  ASSERT_TRUE(list_shown());
  TapUntilRedrawn(kFirstDelete, kSiteName);
  Robot().Tap(u"OK");
  ASSERT_TRUE(PageClosed());
  EXPECT_TRUE(WaitUntil([&] { return names().size() == 1; }));

  OpenManager(kCookiesEntry, u"Cookies");
  ASSERT_TRUE(list_shown());
  TapUntilRedrawn(kDeleteAllCookies, kSiteName);
  Robot().Tap(u"OK");
  ASSERT_TRUE(PageClosed());
  EXPECT_TRUE(WaitUntil([&] { return names().empty(); }));
}

}  // namespace
}  // namespace torvi
