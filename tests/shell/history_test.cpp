#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "embedding/api/stores.h"
#include "platform/controls/label.h"
#include "platform/controls/tree_view.h"
#include "platform/windows/theme.h"
#include "running_browser.h"
#include "shell/framework/dialog_base.h"
#include "shell/main_window/main_window.h"
#include "shell/panels/history_dialog.h"
#include "support/engine/loopback_server.h"

namespace torvi {
namespace {

/// Monday 1 January 2024, noon, UTC.
constexpr int64_t kMondayNoon = 1'704'110'400;
constexpr int64_t kHour = 3600;
constexpr int64_t kDay = 24 * kHour;

class HistoryGroups : public testing::Test {
 protected:
  HistoryGroups() {
    if (const char* zone = std::getenv("TZ")) saved_zone_ = zone;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  ~HistoryGroups() override {
    saved_zone_ ? setenv("TZ", saved_zone_->c_str(), 1) : unsetenv("TZ");
    tzset();
  }

  /// The groups, each followed by the titles of its visits.
  static std::vector<std::u16string> Describe(const std::vector<HistoryGroup>& groups) {
    constexpr std::u16string_view kSpans[] = {u"Today", u"Yesterday", u"Earlier this week", u"Last week", u"Older"};
    std::vector<std::u16string> lines;
    for (const HistoryGroup& group : groups) {
      lines.emplace_back(kSpans[static_cast<size_t>(group.span)]);
      for (const ZupoHistoryEntry& entry : group.entries) lines.push_back(u"  " + entry.title);
    }
    return lines;
  }

  std::optional<std::string> saved_zone_;
};

TEST_F(HistoryGroups, BoundariesBelongToTheOlderGroupAndMondayHasNoEarlierThisWeek) {
  const int64_t midnight = kMondayNoon - 12 * kHour;
  const std::vector<ZupoHistoryEntry> visits = {
      {u"http://a/", u"morning", midnight + kHour},
      {u"http://b/", u"at midnight", midnight},
      {u"http://c/", u"before noon", kMondayNoon - kHour},
      {u"http://d/", u"start of Sunday", midnight - kDay},
      {u"http://e/", u"Wednesday before", midnight - 5 * kDay},
      {u"http://f/", u"long ago", 100},
      {u"http://g/", u"tomorrow", kMondayNoon + kDay},
      {u"", u"no address", kMondayNoon},
  };
  EXPECT_EQ(Describe(HistoryDialog::BuildGroups(kMondayNoon, visits)),
            (std::vector<std::u16string>{u"Today", u"  before noon", u"  morning", u"Yesterday", u"  at midnight",
                                         u"Last week", u"  start of Sunday", u"  Wednesday before", u"Older",
                                         u"  long ago"}));
}

TEST_F(HistoryGroups, MidweekTheWeekSoFarHasAGroupOfItsOwn) {
  const int64_t wednesday_noon = kMondayNoon + 2 * kDay;
  const std::vector<ZupoHistoryEntry> visits = {
      {u"http://a/", u"Monday", kMondayNoon},
      {u"http://b/", u"Saturday", kMondayNoon - 2 * kDay},
  };
  EXPECT_EQ(Describe(HistoryDialog::BuildGroups(wednesday_noon, visits)),
            (std::vector<std::u16string>{u"Today", u"Yesterday", u"Earlier this week", u"  Monday", u"Last week",
                                         u"  Saturday", u"Older"}));
}

// The address is cut to what the line leaves beside the time of the visit, and follows no line break.
TEST_F(HistoryGroups, TheDetailsLineCutsTheAddressToTheRoomBesideTheVisitTime) {
  const std::u16string address = u"http://example.org/" + std::u16string(200, u'x');
  const ZupoHistoryEntry entry{address, u"title", kMondayNoon};
  struct Case {
    int width, average;
    size_t kept;
  };
  for (const Case& c : {Case{300, 6, 35}, Case{300, 0, 35}, Case{479, 7, 55}, Case{40, 6, 1}, Case{2000, 6, 219}}) {
    const std::u16string text = HistoryDialog::DetailsText(entry, c.width, c.average);
    const std::u16string line = u"URL: " + address.substr(0, c.kept);
    EXPECT_TRUE(text.starts_with(line) && text.size() > line.size() && text[line.size()] != u'x')
        << c.width << " " << c.average << ": " << ToUtf8(text);
  }
}

class HistoryPanel : public RunningBrowser {
 protected:
  bool WaitForTitle(std::u16string_view title) {
    return WaitUntil([&] { return MainWindow::Get().CurrentTab().GetTitle() == title; });
  }
  void Visit(const std::string& name) {
    Robot().Do([&] { MainWindow::Get().OpenUrl(FromUtf8(server_.Address("/" + name))); });
    ASSERT_TRUE(WaitForTitle(FromUtf8(name)));
  }
  void OpenGroup(std::u16string_view name) {
    Robot().Tap(name);
    Robot().Tap(name);
  }
  void OpenPanel() {
    Robot().Do([] { platform::WindowManager::Get().Post([] { HistoryDialog::Run(); }); });
    Robot().WaitForText(u"History");
  }

  LoopbackServer server_{[](const LoopbackServer::Exchange& exchange) {
    const std::string name = exchange.Path().substr(1);
    if (name == "moved") return exchange.Respond("", "Location: /First\r\n", "302 Found");
    exchange.Respond("<title>" + name + "</title><p>The page " + name, "Content-Type: text/html\r\n");
  }};
};

TEST_F(HistoryPanel, ListsTodaysVisitsNewestFirstOpensOneAndKeepsThemAcrossARestart) {
  Start();
  Visit("First");
  Visit("Second");
  Restart();
  OpenPanel();
  // Every group starts closed; a tap selects one, and a second tap opens it.
  ASSERT_TRUE(Robot().WaitForText(u"Today"));
  EXPECT_FALSE(Robot().Find(u"Second"));
  Robot().Tap(u"Today");
  EXPECT_FALSE(Robot().Find(u"Second"));
  Robot().Tap(u"Today");
  ASSERT_TRUE(Robot().WaitForText(u"Second"));
  const auto first = Robot().Find(u"First");
  const auto second = Robot().Find(u"Second");
  ASSERT_TRUE(first && second);
  EXPECT_LT(second->y, first->y);
  // A visit's row is one icon and a little more in from its group's.
  const auto group = Robot().Find(u"Today");
  ASSERT_TRUE(group);
  int indent = 0;
  Robot().Do([&] { indent = platform::theme::IconSize() + 3; });
  EXPECT_EQ(first->x - group->x, indent);
  Look("history");

  Robot().Tap(u"First");
  EXPECT_TRUE(WaitForTitle(u"First"));
  EXPECT_FALSE(Robot().Find(u"History"));
}

// A load that failed is listed under its address, not under the title of the page that says it failed.
TEST_F(HistoryPanel, AFailedLoadIsListedByItsAddress) {
  Start();
  Visit("First");
  // Nothing listens on the server's port once it has closed.
  const std::string gone = LoopbackServer([](const LoopbackServer::Exchange&) {}).Address("/gone");
  Robot().Do([&] { MainWindow::Get().OpenUrl(FromUtf8(gone)); });
  ASSERT_TRUE(WaitForTitle(u"The page cannot be shown"));
  OpenPanel();
  OpenGroup(u"Today");
  EXPECT_TRUE(Robot().WaitForText(FromUtf8(gone))) << Robot().ScreenText();
  EXPECT_TRUE(Robot().Find(u"First"));
  EXPECT_FALSE(Robot().Find(u"The page cannot be shown"));
}

// An address that only sent the browser on has no title: its row is left empty, and the line under the tree gives
// the address once the row is chosen.
TEST_F(HistoryPanel, AVisitWithoutATitleHasAnEmptyRowAndItsAddressBelowTheTree) {
  Start();
  const std::string moved = server_.Address("/moved");
  Robot().Do([&] { MainWindow::Get().OpenUrl(FromUtf8(moved)); });
  ASSERT_TRUE(WaitForTitle(u"First"));
  OpenPanel();
  OpenGroup(u"Today");
  ASSERT_TRUE(Robot().WaitForText(u"First"));
  EXPECT_FALSE(Robot().Find(FromUtf8(moved))) << Robot().ScreenText();
  // The visits come newest first: the page, then the address that sent the browser to it.
  for (int row = 0; row < 2; ++row) Robot().Press(platform::VirtualKey::Down);
  // The line is narrow: the address is cut to what it leaves beside the time of the visit.
  EXPECT_THAT(Robot().ScreenText(), testing::HasSubstr("URL: " + moved.substr(0, 20)));
}

// The tree leaves a strip 34 pixels high at the foot to the line about the chosen visit, whether or not one is chosen,
// upright and turned.
TEST_F(HistoryPanel, TheTreeLeavesAStripAtTheFootToTheLineAboutTheChosenVisit) {
  Start("torvi:blank", {240, 320});
  Visit("First");
  OpenPanel();
  OpenGroup(u"Today");
  ASSERT_TRUE(Robot().WaitForText(u"First"));
  for (const char* turn : {"upright", "turned"}) {
    SCOPED_TRACE(turn);
    for (const bool chosen : {false, true}) {
      if (chosen) Robot().Press(platform::VirtualKey::Down);
      Rect client, tree, line;
      ASSERT_TRUE(WaitUntil([&] {
        const std::vector<DialogBase*> open = DialogBase::OpenDialogs();
        if (open.empty()) return false;
        const Point origin = open.back()->ScreenRect().Origin();
        client = open.back()->CardRect().Offset(origin.x, origin.y);
        for (const platform::Window* child : open.back()->Children()) {
          if (!child->IsVisible()) continue;
          if (dynamic_cast<const platform::TreeView*>(child)) tree = child->ScreenRect();
          if (dynamic_cast<const platform::Label*>(child) && !child->Bounds().IsEmpty()) line = child->ScreenRect();
        }
        return true;
      }));
      EXPECT_EQ(tree, Rect(client.x, client.y, client.width, client.height - 34)) << chosen;
      EXPECT_EQ(line, Rect(client.x, client.Bottom() - 34, client.width, 34)) << chosen;
    }
    EXPECT_THAT(Robot().ScreenText(), testing::HasSubstr("URL: "));
    Robot().Rotate();
  }
}

TEST_F(HistoryPanel, AGroupsIconIsItsOpenOrClosedMark) {
  Start();
  OpenPanel();
  ASSERT_TRUE(Robot().WaitForText(u"Yesterday"));
  const Rect name = *Robot().Find(u"Yesterday");
  const auto pixels = [&](int left, int right) {
    const platform::Surface screen = Robot().Screenshot();
    std::vector<uint16_t> found;
    for (int y = name.y; y < name.Bottom(); ++y)
      for (int x = left; x < right; ++x) found.push_back(screen.PixelAt({x, y}));
    return found;
  };
  const int width = Robot().Screenshot().GetSize().width;
  // Selected by the first tap, the row is selected in both looks compared.
  Robot().Tap(u"Yesterday");
  const std::vector<uint16_t> closed_icon = pixels(0, name.x), closed_edge = pixels(name.Right(), width);
  Robot().Tap(u"Yesterday");
  EXPECT_NE(pixels(0, name.x), closed_icon);
  EXPECT_EQ(pixels(name.Right(), width), closed_edge) << "the row draws no second mark";
}

TEST_F(HistoryPanel, DeleteClearsTheWholeHistoryAfterAsking) {
  Start();
  Visit("Gone");
  OpenPanel();
  OpenGroup(u"Today");
  ASSERT_TRUE(Robot().WaitForText(u"Gone"));
  Robot().Tap(u"Delete");
  Look("history-clear");
  Robot().Tap(u"OK");
  EXPECT_TRUE(Robot().WaitForText(u"Today"));
  EXPECT_FALSE(Robot().Find(u"Gone"));
  int count = -1;
  Robot().Do([&] { count = ZupoHistoryGetCount(); });
  EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace torvi
