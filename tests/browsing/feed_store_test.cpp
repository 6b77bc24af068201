/*
 * Runs the feed manager against a local server and checks loading, updating, time limits, feed-id
 * addresses and the pages that show feeds. Tests put answers into a map by path, the server's
 * handler looks them up there, and a Hearer collects the manager's reports while the test runs the
 * message loop. The server's log of requests shows whether an update asked only for headers or
 * loaded the whole feed. Where timing matters, a fake clock is moved by hand, and answers to
 * "/held" paths wait until Release.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <future>
#include <map>
#include <mutex>

#include "browsing/feeds/feed_load_request.h"
#include "browsing/feeds/feed_manager.h"
#include "foundation/core/message_loop.h"
#include "foundation/time/calendar.h"
#include "foundation/time/clock.h"
#include "prefs/collections/network_prefs.h"
#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"
#include "support/fake_clock.h"
#include "url/url_api.h"

namespace torvi {
namespace {

using Exchange = LoopbackServer::Exchange;

// The second argument stands for all the channel's own elements, so a caller that passes one must
// include a title if it wants one.
std::string Rss(const std::string& items, const std::string& channel = "<title>Served</title>") {
  return "<rss version='2.0'><channel>" + channel + items + "</channel></rss>";
}

// Title and guid go in unescaped, so callers write "&amp;" themselves. Without a date there is no
// pubDate, and the entry counts as undated.
std::string Item(const std::string& title, const std::string& guid, const std::string& date = {}) {
  return "<item><title>" + title + "</title><guid>" + guid + "</guid>" +
         (date.empty() ? "" : "<pubDate>" + date + "</pubDate>") + "</item>";
}

/// Notes what it hears.
struct Hearer final : FeedListener {
  void OnUpdateFinished() override { ++updates_finished; }
  // The reference keeps the feed alive after the callback, so tests can look at it later.
  void OnFeedLoaded(Feed* feed, FeedStatus status) override { loaded.emplace_back(Ref<Feed>(feed), status); }
  // Only the title is noted, so the list stays valid whatever becomes of the entry.
  void OnNewEntry(FeedEntry& entry, FeedStatus) override { new_entries.push_back(entry.GetTitle().GetText()); }

  std::vector<std::pair<Ref<Feed>, FeedStatus>> loaded;
  std::vector<WideString> new_entries;
  int updates_finished = 0;
};

class FeedStoreTest : public PageTest {
 protected:
  void Serve(const std::string& path, std::string body, std::string headers = "Content-Type: text/xml\r\n",
             std::string status = "200 OK") {
    // The handler reads the map on another thread while the test runs messages. Serving a path
    // again replaces its answer, which is how tests change a feed between two loads.
    const std::lock_guard lock(mutex_);
    answers_[path] = {std::move(body), std::move(headers), std::move(status)};
  }
  Url Address(const std::string& path) const { return UrlApi::GetUrl(FromUtf8(server_.Address(path))); }
  int Requests(const std::string& method, const std::string& path) const {
    const auto requests = server_.Requests();
    return static_cast<int>(std::ranges::count_if(requests, [&](const Exchange& exchange) {
      // The space after the method keeps a longer method name from matching.
      return exchange.Path() == path && exchange.head.starts_with(method + " ");
    }));
  }
  /// Loads and waits for the one report.
  std::pair<Ref<Feed>, FeedStatus> Load(const Url& url, bool reuse = false) {
    Hearer hearer;
    EXPECT_EQ(FeedManager::Get().LoadFeed(url, &hearer, reuse), STATUS_OK);
    EXPECT_TRUE(RunMessagesUntil([&] { return !hearer.loaded.empty(); }));
    // Lets work that is queued behind the report run while the hearer still exists.
    RunDueMessages();
    // If nothing was reported, the wait above has already failed the test; a null feed and Aborted
    // avoid reading the front of an empty vector.
    return hearer.loaded.empty() ? std::pair(Ref<Feed>(), FeedStatus::Aborted) : hearer.loaded.front();
  }
  static FeedManager& Feeds() { return FeedManager::Get(); }
  int CountElements(ElementType type) const {
    int count = 0;
    for (const HtmlElement* element = Doc().GetDocRoot(); element; element = element->Next())
      count += element->html_type() == type;
    return count;
  }

  /// Answers to "/held" addresses wait for this.
  void Release() {
    const std::lock_guard lock(mutex_);
    held_ = false;
    // Several held answers may be waiting at once, so all of them are woken.
    released_.notify_all();
  }
  // Runs before any member is destroyed, so a handler still waiting is let go while the mutex and
  // the condition variable exist. The timeout test relies on this, as it never calls Release
  // itself.
  ~FeedStoreTest() override { Release(); }

  struct Answer {
    std::string body, headers, status;
  };
  std::mutex mutex_;
  std::condition_variable released_;
  bool held_ = true;
  std::map<std::string, Answer> answers_;
  // Declared last because the handler uses the members above: they exist before the first request
  // can come in, and the server is destroyed before them.
  LoopbackServer server_{[this](const Exchange& exchange) {
    // This answer stands for any path that was not served.
    Answer answer{"", "", "404 Not Found"};
    {
      // The lock ends with this block, before the response is written, so a slow write holds up
      // neither Serve nor other answers.
      std::unique_lock lock(mutex_);
      // Waiting comes before the lookup, so a held path gets whatever is served by the time of
      // Release. After Release the condition holds and later requests pass straight through.
      if (exchange.Path().starts_with("/held")) released_.wait(lock, [&] { return !held_; });
      if (const auto found = answers_.find(exchange.Path()); found != answers_.end()) answer = found->second;
    }
    // A HEAD request gets the same status and headers without the body, so a changed ETag shows
    // there too.
    exchange.Respond(exchange.head.starts_with("HEAD ") ? "" : answer.body, answer.headers, answer.status);
  }};
};

TEST_F(FeedStoreTest, LoadedFeedsJoinTheStoreWithIds) {
  Serve("/a.xml", Rss(Item("One", "1", "Fri, 13 Feb 2009 23:31:30 GMT")));
  Serve("/b.xml", Rss(Item("Two", "2")));
  const auto [a, status] = Load(Address("/a.xml"));
  ASSERT_TRUE(a);
  EXPECT_EQ(status, FeedStatus::Ok);
  EXPECT_EQ(a->GetId(), 1u);
  EXPECT_EQ(a->GetUserDefinedTitle(), u"Served");
  EXPECT_EQ(Feeds().GetFeedById(1), a.get());
  EXPECT_EQ(Feeds().GetFeedByUrl(Address("/a.xml")), a.get());
  EXPECT_GT(a->GetLastUpdate(), 0);
  EXPECT_EQ(Load(Address("/b.xml")).first->GetId(), 2u);
  // Without reuse, a known address makes another feed.
  EXPECT_EQ(Load(Address("/a.xml")).first->GetId(), 3u);
  EXPECT_EQ(Feeds().GetFeedIdList(false), (std::vector<uint32_t>{1, 2, 3}));
  // Loading alone does not subscribe. The list of subscribed feeds stays empty until Subscribe is
  // called.
  EXPECT_TRUE(Feeds().GetFeedIdList(true).empty());
  a->Subscribe();
  EXPECT_EQ(Feeds().GetFeedIdList(true), (std::vector<uint32_t>{1}));
}

TEST_F(FeedStoreTest, FailuresSayWhatWentWrong) {
  Serve("/page.html", "<html><body>Not a feed</body></html>", "Content-Type: text/html\r\n");
  Serve("/broken.xml", "<rss><channel><title>Cut</title><item>", "Content-Type: text/xml\r\nETag: \"b1\"\r\n");
  Serve("/gone.xml", "<html><body>Gone</body></html>", "Content-Type: text/html\r\n", "404 Not Found");
  // The page arrives without trouble but holds no feed, which the manager reports as a parsing
  // error.
  EXPECT_EQ(Load(Address("/page.html")).second, FeedStatus::ParsingError);
  // The error status decides here; the page that came with it is not treated as a broken feed.
  EXPECT_EQ(Load(Address("/gone.xml")).second, FeedStatus::LoadingError);
  const auto [broken, status] = Load(Address("/broken.xml"));
  EXPECT_EQ(status, FeedStatus::ParsingError);
  ASSERT_TRUE(broken);
  // What a broken document gave is not called unchanged by the next check.
  EXPECT_EQ(broken->GetRecord().etag, "");
  Hearer hearer;
  ASSERT_EQ(broken->Update(&hearer), STATUS_OK);
  ASSERT_TRUE(RunMessagesUntil([&] { return !hearer.loaded.empty(); }));
  EXPECT_EQ(hearer.loaded.front().second, FeedStatus::ParsingError);
  // With no tag on record there is nothing to compare, so the update goes straight to a full load:
  // one GET for the first load, one for the update.
  EXPECT_EQ(Requests("HEAD", "/broken.xml"), 0);
  EXPECT_EQ(Requests("GET", "/broken.xml"), 2);
}

TEST_F(FeedStoreTest, AnUnchangedFeedCostsOnlyItsHeaders) {
  Serve("/tagged.xml", Rss(Item("One", "1")), "Content-Type: text/xml\r\nETag: \"v1\"\r\n");
  const auto [feed, status] = Load(Address("/tagged.xml"));
  ASSERT_TRUE(feed);
  // The tag is kept as sent, with its quotes.
  EXPECT_EQ(feed->GetRecord().etag, "\"v1\"");

  Hearer hearer;
  ASSERT_EQ(feed->Update(&hearer), STATUS_OK);
  ASSERT_TRUE(RunMessagesUntil([&] { return !hearer.loaded.empty(); }));
  // The HEAD answer carries the tag on record, so the update ends there and the GET count stays at
  // the one from the first load.
  EXPECT_EQ(hearer.loaded.front().second, FeedStatus::NotModified);
  EXPECT_EQ(hearer.loaded.front().first.get(), feed.get());
  EXPECT_EQ(Requests("HEAD", "/tagged.xml"), 1);
  EXPECT_EQ(Requests("GET", "/tagged.xml"), 1);

  // A new tag brings the new entry, and only that is news.
  Serve("/tagged.xml", Rss(Item("One", "1") + Item("Two", "2")), "Content-Type: text/xml\r\nETag: \"v2\"\r\n");
  Hearer again;
  ASSERT_EQ(feed->Update(&again), STATUS_OK);
  ASSERT_TRUE(RunMessagesUntil([&] { return !again.loaded.empty(); }));
  EXPECT_EQ(again.loaded.front().second, FeedStatus::Ok);
  // "One" comes again with the same guid and no date, so it is recognised and not reported.
  EXPECT_EQ(again.new_entries, (std::vector<WideString>{u"Two"}));
  EXPECT_EQ(feed->GetTotal(), 2);
}

TEST_F(FeedStoreTest, LoadsOfOneAddressShareARequest) {
  Serve("/shared.xml", Rss(Item("One", "1")));
  Hearer first, second;
  ASSERT_EQ(Feeds().LoadFeed(Address("/shared.xml"), &first), STATUS_OK);
  // No messages run between the two calls, so the second finds the first load still under way and
  // joins it.
  ASSERT_EQ(Feeds().LoadFeed(Address("/shared.xml"), &second), STATUS_OK);
  ASSERT_TRUE(RunMessagesUntil([&] { return !first.loaded.empty() && !second.loaded.empty(); }));
  // Both listeners get the same feed object. Had the first load been over, the second would have
  // made another feed.
  EXPECT_EQ(first.loaded.front().first, second.loaded.front().first);
  EXPECT_EQ(Requests("GET", "/shared.xml"), 1);

  // A listener that leaves hears no more.
  Hearer leaving;
  ASSERT_EQ(Feeds().LoadFeed(Address("/b.xml"), &leaving), STATUS_OK);
  Feeds().AbortLoading(leaving);
  Hearer canceled;
  ASSERT_EQ(Feeds().LoadFeed(Address("/c.xml"), &canceled), STATUS_OK);
  Feeds().CancelLoad(Address("/c.xml"));
  // The report comes from within CancelLoad: no messages have run since. AbortLoading, by
  // contrast, tells its listener nothing.
  ASSERT_EQ(canceled.loaded.size(), 1u);
  EXPECT_EQ(canceled.loaded.front().second, FeedStatus::Aborted);
  // The condition never holds, so the loop runs until its limit and gives a late report the chance
  // to show up.
  RunMessagesUntil([] { return false; }, 300);
  EXPECT_TRUE(leaving.loaded.empty());
}

TEST_F(FeedStoreTest, AtMostTwoLoadsRunAtOnce) {
  Hearer hearer;
  // None of these answers can come before Release, so the number of requests that arrived is the
  // number of loads running at once.
  for (const std::string path : {"/held1.xml", "/held2.xml", "/held3.xml"}) {
    Serve(path, Rss(Item(path, path)));
    ASSERT_EQ(Feeds().LoadFeed(Address(path), &hearer), STATUS_OK);
  }
  const auto arrived = [&] { return server_.Requests().size(); };
  ASSERT_TRUE(RunMessagesUntil([&] { return arrived() == 2; }));
  // The wait has to fail: the third load gets time to start and must not use it.
  EXPECT_FALSE(RunMessagesUntil([&] { return arrived() > 2; }, 300));
  // The first two loads can now finish, which makes room for the third.
  Release();
  ASSERT_TRUE(RunMessagesUntil([&] { return hearer.loaded.size() == 3; }));
  EXPECT_EQ(arrived(), 3u);
  for (const auto& [feed, status] : hearer.loaded) EXPECT_EQ(status, FeedStatus::Ok);
}

TEST_F(FeedStoreTest, AServerThatSaysNothingTimesOut) {
  FakeClock clock;
  Hearer hearer;
  ASSERT_EQ(Feeds().LoadFeed(Address("/held-silent.xml"), &hearer), STATUS_OK);
  // The request has to reach the server before the clock moves, so that the limit is tested on a
  // load that is truly under way.
  ASSERT_TRUE(RunMessagesUntil([&] { return server_.Requests().size() == 1; }));
  // One millisecond short of the limit nothing may happen; the next one must end the load.
  clock.Advance(FeedLoadRequest::kTimeoutMs - 1);
  EXPECT_TRUE(hearer.loaded.empty());
  clock.Advance(1);
  // Checked without running messages, so the report has to come while the clock is being advanced.
  ASSERT_EQ(hearer.loaded.size(), 1u);
  EXPECT_EQ(hearer.loaded.front().second, FeedStatus::ServerTimeout);
}

// A feed whose first piece came in time is not cut off, though the piece is short, no charset is named, and the rest
// comes much later.
TEST_F(FeedStoreTest, AFeedThatBeganToArriveInTimeIsNotCutOff) {
  FakeClock clock;
  // Holds back the second piece of the answer until the test fulfils it. It is shared so that more
  // than one call of the handler can wait for it.
  std::promise<void> rest;
  const std::string first = "<rss version='2.0'><channel><title>Slow</title>";
  const std::string last = Item("One", "1") + "</channel></rss>";
  const LoopbackServer slow([&, ready = rest.get_future().share()](const Exchange& exchange) {
    // The length covers both pieces, so after the first one the client knows that more is to come.
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\nContent-Length: " +
                             std::to_string(first.size() + last.size()) + "\r\n\r\n";
    // A HEAD request gets its headers at once and must not wait for the second piece.
    if (exchange.head.starts_with("HEAD ")) return void(exchange.Write(head));
    exchange.Write(head + first);
    ready.wait();
    exchange.Write(last);
  });
  Hearer hearer;
  const Url address = UrlApi::GetUrl(FromUtf8(slow.Address("/slow.xml")));
  ASSERT_EQ(Feeds().LoadFeed(address, &hearer), STATUS_OK);
  // Some of the feed must have arrived before the clock moves; otherwise the timeout would rightly
  // strike.
  ASSERT_TRUE(RunMessagesUntil([&] { return address.GetContentSize() > 0; }));
  clock.Advance(1000);
  // Together with the second before it, this takes the clock past the whole limit.
  clock.Advance(FeedLoadRequest::kTimeoutMs);
  EXPECT_TRUE(hearer.loaded.empty());
  rest.set_value();
  ASSERT_TRUE(RunMessagesUntil([&] { return !hearer.loaded.empty(); }));
  EXPECT_EQ(hearer.loaded.front().second, FeedStatus::Ok);
  EXPECT_EQ(hearer.loaded.front().first->GetUserDefinedTitle(), u"Slow");
}

TEST_F(FeedStoreTest, UpdatesSkipFeedsThatAreNotDue) {
  Hearer idle;
  // With no feeds in the store the end is reported before the call returns, and no feed is
  // reported.
  ASSERT_EQ(Feeds().UpdateFeeds(&idle, {}), STATUS_OK);
  EXPECT_EQ(idle.updates_finished, 1);
  EXPECT_TRUE(idle.loaded.empty());

  Serve("/ttl.xml", Rss(Item("One", "1"), "<title>T</title><ttl>30</ttl>"));
  Serve("/plain.xml", Rss(Item("One", "1")));
  const Ref<Feed> ttl = Load(Address("/ttl.xml")).first;
  const Ref<Feed> plain = Load(Address("/plain.xml")).first;
  ASSERT_TRUE(ttl && plain);
  EXPECT_EQ(ttl->GetMinUpdateInterval(), 30);

  // Both were loaded just now: not due, and the one that asked for 30 minutes is left alone even when forced.
  Hearer hearer;
  ASSERT_EQ(Feeds().UpdateFeeds(&hearer, {.report_feed = true}), STATUS_OK);
  // Both reports are there without running messages: a feed that is not due is answered within the
  // call. report_feed asks for these reports.
  ASSERT_EQ(hearer.loaded.size(), 2u);
  EXPECT_EQ(hearer.loaded[0].second, FeedStatus::RefreshPostponed);
  EXPECT_EQ(hearer.updates_finished, 1);
  Hearer forced;
  ASSERT_EQ(Feeds().UpdateFeeds(&forced, {.report_feed = true, .force = true}), STATUS_OK);
  ASSERT_TRUE(RunMessagesUntil([&] { return forced.updates_finished == 1; }));
  ASSERT_EQ(forced.loaded.size(), 2u);
  EXPECT_EQ(forced.loaded[0], std::pair(ttl, FeedStatus::RefreshPostponed));
  EXPECT_EQ(forced.loaded[1], std::pair(plain, FeedStatus::Ok));
  // With reuse, the known address leads to the stored feed and its 30 minutes, instead of making
  // another feed that would load at once.
  EXPECT_EQ(Load(Address("/ttl.xml"), true).second, FeedStatus::RefreshPostponed);

  // Offline, an update only says that it is over.
  ASSERT_EQ(NetworkPrefs::Get().Write(NetworkPref::OfflineMode, 1), STATUS_OK);
  Hearer offline;
  // This hearer already counted one finished update above. Now it is registered with the manager,
  // and so it hears the end of an update that was started for another listener.
  ASSERT_EQ(Feeds().AddListener(&idle), STATUS_OK);
  ASSERT_EQ(Feeds().UpdateFeeds(&offline, {.report_feed = true, .force = true}), STATUS_OK);
  EXPECT_EQ(offline.updates_finished, 1);
  EXPECT_EQ(idle.updates_finished, 2);
  EXPECT_TRUE(offline.loaded.empty());
  // The hearer is a local variable and the manager outlives it, so it must be taken off the list
  // before the test returns.
  Feeds().RemoveListener(&idle);
}

TEST_F(FeedStoreTest, KnownFeedsUpdateByThemselvesWhenDue) {
  // Set up before the loads, so that the times they record are fake ones and the due times can be
  // compared exactly.
  FakeClock clock;
  Serve("/a.xml", Rss(Item("One", "1")));
  Serve("/slow.xml", Rss(Item("One", "1"), "<title>S</title><ttl>90</ttl>"));
  ASSERT_TRUE(Load(Address("/a.xml")).first);
  ASSERT_TRUE(Load(Address("/slow.xml")).first);
  const double loaded_at = CurrentTimeMs();
  // The next due time is that of the earliest feed: here the one without a ttl, which uses the
  // default interval.
  EXPECT_EQ(Feeds().GetNextDueTime(), loaded_at + FeedManager::kDefaultUpdateInterval * kMsPerMinute);
  Hearer hearer;
  ASSERT_EQ(Feeds().AddListener(&hearer), STATUS_OK);
  // The new content is in place before the feed falls due, so the automatic update finds one new
  // entry.
  Serve("/a.xml", Rss(Item("Two", "2") + Item("One", "1")));

  clock.Advance(FeedManager::kDefaultUpdateInterval * kMsPerMinute - 1);
  // Gives an update that came too early the chance to run; the count below would then be 2.
  RunDueMessages();
  EXPECT_EQ(Requests("GET", "/a.xml"), 1);
  clock.Advance(1);
  ASSERT_TRUE(RunMessagesUntil([&] { return hearer.updates_finished == 1; }));
  EXPECT_EQ(hearer.new_entries, (std::vector<WideString>{u"Two"}));
  EXPECT_EQ(Requests("GET", "/a.xml"), 2);
  // The feed that asked for 90 minutes is next due then, not at once again.
  EXPECT_EQ(Requests("GET", "/slow.xml"), 1);
  EXPECT_EQ(Feeds().GetNextDueTime(), loaded_at + 90 * kMsPerMinute);
  // The default interval has passed already, and these 30 minutes bring the second feed to its 90.
  clock.Advance(30 * kMsPerMinute);
  ASSERT_TRUE(RunMessagesUntil([&] { return hearer.updates_finished == 2; }));
  EXPECT_EQ(Requests("GET", "/slow.xml"), 2);
  Feeds().RemoveListener(&hearer);
}

TEST_F(FeedStoreTest, FeedIdAddressesNameFeedsAndEntries) {
  Serve("/a.xml", Rss(Item("One", "1") + Item("Two", "2")));
  const Ref<Feed> feed = Load(Address("/a.xml")).first;
  ASSERT_TRUE(feed);
  EXPECT_EQ(feed->GetRecord().GetFeedIdUrl(), u"torvi:feed-id/00000001");
  // Leading zeros may be left out, and "settings" matches by its beginning. A number must name
  // something that exists: there is no feed 2, and feed 1 has no entry 9. "zz" is no entry number
  // at all.
  const std::pair<std::string_view, std::optional<FeedIdKind>> cases[] = {
      {"00000001", FeedIdKind::Feed},
      {"1", FeedIdKind::Feed},
      {"1-settings", FeedIdKind::FeedSettings},
      {"1-2", FeedIdKind::Entry},
      {"all-subscribed", FeedIdKind::Subscribed},
      {"settingsxyz", FeedIdKind::Settings},
      {"2", std::nullopt},
      {"1-zz", std::nullopt},
      {"1-9", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [path, kind] : cases) {
    const auto address = Feeds().ParseFeedIdAddress(path);
    EXPECT_EQ(address ? std::optional(address->kind) : std::nullopt, kind) << path;
  }
  // The address leads to the stored entry itself, not to a copy.
  EXPECT_EQ(Feeds().ParseFeedIdAddress("1-2")->entry, feed->GetEntryById(2));
}

TEST_F(FeedStoreTest, AFeedPageShowsTheFeed) {
  Serve("/page.xml",
        Rss(Item("Newest &amp; best", "http://x.test/1", "Sat, 14 Feb 2009 10:00:00 GMT") +
                "<item><title>Scripted</title><link>javascript:alert(1)</link>"
                "<description>&lt;script&gt;alert(2)&lt;/script&gt;&lt;p&gt;Kept text&lt;/p&gt;</description></item>",
            "<title>Page feed</title><link>http://x.test/</link><description>About things</description>"));
  const Ref<Feed> feed = Load(Address("/page.xml")).first;
  ASSERT_TRUE(feed);
  // Needed for the page of subscribed feeds that is loaded further down.
  feed->Subscribe();
  LoadUrl("torvi:feed-id/00000001");
  EXPECT_EQ(Title(), "Page feed");
  // The title was escaped in the feed and must show as a plain "&", neither escaped twice nor cut.
  EXPECT_NE(Text().find("Newest & best"), std::string::npos) << Text();
  EXPECT_NE(Text().find("Kept text"), std::string::npos) << Text();
  EXPECT_EQ(Doc().GetUrl().UniName(), u"torvi:feed-id/00000001");
  // Nothing of the feed becomes markup of the browser's own page, nor a link that a web page could not follow.
  EXPECT_EQ(CountElements(ElementType::Script), 1);  // the page's own
  // This fits the channel's link and the first item's guid, which serves as its permalink. The
  // javascript: address adds no link.
  EXPECT_EQ(CountElements(ElementType::A), 2);

  LoadUrl("torvi:feed-id/all-subscribed");
  EXPECT_NE(Text().find("Page feed"), std::string::npos) << Text();

  // An entry's address writes no page, not even its feed's.
  LoadUrl("torvi:feed-id/00000001-00000001");
  EXPECT_EQ(Text().find("Newest & best"), std::string::npos) << Text();
}

}  // namespace
}  // namespace torvi
