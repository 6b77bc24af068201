// Cookies, the cache and visited links, within a session and across restarts.
#include <gmock/gmock.h>

#include <sstream>

#include "foundation/files/folder_lister.h"
#include "foundation/memory/allocator.h"
#include "network/network_manager.h"
#include "prefs/collections/network_prefs.h"
#include "support/engine/load_test.h"
#include "support/fake_clock.h"
#include "url/storage/freshness.h"
#include "url/storage/state_file.h"
#include "url/url_manager.h"

namespace torvi {
namespace {

// Cookie rules can be tried here without a server: one helper puts a cookie text straight into the
// store of the running UrlManager, and the other reads back the header for an address. Both look
// the manager up afresh, so they go on working after RestartEngine.
class StoresTest : public LoadTest {
 protected:
  static void SetCookie(const char* address, const char* text, bool rfc2965 = false) {
    UrlManager::Get().Cookies().SetCookie(UrlApi::GetUrlNarrow(address), text, {}, rfc2965);
  }
  static std::string Cookies(const char* address) { return UrlApi::GetCookieHeader(UrlApi::GetUrlNarrow(address)); }

  // The damage is done in the callback of RestartEngine, so that the next start finds it on disk.
  // One flipped bit near the end leaves the size as it was, so the damage can't be told from the
  // length. The size check keeps the index inside the content; when it fails it leaves the
  // callback alone, and the restart goes on.
  void RestartWithDamage(WideView name, Folder folder) {
    RestartEngine([&] {
      std::string content = device_.ReadFile(name, folder);
      ASSERT_GT(content.size(), 30u);
      content[content.size() - 14] ^= 1;
      device_.WriteFile(name, content, folder);
    });
  }
};

TEST_F(StoresTest, CookiesKeepToTheirDomainPathPortAndScheme) {
  const char* const page = "http://www.shop.co.uk/a/b";
  // Four of these are refused: co.uk is a registry's domain, evil.co.uk isn't the page's, op.co.uk
  // is a tail of shop.co.uk that doesn't start at a dot, and the last text holds a line break that
  // would end the header early.
  for (const char* text :
       {"host=1", "wide=1; Domain=.shop.co.uk; Path=/", "safe=1; Path=/; Secure", "registry=1; Domain=co.uk",
        "other=1; Domain=evil.co.uk", "tail=1; Domain=op.co.uk", "bad=1\r\nX: y"})
    SetCookie(page, text);
  // A cookie without a Path gets the directory of its page, here /a/, so host=1 is sent to /a/c
  // but not to /ab. The cookie with the longer path comes first in the header.
  EXPECT_EQ(Cookies("http://www.shop.co.uk/a/c"), "host=1; wide=1");
  EXPECT_EQ(Cookies("https://www.shop.co.uk/ab"), "safe=1; wide=1");
  // Without a Domain a cookie belongs to its exact host, so a subdomain gets wide=1 alone. The
  // next address ends in the same letters as shop.co.uk, but not after a dot, and gets nothing.
  EXPECT_EQ(Cookies("http://x.www.shop.co.uk/a/"), "wide=1");
  EXPECT_EQ(Cookies("http://myshop.co.uk/"), "");
  // The Port list must be read in the RFC 2965 form, hence the flag. It names the port that sets
  // the cookie, 8080, and also 80, which gets it back; 81 isn't in the list.
  SetCookie("http://p.org:8080/", "port=1; Port=\"80,8080\"", true);
  EXPECT_EQ(Cookies("http://p.org/") + "|" + Cookies("http://p.org:81/"), "port=1|");

  UrlApi::DeleteMatchingCookies(u"www.shop.co.uk", u"a/", u"");
  EXPECT_EQ(Cookies(page), "wide=1");
}

TEST_F(StoresTest, CookiesFromAServerGoBackOnlyWhereTheyBelongAndOutliveARestart) {
  FakeClock clock;
  // In place of the secure link, one that passes everything through, so that the server is reached as https too.
  struct PlainLink : ProtocolComm {};
  // The factory is set on the NetworkManager of the running engine, so this has to be called again
  // after each restart and before the first https address is fetched.
  const auto use_plain_links = [] {
    NetworkManager::Get().SetSecureLinkFactory([](ServerName&, uint16_t) { return MakeComm<PlainLink>(); });
  };
  LoopbackServer server([](const Exchange& e) {
    if (e.Path() != "/set") return e.Respond("");
    e.Respond("",
              "Set-Cookie: path=1; Path=/a; Max-Age=3600\r\nSet-Cookie: safe=1; Secure; Max-Age=3600\r\n"
              "Set-Cookie: minute=1; Max-Age=60\r\nSet-Cookie: session=1\r\n");
  });
  const std::string plain = server.Address("");
  const std::string secure = std::string(plain).insert(std::strlen("http"), "s");
  // The last request is this one only if the fetch reaches the server, so each call below uses an
  // address that hasn't been fetched before. An answer from the cache would leave the header of an
  // older request here.
  const auto cookie_sent = [&](const std::string& address) {
    Fetch(address);
    return server.Requests().back().Header("Cookie");
  };
  use_plain_links();
  Fetch(secure + "/set");
  EXPECT_EQ(cookie_sent(plain + "/a/x"), "path=1; minute=1; session=1");
  EXPECT_EQ(cookie_sent(plain + "/ab"), "minute=1; session=1");
  EXPECT_EQ(cookie_sent(secure + "/ab"), "safe=1; minute=1; session=1");

  RestartEngine();
  use_plain_links();
  // Two minutes outlast the Max-Age of 60 but not that of 3600. The session cookie has already
  // ended with the restart, so path=1 and safe=1 are left, each where its path and scheme allow.
  clock.Skip(120'000);
  EXPECT_EQ(cookie_sent(plain + "/a/"), "path=1");
  EXPECT_EQ(cookie_sent(secure + "/"), "safe=1");
}

TEST_F(StoresTest, ScriptsNeitherSeeNorReplaceHttpOnlyCookies) {
  SetCookie("http://a.org/", "id=1; HttpOnly");
  // This is the way scripts set and read cookies. It may neither overwrite an HttpOnly cookie of
  // the same name nor list it, while the header made for a request still carries the first value.
  UrlApi::SetCookie(UrlApi::GetUrl(u"http://a.org/"), "id=2");
  EXPECT_EQ(UrlApi::GetCookies(UrlApi::GetUrl(u"http://a.org/")), "");
  EXPECT_EQ(Cookies("http://a.org/"), "id=1");
}

TEST_F(StoresTest, CookiesAndVisitsSurviveARestartUntilTheyExpire) {
  FakeClock clock;
  // The last text deletes the cookie set just before it, since a date in the past ends a cookie at
  // once. The two-digit year 10 is read as 2010, so that cookie is still alive after the restart.
  for (const char* text : {"session=1", "hour=1; Max-Age=3600", "year=1; Expires=Sat, 13-Feb-10 00:00:00 GMT; Secure",
                           "gone=1; Max-Age=60", "gone=; Expires=Thu, 01 Jan 1970 00:00:00 GMT"})
    SetCookie("https://a.org/", text);
  // The part after # belongs to the name of a visited link, so a visit to #seen doesn't make
  // #other visited.
  UrlApi::GetUrl(u"http://a.org/#seen").MarkAccessed(true);
  RestartEngine();
  EXPECT_EQ(Cookies("https://a.org/") + "|" + Cookies("http://a.org/"), "hour=1; year=1|hour=1");
  EXPECT_TRUE(UrlApi::GetUrl(u"http://a.org/#seen").IsVisited());
  EXPECT_FALSE(UrlApi::GetUrl(u"http://a.org/#other").IsVisited());
  // Eleven days are 950,400,000 ms, which still fits the int this product is worked out in; 25
  // days would not. The cookie that lasts an hour ends in that time, and the one with a date a
  // year away remains.
  clock.Skip(11 * 86'400'000);
  EXPECT_EQ(Cookies("https://a.org/"), "year=1");
  EXPECT_FALSE(UrlApi::GetUrl(u"http://a.org/").IsVisited());
}

TEST_F(StoresTest, VisitedLinksCostLittleEachAndKeepToTheirLimitAcrossARestart) {
  FakeClock clock;
  const auto name = [](int number) { return "http://www.example.org/articles/" + std::to_string(number); };
  const size_t live_before = AllocatorGetLiveBytes();
  for (int number = 0; number < 5000; ++number) {
    UrlManager::Get().Visited().Add(name(number));
    // A second between visits gives every link its own time, so it is certain which one is the
    // oldest when room has to be made.
    clock.Skip(1000);
  }
  // The limit is an average over all the links, so memory that the table takes in larger steps is
  // spread over them. The division rounds down, so up to 504,999 bytes in total pass.
  EXPECT_LE((AllocatorGetLiveBytes() - live_before) / 5000, 100u);
  // Visited again, the first is no longer the oldest, so the second goes to make room.
  UrlManager::Get().Visited().Add(name(0));
  UrlManager::Get().Visited().Add(name(5000));
  RestartEngine();
  const VisitedLinks& links = UrlManager::Get().Visited();
  EXPECT_EQ(links.Count(), 5000u);
  EXPECT_TRUE(links.Contains(name(0)) && links.Contains(name(2)) && links.Contains(name(5000)));
  EXPECT_FALSE(links.Contains(name(1)));
}

TEST_F(StoresTest, ClearingPrivateDataTakesWhatEachChoiceNamesAndNothingElse) {
  const auto state = [] {
    return Cookies("http://a.org/") + "|" + (UrlApi::GetUrl(u"http://a.org/seen").IsVisited() ? "visited" : "");
  };
  SetCookie("http://a.org/", "session=1");
  SetCookie("http://a.org/", "kept=1; Max-Age=1000");
  UrlApi::GetUrl(u"http://a.org/seen").MarkAccessed(true);
  ASSERT_EQ(state(), "session=1; kept=1|visited");

  // Each step works on what the one before has left, so the order matters: the first must change
  // nothing, and each later one takes a single thing away. Clearing sessions is not the same as
  // clearing session cookies, which the first two steps tell apart.
  const std::pair<PrivateDataSelection, const char*> steps[] = {
      {{.cache = true, .sessions = true}, "session=1; kept=1|visited"},
      {{.session_cookies = true}, "kept=1|visited"},
      {{.visited_links = true}, "kept=1|"},
      {{.all_cookies = true}, "|"}};
  for (const auto& [selection, after] : steps) {
    UrlApi::ClearPrivateData(selection);
    EXPECT_EQ(state(), after);
  }
  // What was cleared must be gone from the files as well, or the new engine would read it back in.
  RestartEngine();
  EXPECT_EQ(state(), "|");
}

TEST_F(StoresTest, ADamagedCookieFileFallsBackToItsBackupButDeletedCookiesStayGone) {
  SetCookie("http://a.org/", "first=1; Max-Age=1000");
  ASSERT_EQ(UrlApi::SaveCookies(), STATUS_OK);
  SetCookie("http://a.org/", "second=1; Max-Age=1000");
  // The explicit save writes a file with first=1 alone. The save at the restart writes both
  // cookies and keeps the former file as the backup, so damage to the new one costs second=1 and
  // no more.
  RestartWithDamage(u"cookies4.dat", Folder::Home);
  EXPECT_EQ(Cookies("http://a.org/"), "first=1");
  ASSERT_EQ(UrlApi::DeleteAllCookies(), STATUS_OK);
  // Deleting must reach the backup too. If it still held first=1, a later damaged file would bring
  // the deleted cookie back.
  EXPECT_EQ(device_.ReadFile(u"cookies4.old", Folder::Home), "");
}

TEST_F(StoresTest, ADamagedCacheIndexFallsBackToItsBackup) {
  LoopbackServer server([](const Exchange& e) { e.Respond(e.Path(), "Cache-Control: max-age=1000\r\n"); });
  Fetch(server.Address("/first"));
  RestartEngine();
  Fetch(server.Address("/second"));
  // The first restart wrote an index with /first, which became the backup when this restart wrote
  // one with both. After the damage /first is answered from the cache, and /second has to be asked
  // for again, which makes the third request.
  RestartWithDamage(u"dcache4.url", Folder::Cache);
  EXPECT_EQ(Fetch(server.Address("/first")), "/first");
  EXPECT_EQ(server.Requests().size(), 2u);
  EXPECT_EQ(Fetch(server.Address("/second")), "/second");
  EXPECT_EQ(server.Requests().size(), 3u);
}

TEST_F(StoresTest, TheCacheHonoursWhatTheServerSays) {
  FakeClock clock;
  // The clock moves 60 s between the two fetches. With max-age=100 the entry is still fresh, but
  // with Age: 50 it counts as 50 + 60 = 110 s old and is asked for again. Expires: 0 is no date
  // and means already expired, and no-store wins over max-age. Without any word on age, an image
  // is reused and a page is not.
  const struct {
    std::string headers;
    bool fresh_after_a_minute;
    bool survives_restart;
  } cases[] = {{"Cache-Control: max-age=100", true, true},
               {"Cache-Control: max-age=100\r\nAge: 50", false, false},
               {"Expires: Fri, 13 Feb 2009 23:40:00 GMT", true, true},
               {"Expires: 0", false, false},
               {"Cache-Control: max-age=100, no-store", false, false},
               {"Cache-Control: max-age=100\r\nVary: Cookie", false, false},
               {"Content-Type: image/png", true, true},
               {"Content-Type: text/html", false, false}};
  for (const auto& test : cases) {
    // A server for each case starts its count of requests at zero, so one request after two
    // fetches means that the second came from the cache.
    LoopbackServer server([&](const Exchange& e) { e.Respond("x", test.headers + "\r\n"); });
    Fetch(server.Address());
    clock.Skip(60'000);
    Fetch(server.Address());
    EXPECT_EQ(server.Requests().size() == 1, test.fresh_after_a_minute) << test.headers;
    if (!test.survives_restart) continue;
    RestartEngine();
    EXPECT_EQ(Fetch(server.Address()), "x");
    EXPECT_EQ(server.Requests().size(), 1u) << test.headers;
  }
}

TEST_F(StoresTest, TheDiskCacheStaysWithinItsSizeAndHoldsNothingPrivate) {
  LoopbackServer server([](const Exchange& e) {
    e.Respond(std::string(300'000, 'x'),
              e.Path() == "/private" ? "Cache-Control: no-store\r\n" : "Cache-Control: max-age=1000\r\n");
  });
  for (const char* path : {"/1", "/2", "/3", "/4", "/5", "/private"}) Fetch(server.Address(path));
  RestartEngine();
  // Five storable bodies of 300,000 bytes were loaded, and three files are left, 900,000 bytes in
  // all. The newest, /5, is among them. The index has another name and isn't counted by the
  // pattern.
  EXPECT_EQ(ListFolder(Folder::Cache, u"vyr*").size(), 3u);
  EXPECT_TRUE(UrlApi::GetUrlNarrow(server.Address("/5")).IsLoaded());
  EXPECT_FALSE(UrlApi::GetUrlNarrow(server.Address("/private")).IsLoaded());
  UrlApi::ClearPrivateData({.cache = true});
  EXPECT_TRUE(ListFolder(Folder::Cache, u"vyr*").empty());
}

/// What a URL's users can ask of it, and where its data lie.
std::string Describe(const Url& url) {
  // Everything goes into one string so that a URL can be compared before and after by a single
  // check. The questions asked here bring back data that the cache has taken from a held URL, so
  // calling this changes what IdleCount gives.
  std::ostringstream text;
  text << url.Name() << '|' << static_cast<int>(url.GetLoadStatus()) << '|' << url.MimeType() << '|' << url.Charset()
       << '|' << url.CharsetHint() << '|' << static_cast<int>(url.GetContentType()) << '|' << url.AllResponseHeaders()
       << '|' << url.LastModified() << '|' << url.GetContentSize() << '|' << url.HttpResponseCode()
       << url.HttpResponseText() << '|' << url.MustRevalidate() << url.HasMark(UrlMark::ThirdParty) << '|'
       << ToUtf8(url.LocalFilePath());
  return text.str();
}

// This reads the index on disk, not the cache in memory, so WriteIndexIfChanged must come first.
// Records with another tag than 1 are left out, and the payloads keep the order of the file.
std::vector<std::string> IndexEntries() {
  std::vector<std::string> entries;
  for (const auto& record : StateFile(u"dcache4.url", Folder::Cache, 0x00020000).Read())
    if (record->Tag() == 1) entries.emplace_back(AsText(record->Payload()));
  return entries;
}

TEST_F(StoresTest, AnUnusedCacheEntryKeepsLittleInMemoryAndGivesItsUrlBackWhole) {
  LoopbackServer server([](const Exchange& e) {
    const std::string headers = e.Path() == "/typed" ? "Content-Type: text/css; charset=iso-8859-2\r\nETag: \"7\"\r\n"
                                                       "Last-Modified: Fri, 13 Feb 2009 10:00:00 GMT\r\n"
                                                     : "";
    e.Respond("body of " + e.Path(), headers + "Cache-Control: max-age=1000\r\n");
  });
  UrlCache& cache = UrlManager::Get().Cache();
  const auto load_all = [&](const std::vector<std::string>& paths) {
    std::vector<Url> urls;
    for (const std::string& path : paths) urls.push_back(Load(server.Address(path)));
    // The loaders, which hold their URLs, go in a message of their own.
    RunDueMessages();
    return urls;
  };
  // The first load makes what is set up once and then kept, so that it falls before the
  // measurement. Its result is dropped, which leaves /warm without a holder, and it becomes the
  // first idle entry.
  load_all({"/warm"});
  cache.FreeMemory();
  const size_t live_before = AllocatorGetLiveBytes();
  std::vector<std::string> paths;
  for (int page = 0; page < 100; ++page) paths.push_back("/page/" + std::to_string(page));
  load_all(paths);
  cache.FreeMemory();
  // These are the 100 pages and /warm. The average below is taken over the 100 pages alone, as
  // /warm was idle before the measurement began.
  EXPECT_EQ(cache.IdleCount(), 101u);
  EXPECT_LE((AllocatorGetLiveBytes() - live_before) / paths.size(), 600u);

  // What a URL was told in this session stays with it too.
  {
    const Url referrer = UrlApi::GetUrlNarrow(server.Address("/referrer"));
    referrer.SetCharset("koi8-r");
    const Url typed = UrlApi::GetUrlNarrow(server.Address("/typed"));
    typed.SetCharsetHint("utf-8");
    typed.SetMark(UrlMark::ThirdParty);
    Load(typed, {}, referrer);
    typed.ForceContentType(ContentType::Text);
  }
  paths.push_back("/typed");
  std::vector<Url> held = load_all(paths);
  cache.CheckSize();
  std::vector<std::string> described;
  for (const Url& url : held) described.push_back(Describe(url));
  ASSERT_EQ(cache.WriteIndexIfChanged(), STATUS_OK);
  const std::vector<std::string> index_while_held = IndexEntries();

  held.clear();
  cache.FreeMemory();
  EXPECT_EQ(cache.IdleCount(), 102u);
  // The new entry changes the index, so that it is written again, this time while the others are
  // idle. It comes last and is taken off before the comparison; the rest must match the earlier
  // index byte for byte.
  Fetch(server.Address("/later"));
  cache.CheckSize();
  ASSERT_EQ(cache.WriteIndexIfChanged(), STATUS_OK);
  std::vector<std::string> index_while_idle = IndexEntries();
  ASSERT_EQ(index_while_idle.size(), index_while_held.size() + 1);
  index_while_idle.pop_back();
  EXPECT_EQ(index_while_idle, index_while_held);

  const std::u16string listing = ReadUrlText(Load("torvi:cache"));
  EXPECT_THAT(ToUtf8(listing), testing::AllOf(testing::HasSubstr(server.Address("/page/99")),
                                              testing::HasSubstr(server.Address("/typed"))));
  const size_t requests = server.Requests().size();
  for (size_t i = 0; i < paths.size(); ++i) {
    const Url url = UrlApi::GetUrlNarrow(server.Address(paths[i]));
    EXPECT_EQ(Describe(url), described[i]);
    EXPECT_EQ(Fetch(server.Address(paths[i])), "body of " + paths[i]);
  }
  EXPECT_EQ(server.Requests().size(), requests);
}

TEST_F(StoresTest, AnIdleCacheEntryAnswersEveryFormOfItsName) {
  LoopbackServer server([](const Exchange& e) { e.Respond("body", "Cache-Control: max-age=1000\r\n"); });
  UrlCache& cache = UrlManager::Get().Cache();
  // The escapes %7E and %7e both stand for ~, so three spellings share this entry. %2F is kept
  // apart from a plain slash, which would divide the path, so the second address has an entry of
  // its own.
  Fetch(server.Address("/a~b.png"));
  Fetch(server.Address("/a%2Fb.png"));
  RunDueMessages();
  cache.FreeMemory();
  ASSERT_EQ(cache.IdleCount(), 2u);
  for (const char* path : {"/a%7Eb.png", "/a%7eb.png", "/a~b.png"}) EXPECT_EQ(Fetch(server.Address(path)), "body");
  EXPECT_EQ(server.Requests().size(), 2u);
  // An escaped slash is another name.
  Fetch(server.Address("/a/b.png"));
  EXPECT_EQ(server.Requests().size(), 3u);
}

TEST_F(StoresTest, AHeldUrlLendsItsSettledDataToTheCacheAndGetsThemBackWhole) {
  FakeClock clock;
  LoopbackServer server([](const Exchange& e) {
    e.Respond("body of " + e.Path(), "Cache-Control: max-age=1000\r\nETag: \"7\"\r\nX-Page: " + e.Path() + "\r\n");
  });
  UrlCache& cache = UrlManager::Get().Cache();
  Fetch(server.Address("/warm"));
  RunDueMessages();
  cache.FreeMemory();
  std::vector<std::string> paths;
  for (int page = 0; page < 100; ++page) paths.push_back("/page/" + std::to_string(page));
  std::vector<Url> held;
  for (const std::string& path : paths) held.push_back(Load(server.Address(path)));
  RunDueMessages();
  // Asking a URL about itself takes its data back.
  cache.CheckSize();
  std::vector<std::string> described;
  for (const Url& url : held) described.push_back(Describe(url));
  // Only /warm is idle, since describing the held URLs has just brought their data back. The index
  // and the live bytes taken next are therefore those of entries with everything in memory.
  EXPECT_EQ(cache.IdleCount(), 1u);
  ASSERT_EQ(cache.WriteIndexIfChanged(), STATUS_OK);
  const std::vector<std::string> index_while_stored = IndexEntries();

  const size_t live_stored = AllocatorGetLiveBytes();
  // Data used in the last half minute stay with a URL that is held.
  cache.FreeMemory();
  EXPECT_EQ(cache.IdleCount(), 1u);
  clock.Skip(30'000);
  cache.FreeMemory();
  EXPECT_EQ(cache.IdleCount(), 101u);
  // The storage, the response with its headers and the file's object go; the entry of about 300 B stays.
  EXPECT_GE((live_stored - std::min(live_stored, AllocatorGetLiveBytes())) / paths.size(), 600u);
  Fetch(server.Address("/later"));
  clock.Skip(30'000);
  cache.CheckSize();
  ASSERT_EQ(cache.WriteIndexIfChanged(), STATUS_OK);
  std::vector<std::string> index_while_lent = IndexEntries();
  ASSERT_FALSE(index_while_lent.empty());
  index_while_lent.pop_back();
  EXPECT_EQ(index_while_lent, index_while_stored);

  // A mark given while the data are away stays when they come back.
  held[1].SetMark(UrlMark::ThirdParty);
  described[1] = Describe(held[1]);
  EXPECT_TRUE(held[1].HasMark(UrlMark::ThirdParty));
  const size_t requests = server.Requests().size();
  for (size_t i = 0; i < paths.size(); ++i) {
    EXPECT_EQ(Describe(held[i]), described[i]);
    EXPECT_EQ(Fetch(server.Address(paths[i])), "body of " + paths[i]);
  }
  EXPECT_EQ(server.Requests().size(), requests);

  // Once the cache has let the entries go, the held URLs have nothing stored, and load again.
  clock.Skip(30'000);
  cache.FreeMemory();
  UrlApi::ClearPrivateData({.cache = true});
  EXPECT_FALSE(held[0].IsLoaded());
  EXPECT_EQ(Fetch(server.Address(paths[0])), "body of " + paths[0]);
  EXPECT_EQ(server.Requests().size(), requests + 1);
}

TEST_F(StoresTest, OfflineModeAndTheFilterStopRequests) {
  LoopbackServer server([](const Exchange& e) { e.Respond("x"); });
  // The filter file is written during the restart, so that the new engine finds it when it starts.
  RestartEngine([&] { device_.WriteFile(u"urlfilter.ini", "[exclude]\nhttp://*/ads/*\n", Folder::UserPrefs); });
  EXPECT_EQ(Fetch(server.Address("/ads/")), Failure(UrlError::NothingToShow));
  Fetch(server.Address("/seen"));
  // Loaded while online, /seen is still given out offline, although its answer said nothing about
  // how long it keeps. The count of one shows that neither /ads/ nor /new reached the server.
  ASSERT_EQ(NetworkPrefs::Get().Write(NetworkPref::OfflineMode, 1), STATUS_OK);
  EXPECT_EQ(Fetch(server.Address("/seen")), "x");
  EXPECT_EQ(Fetch(server.Address("/new")), Failure(UrlError::NetworkUnavailable));
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST(HttpDateTest, ReadsTheThreeForms) {
  // All three name the same second, counted from 1970. The two-digit year 94 means 1994, and the
  // last form pads a single-digit day with a space. A date without a time is refused rather than
  // taken as midnight.
  for (const char* text :
       {"Sun, 06 Nov 1994 08:49:37 GMT", "Sunday, 06-Nov-94 08:49:37 GMT", "Sun Nov  6 08:49:37 1994"})
    EXPECT_EQ(ParseHttpDate(text), 784111777) << text;
  EXPECT_EQ(ParseHttpDate("06 Nov 1994"), std::nullopt);
}

}  // namespace
}  // namespace torvi
