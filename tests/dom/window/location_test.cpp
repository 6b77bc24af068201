#include <gtest/gtest.h>

#include <atomic>

#include "browsing/document_manager.h"
#include "browsing/documents/document_scripting.h"
#include "browsing/frames_document.h"
#include "browsing/tab.h"
#include "prefs/collections/network_prefs.h"
#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"
#include "url/url_api.h"

namespace torvi {
namespace {

class LocationTest : public PageTest {
 protected:
  /// Loads a page at `suffix` after its own address, runs `script` there and gives what it put in `status`.
  std::string Run(const std::string& suffix, const std::string& script) {
    const std::string address = AddFile("where.html", "<script>" + script + "</script>");
    LoadUrl(address + suffix);
    return ScriptStatus();
  }
};

TEST_F(LocationTest, TheAddressReadsInPartsAndOnlyItsNavigatingPartsCanBeWritten) {
  // The fragment ends at its first "?"; a file address has no port, so host is the host name.
  EXPECT_EQ(Run("?x=1#fr?ag",
                "var l = location; l.protocol = 'http:'; l.host = 'x.y'; l.port = '99'; l.hostname = 'z';"
                "status = [/where\\.html\\?x=1#fr\\?ag$/.test(l.href), l.protocol, l.host == l.hostname,"
                " '[' + l.port + ']', /\\/where\\.html$/.test(l.pathname), l.search, l.hash].join('|')"),
            "true|file:|true|[]|true|?x=1|#fr");
}

TEST_F(LocationTest, ScriptsCannotReplaceHowALocationBecomesText) {
  EXPECT_EQ(Run("",
                "location.toString = function () { return 'no'; }; location.valueOf = 5;"
                "status = [location.toString() == location.href, String(location) == location.href,"
                " typeof location.valueOf, location.hasOwnProperty('toString'),"
                " typeof location.assign, history.hasOwnProperty('back'), typeof history.go].join('|')"),
            "true|true|function|false|function|false|function");
}

TEST_F(LocationTest, HistoryShowsThePagesOwnNavigationMode) {
  EXPECT_EQ(Run("",
                "var h = history, seen = [h.navigationMode]; h.navigationMode = 'FAST'; seen.push(h.navigationMode);"
                "h.navigationMode = 'bogus'; seen.push(h.navigationMode); h.navigationMode = 'Compatible';"
                "seen.push(h.navigationMode, h.length);"
                "for (var name in {length: 1, current: 1}) try { h[name] = 3; } catch (e) { seen.push(e.code); }"
                "seen.push(String(h.go('x')), String(h.back.call({})), String(h.forward.call(document)));"
                "status = seen.join('|')"),
            "automatic|fast|fast|compatible|0|13|13|undefined|undefined|undefined");
}

// The history's current address is the one that the frame shows, without its fragment, also after a jump within it.
TEST_F(LocationTest, HistoryCurrentIsTheShownAddressWithoutItsFragment) {
  EXPECT_EQ(Run("?q=1",
                "location.hash = 'spot';"
                "status = [location.hash, history.current + '#spot' == location.href, "
                "/where\\.html\\?q=1$/.test(history.current)].join('|')"),
            "#spot|true|true");
}

// A jump made while the page's load event runs takes the place of the entry it loads in; one made by a load event that
// a script dispatched adds an entry of its own.
TEST_F(LocationTest, OnlyTheBrowsersLoadEventJumpsInPlace) {
  Run("",
      "var seen = [];"
      "window.addEventListener('load', function () {"
      " location.hash = 'at' + seen.length; seen.push(history.length); status = seen.join();"
      " if (seen.length == 1) setTimeout(function () {"
      "  var made = document.createEvent('Events'); made.initEvent('load', false, false);"
      "  window.dispatchEvent(made); }, 0); }, false);");
  EXPECT_TRUE(RunMessagesUntil([&] { return ScriptStatus().find(',') != std::string::npos; }, 2000));
  EXPECT_EQ(ScriptStatus(), "0,1");
}

// A page that reloads itself, with no action of the user, does so only while pages may refresh themselves.
TEST_F(LocationTest, AReloadNoUserAskedForFollowsTheRefreshSetting) {
  std::atomic<int> requests = 0;
  const LoopbackServer server([&](const LoopbackServer::Exchange& exchange) {
    if (exchange.Path() != "/") return exchange.Respond("", {}, "404 Not Found");
    const bool first = requests++ == 0;
    exchange.Respond(first ? "<script>location.reload()</script>" : "<p>again</p>", "Cache-Control: no-store\r\n");
  });
  for (const bool allowed : {false, true}) {
    ASSERT_EQ(NetworkPrefs::Get().Write(NetworkPref::ClientRefresh, allowed ? 1 : 0), STATUS_OK);
    requests = 0;
    LoadUrl(server.Address());
    WaitUntilLoaded();
    EXPECT_EQ(requests, allowed ? 2 : 1) << allowed;
  }
}

// A blank frame that a script of the page reached takes on the page's address for its origin; its location still
// tells that it is blank. A frame that then goes to a page shows that page's address.
TEST_F(LocationTest, ABlankFrameThatThePageReachedStaysBlank) {
  AddFile("other.html", "<p>other</p>");
  EXPECT_EQ(Run("",
                "onload = function () { var w = frames[0]; w.document.title = 't';"
                "  var seen = [w.location.href, String(w.location)];"
                "  document.getElementsByTagName('iframe')[0].onload = function () {"
                "    seen.push(/other\\.html$/.test(w.location.href)); status = seen.join(' ') };"
                "  w.location.href = 'other.html' };"
                "document.write('<iframe></iframe>')"),
            "about:blank about:blank true");
}

// A javascript: address that runs where no page has an address is where the change that its script makes comes from:
// the page it sends the frame to has it as referrer, and it may not open local files.
TEST_F(LocationTest, AScriptAddressWithNoPageBehindItIsTheReferrerOfWhereItSends) {
  const std::string local = AddFile("local.html", "<title>local</title>");
  const LoopbackServer server(
      [](const LoopbackServer::Exchange& exchange) { exchange.Respond("<title>served</title>", {}); });
  DocumentManager& frame = *GetTab().GetDocManager();
  frame.OpenURL(Url(), Url(), {});
  Settle();
  ASSERT_TRUE(Doc().GetUrl().IsEmpty());
  for (const std::string& target : {local, server.Address("/next")}) {
    const Url script = UrlApi::GetUrl(FromUtf8("javascript:location.href='" + target + "'; void 0"));
    ASSERT_EQ(Doc().GetScripts().ExecuteJavascriptUrl(script, {}), STATUS_OK);
    WaitUntilLoaded();
    if (target == local) {
      EXPECT_NE(Title(), "local");
      continue;
    }
    RunMessagesUntil([&] { return Title() == "served"; }, 2000);
    EXPECT_EQ(Title(), "served");
    EXPECT_EQ(frame.GetCurrentUrl().UniName(), script.UniName());
  }
}

}  // namespace
}  // namespace torvi
