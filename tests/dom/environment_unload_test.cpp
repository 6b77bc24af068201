/*
 * Serves pages from a loopback server and checks what moving on does to the page left behind: a
 * request its script still has open is dropped, and its unload handler runs only when the new
 * content replaces it. The server lambdas choose their response by path. The tests wait with
 * RunMessagesUntil for a flag, a download count or the page's text before they go on. One test
 * loads its page from a string and checks that live collections follow attribute changes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>

#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

/// What a page leaves behind when the user goes on to another: its loads, and what its collections show.
class EnvironmentUnloadTest : public PageTest {
 protected:
  // Both flags stand before server_ because members are destroyed in reverse order: the server's
  // handler writes to them through this, so they must outlive it.
  std::atomic<bool> stream_started_ = false;
  std::atomic<bool> stream_dropped_ = false;
  LoopbackServer server_{[this](const LoopbackServer::Exchange& exchange) {
    if (exchange.Path() == "/other") return exchange.Respond("<p>other", "Content-Type: text/html\r\n");
    if (exchange.Path() != "/stream") {
      return exchange.Respond("<script>var x = new XMLHttpRequest(); x.open('GET', '/stream'); x.send(null);</script>",
                              "Content-Type: text/html\r\n");
    }
    // A response that never ends, until the browser lets go of it.
    if (!exchange.Write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n"))
      return;
    // The head and one chunk of two bytes are out, but no closing chunk of size 0 follows, so the
    // request is still open when the test leaves the page.
    stream_started_ = true;
    // The 10 seconds outlast the 5 that the test gives this flag, so a request that lives on fails
    // the test before this wait runs out.
    stream_dropped_ = exchange.WaitUntilClientLeaves(std::chrono::seconds(10));
  }};
};

TEST_F(EnvironmentUnloadTest, LeavingAPageStopsTheRequestsOfItsScripts) {
  LoadUrl(server_.Address("/"));
  // Leaving earlier could come before the script's request reached the server, and there would be
  // nothing to drop.
  ASSERT_TRUE(RunMessagesUntil([&] { return stream_started_.load(); }, 5'000));
  LoadUrl(server_.Address("/other"));
  EXPECT_EQ(Text(), "other");
  EXPECT_TRUE(RunMessagesUntil([&] { return stream_dropped_.load(); }, 5'000));
}

TEST_F(EnvironmentUnloadTest, LiveCollectionsFollowTheAttributesTheyChooseBy) {
  LoadHtml(
      "<a id=l>link</a><span id=s></span><script>"
      "var s = document.getElementById('s'), l = document.getElementById('l'), seen = [];"
      "var byClass = document.getElementsByClassName('x'), links = document.links, byName = "
      "document.getElementsByName('n');"
      "seen.push(byClass.length, links.length, byName.length);"
      "s.className = 'x'; l.href = 'a.html'; s.setAttribute('name', 'n');"
      "seen.push(byClass.length, links.length, byName.length);"
      "s.className = 'y'; l.removeAttribute('href');"
      "seen.push(byClass.length, links.length); status = seen;</script>");
  EXPECT_EQ(ScriptStatus(), "0,0,0,1,1,1,0,0");
}

/// A page with an unload handler, and links to another page and to a file that is only downloaded.
class UnloadHandlerPageTest : public PageTest {
 protected:
  LoopbackServer server_{[](const LoopbackServer::Exchange& exchange) {
    if (exchange.Path() == "/file.bin") return exchange.Respond("data", "Content-Type: application/octet-stream\r\n");
    if (exchange.Path() == "/next") return exchange.Respond("<p>next", "Content-Type: text/html\r\n");
    exchange.Respond(
        "<body onunload=\"status = 'unloaded'\" style='margin: 0'>"
        "<a id=file href=file.bin>file</a> <a id=next href=next>next</a> <a id=scripted href=# "
        "onclick=\"location.href = this.getAttribute('data-to'); return false\" data-to=file.bin>scripted</a>",
        "Content-Type: text/html\r\n");
  }};
};

TEST_F(UnloadHandlerPageTest, APageIsUnloadedOnlyWhenWhatArrivesReplacesIt) {
  LoadUrl(server_.Address("/"));
  for (const char* link : {"file", "scripted"}) {
    // Downloads add up over both rounds, so the wait below looks for more than there were before
    // this click.
    const size_t downloads = Tab().downloads.size();
    Click(link);
    ASSERT_TRUE(RunMessagesUntil([&] { return Tab().downloads.size() > downloads; })) << link;
    Settle();
    EXPECT_EQ(ScriptStatus(), "-") << link;
    EXPECT_EQ(Text(), "file next scripted") << link;
  }
  Click("next");
  ASSERT_TRUE(RunMessagesUntil([&] { return Text() == "next"; }));
  EXPECT_EQ(ScriptStatus(), "unloaded");
}

}  // namespace
}  // namespace torvi
