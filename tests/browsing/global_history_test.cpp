/*
 * Drives the global history under a fake clock and through engine restarts, and checks what it
 * keeps, in what order, and what it writes to global.dat. Visits go in with explicit times in
 * seconds and come out newest first by index, singly by address, or as candidates for typed text.
 * The file runs the other way, oldest first, and is written after a delay, so a test moves the
 * clock before reading it. Dialogs about a damaged file are recorded once the engine runs again.
 */
#include "browsing/stores/global_history.h"

#include <gtest/gtest.h>

#include "browsing/stores/stores_string_ids.h"
#include "foundation/core/engine_globals.h"
#include "foundation/messages/ui_request.h"
#include "prefs/collections/core_prefs.h"
#include "prefs/language/language_manager.h"
#include "support/engine/engine_test.h"
#include "support/fake_clock.h"

namespace torvi {
namespace {

constexpr int64_t kNow = FakeClock::kStartWallMs / 1000;

/// The message boxes that the engine asks for.
struct RecordingDialogs final : UiRequestRunner {
  // Keeps just the second text of the request and answers 0 at once, so no test waits for a user.
  int RunUiRequest(Tab*, const UiRequest& request) override {
    shown.push_back(request.second_text);
    return 0;
  }
  MessageHandler* GetReplyHandler(Tab&) override { return nullptr; }
  std::vector<WideString> shown;
};

class GlobalHistoryTest : public EngineTest {
 protected:
  /// What the user was shown once the engine, started again, has run its messages.
  std::vector<WideString> ShownAfterRestart(const std::function<void()>& while_stopped) {
    RestartEngine(while_stopped);
    RecordingDialogs dialogs;
    // Set after the restart, so a box is caught when it comes from a message that RunDueMessages
    // runs.
    EngineGlobals::Get().SetUiRequestRunner(&dialogs);
    RunDueMessages();
    // The recorder is a local, so the engine must let go of the pointer before this method
    // returns.
    EngineGlobals::Get().SetUiRequestRunner(nullptr);
    return dialogs.shown;
  }

  static GlobalHistory& History() { return GlobalHistory::Get(); }

  static std::vector<WideString> Addresses(const std::vector<VisitedPage>& pages) {
    std::vector<WideString> addresses;
    for (const VisitedPage& page : pages) addresses.push_back(page.address);
    return addresses;
  }

  static std::vector<WideString> Visited() {
    std::vector<WideString> addresses;
    for (int index = 0; index < History().GetVisitedCount(); ++index)
      addresses.push_back(History().GetVisitedEntry(index)->address);
    return addresses;
  }

  std::string HistoryFile() const { return device_.ReadFile(u"global.dat", Folder::Home); }

  FakeClock clock_;
};

TEST_F(GlobalHistoryTest, VisitsSurviveARestartInOrder) {
  History().Add(u"http://www.one.test/", u"One", kNow - 300);
  History().Add(u"https://two.test/a", u"Two\nlines", kNow - 200);
  History().Add(u"about:blank", u"Not kept", kNow - 150);
  // A second visit moves the page to the front instead of adding another entry.
  History().Add(u"http://www.one.test/", u"One again", kNow - 100);
  EXPECT_EQ(Visited(), (std::vector<WideString>{u"http://www.one.test/", u"https://two.test/a"}));
  // The file is written a little after the visits.
  EXPECT_EQ(HistoryFile(), "");
  clock_.Advance(GlobalHistory::kSaveDelayMs);
  // The visits at kNow - 300 and kNow - 100 lie 200 seconds apart, and the second visit to a page
  // adds 28 days to that gap: 200 + 2419200 = 2419400.
  const std::string interval = std::to_string(200 + 28 * 86400);
  // A record is four lines: title, address, time of the last visit and interval, with -1 for a
  // page visited once. The line break in the title has become a space, since a raw one would shift
  // the lines after it.
  EXPECT_EQ(HistoryFile(), "Two lines\nhttps://two.test/a\n" + std::to_string(kNow - 200) +
                               "\n-1\nOne again\nhttp://www.one.test/\n" + std::to_string(kNow - 100) + "\n" +
                               interval + "\n");

  RestartEngine();
  EXPECT_EQ(Visited(), (std::vector<WideString>{u"http://www.one.test/", u"https://two.test/a"}));
  EXPECT_EQ(History().GetVisitedEntry(0)->title, u"One again");
  EXPECT_EQ(History().FindEntry(u"http://www.one.test/")->GetStoredInterval(), 200 + 28 * 86400);
  EXPECT_EQ(History().FindEntry(u"https://two.test/a")->GetStoredInterval(), HistoryPageEntry::kVisitedOnce);
}

TEST_F(GlobalHistoryTest, ABadRecordIsSkippedAndTheRestLoads) {
  const std::string older = std::to_string(kNow - 500), newer = std::to_string(kNow - 400);
  const std::vector<WideString> shown = ShownAfterRestart([&] {
    // Bad records still take up their four lines, so reading goes on at the next title. The last
    // record lacks its interval line and is dropped.
    device_.WriteFile(u"global.dat",
                      "First\nhttp://first.test/\n" + older + "\n-1\n" +
                          "Bad time\nhttp://bad.test/\nyesterday\n-1\n" +  // a time that is no time
                          "Bad too\nhttp://bad2.test/\n-7\n-1\n" +         // and another
                          "No prefix\nnews.test\n" + older + "\n-1\n" +    // an address that is not remembered
                          "Last\nhttp://last.test/\n" + newer + "\n25\n" + "Cut short\nhttp://cut.test/\n" + newer +
                          "\n",
                      Folder::Home);
  });
  EXPECT_EQ(Visited(), (std::vector<WideString>{u"http://last.test/", u"http://first.test/"}));
  EXPECT_EQ(History().FindEntry(u"http://last.test/")->GetStoredInterval(), 25);
  // The user learns once that the file was damaged.
  EXPECT_EQ(shown, std::vector<WideString>{GetLanguageString(kStringHistoryFileMalformed)});
  // Without this, the comparison above would also pass if the language string were empty.
  EXPECT_FALSE(shown.empty() || shown[0].empty());

  // What is written back is what was read, and tells nothing.
  EXPECT_EQ(ShownAfterRestart({}), std::vector<WideString>{});
  EXPECT_EQ(Visited(), (std::vector<WideString>{u"http://last.test/", u"http://first.test/"}));
}

TEST_F(GlobalHistoryTest, TheOldestVisitsGoFirst) {
  ASSERT_EQ(CorePrefs::Get().Write(CorePref::MaxGlobalHistoryLines, 3), STATUS_OK);
  // All four visits have the same time, so the order of the calls decides: with room for 3, the
  // first one added goes.
  for (const WideView host : {u"a", u"b", u"c", u"d"}) History().Add(Concat(u"http://", host, u".test/"), host, kNow);
  EXPECT_EQ(Visited(), (std::vector<WideString>{u"http://d.test/", u"http://c.test/", u"http://b.test/"}));
  EXPECT_FALSE(History().FindEntry(u"http://a.test/"));
  EXPECT_TRUE(History().CollectCandidates(u"a.test").empty());

  History().Clear();
  EXPECT_EQ(History().GetVisitedCount(), 0);
  EXPECT_TRUE(History().CollectCandidates(u"b.").empty());
  // The internal pages stay for completion.
  EXPECT_EQ(
      Addresses(History().CollectCandidates(u"torvi:")),
      (std::vector<WideString>{u"torvi:about", u"torvi:cache", u"torvi:config", u"torvi:history", u"torvi:plugins"}));
  // Titled in the user interface's language, which is read when a title is first wanted.
  const HistoryPageEntry* about = History().FindEntry(u"torvi:about");
  ASSERT_TRUE(about);
  EXPECT_EQ(about->GetTitle(), GetLanguageString(kStringAboutPageName));
  EXPECT_FALSE(about->GetTitle().empty());
}

TEST_F(GlobalHistoryTest, TheIntervalFollowsTheVisits) {
  History().Add(u"http://often.test/", u"", kNow);
  // The reference is read again after the next Add, so a repeated visit must update this entry in
  // place.
  const HistoryPageEntry& entry = *History().FindEntry(u"http://often.test/");
  EXPECT_EQ(entry.GetVisitInterval(kNow + 10), 10 + 28 * 86400);
  // A negative gap is added as it is, not cut off at 0.
  EXPECT_EQ(entry.GetVisitInterval(kNow - 100), 28 * 86400 - 100) << "the clock was set back";

  History().Add(u"http://often.test/", u"", kNow + 30);  // within a minute: the same visit
  EXPECT_EQ(entry.GetStoredInterval(), HistoryPageEntry::kVisitedOnce);
  EXPECT_EQ(entry.GetLastVisit(), kNow + 30);

  HistoryPageEntry revisited(kNow, 100, u"", u"x");
  // The stored interval moves towards the time since the last visit, but not in proportion: from
  // 100 it falls by 10 for 50 seconds and rises by 10 for 200, although 200 lies twice as far off.
  EXPECT_EQ(revisited.GetVisitInterval(kNow + 50), 90);
  EXPECT_EQ(revisited.GetVisitInterval(kNow + 200), 110);
}

TEST_F(GlobalHistoryTest, TypedTextFindsAddressesWithAndWithoutPrefix) {
  for (const WideView address : {u"http://www.example.com/a", u"https://www.example.org/", u"http://wap.mobile.test/",
                                 u"http://example.net/Path", u"file:///home/me/x.html"})
    History().Add(address, u"", kNow);

  const std::pair<WideView, std::vector<WideString>> cases[] = {
      {u"www.ex", {u"http://www.example.com/a", u"https://www.example.org/"}},
      {u"http://", {u"http://wap.mobile.test/"}},
      {u"http://w", {u"http://wap.mobile.test/"}},
      {u"http://www.", {}},
      {u"http://www.e", {u"http://www.example.com/a"}},
      {u"ex", {u"http://www.example.com/a", u"http://example.net/Path", u"https://www.example.org/"}},
      {u"  EXAMPLE.NET/Path", {u"http://example.net/Path"}},
      {u"example.net/path", {}},
      {u"file:///home", {u"file:///home/me/x.html"}},
      {u"", {}},
  };
  for (const auto& [typed, expected] : cases)
    EXPECT_EQ(Addresses(History().CollectCandidates(typed)), expected) << ToUtf8(typed);

  EXPECT_EQ(History().SplitAddress(u"file:///home/me/x.html").row, 3u);
  EXPECT_EQ(History().SiteKey(u"file:///home/me/x.html", true), u"/home/");
  EXPECT_EQ(History().SiteKey(u"http://www.example.com/a", true), u"example.com/");
  EXPECT_FALSE(History().SiteKey(u"about:blank", true));
}

TEST_F(GlobalHistoryTest, RankingPutsFrequentVisitsFirst) {
  ASSERT_EQ(History().AddVisit(u"http://r-once-old.test/", u"", kNow - 50, false), STATUS_OK);
  ASSERT_EQ(History().AddVisit(u"http://r-twenty.test/", u"", kNow, false, 20), STATUS_OK);
  ASSERT_EQ(History().AddVisit(u"http://r-once-new.test/", u"", kNow - 10, false), STATUS_OK);
  ASSERT_EQ(History().AddVisit(u"http://r-ten.test/", u"", kNow, false, 10), STATUS_OK);
  // A shorter interval ranks first, 10 before 20. Pages visited once follow, the visit at kNow -
  // 10 before the one at kNow - 50.
  EXPECT_EQ(Addresses(History().CollectRankedCandidates(u"r-")),
            (std::vector<WideString>{u"http://r-ten.test/", u"http://r-twenty.test/", u"http://r-once-new.test/",
                                     u"http://r-once-old.test/"}));
  // An address field of a form lists them unranked, in the order of their addresses.
  std::vector<WideString> suggested;
  for (const Suggestion& suggestion : History().SuggestPages(u"r-")) suggested.push_back(suggestion.value);
  EXPECT_EQ(suggested, (std::vector<WideString>{u"http://r-once-new.test/", u"http://r-once-old.test/",
                                                u"http://r-ten.test/", u"http://r-twenty.test/"}));
  // An empty address, or one of 5007 characters as below, is refused with an error instead of
  // being cut or ignored.
  EXPECT_EQ(History().AddVisit(u"", u"", kNow, false), STATUS_ERROR);
  EXPECT_EQ(History().AddVisit(WideString(5000, u'a').insert(0, u"http://"), u"", kNow, false), STATUS_ERROR);
}

}  // namespace
}  // namespace torvi
