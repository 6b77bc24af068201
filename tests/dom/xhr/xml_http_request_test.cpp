/*
 * Drives XMLHttpRequest from real scripts against two local HTTP servers and compares what the
 * scripts logged with the exact expected sequence. A test hands a script to RunUntil, which clears
 * the log, queues the script through Start and pumps messages until a closing entry appears.
 * Script globals outlive a run, so later scripts in a test often reuse the `x` of the first, with
 * its handler still attached. The order of entries matters as much as their values, since it shows
 * which state changes happen inside open() or send() and which come afterwards from the message
 * loop.
 */
#include "dom/xhr/xml_http_request.h"

#include <gmock/gmock.h>

#include "document/html_element.h"
#include "dom/events/event_test.h"
#include "support/engine/loopback_server.h"
#include "url/url_api.h"

namespace torvi {
namespace {

using testing::HasSubstr;
using testing::Not;

/// The scripts' origin is the Python server's; a second server, on another port, is another origin.
class XmlHttpRequestTest : public EventTest {
 protected:
  XmlHttpRequestTest()
      : server_(
            [](uint16_t port) {
              return std::vector<std::string>{"/usr/bin/python3", "tests/dom/xhr/xhr_server.py", std::to_string(port)};
            },
            port_),
        foreign_([](const LoopbackServer::Exchange& exchange) { exchange.Respond("foreign"); }) {
    // Address() reads port_, so this belongs in the constructor body, after server_ has been built
    // with that member.
    environment_->SetOriginUrl(UrlApi::GetUrlNarrow(Address("/page.html")));
    DomXMLHttpRequest::InstallConstructor(environment_->global(), *environment_);
  }

  std::string Address(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  std::string ForeignAddress(const std::string& path) const { return foreign_.Address(path); }

  /// Starts the script as a thread of its own, without waiting for it.
  void Start(const std::string& source) {
    const WideString text = Widen(source);
    const WideView pieces[] = {text};
    std::unique_ptr<EsProgram> program;
    RaiseIfError(environment_->GetRuntime().CompileProgram({.source_pieces = pieces}, program));
    auto thread =
        std::make_unique<EsInlineScriptThread>(environment_->GetRuntime().CreateContext(nullptr), std::move(program));
    // A failed ASSERT leaves just this function. The caller goes on, and RunUntil then reports the
    // failure a second time when its wait runs out.
    ASSERT_EQ(environment_->GetScheduler().AddRunnable(std::move(thread)), STATUS_SCRIPT_QUEUED);
  }

  /// Runs the script and all it started until it logged `last`; gives what was logged, joined by spaces.
  std::string RunUntil(const std::string& source, const std::string& last = "end") {
    log_.clear();
    Start(source);
    // The newest entry alone is compared, so `last` has to be the final thing a script logs; an
    // entry added behind it before the check would hide it. When the wait fails, the partial log
    // is printed and still returned.
    const bool ended = RunMessagesUntil([&] { return !log_.empty() && log_.back() == last; }, 10'000);
    std::string joined;
    for (const std::string& entry : log_) joined += (joined.empty() ? "" : " ") + entry;
    EXPECT_TRUE(ended) << joined;
    return joined;
  }

  // One wide character per char, with no decoding.
  static WideString Widen(const std::string& text) { return WideString(text.begin(), text.end()); }

  // Members are initialised in order of declaration, so this has to stay above server_: the 0 is
  // stored first and server_ then receives the member. Placed below, the 0 would be written after
  // server_ was built.
  uint16_t port_ = 0;
  ServerProcess server_;
  LoopbackServer foreign_;
};

TEST_F(XmlHttpRequestTest, AnAsynchronousRequestShowsEachStateOnceAndItsResponse) {
  // "state1" comes before "sent" because open() calls the handler directly; states 2 to 4 follow
  // once the script has finished.
  EXPECT_EQ(RunUntil(R"(
      var x = new XMLHttpRequest();
      x.onreadystatechange = function() {
        log('state' + x.readyState);
        if (x.readyState != 4) return;
        log(x.status + ':' + x.statusText + ':' + x.responseText);
        log(String(x.responseXML) + ':' + x.getResponseHeader('content-type'));
        log('end');
      };
      x.open('GET', '/xml');
      x.send(null);
      log('sent');)"),
            "state1 sent state2 state3 state4 200:OK:<?xml version='1.0'?><r a='1'>text</r> "
            "[object XMLDocument]:text/xml; charset=utf-8 end");
}

TEST_F(XmlHttpRequestTest, OnloadAloneHearsTheEndOfTheRequest) {
  // No state handler is set here, and onload already sees readyState 4. The expected bytes c3 a9
  // are one é in UTF-8. The space after them matters in C++, where a hex escape swallows any hex
  // digits that follow it.
  EXPECT_EQ(RunUntil(R"(
      var x = new XMLHttpRequest();
      x.onload = function() { log('load' + x.readyState + ':' + x.responseText); log('end'); };
      x.open('GET', '/text');
      x.send(null);
      log('sent');)"),
            "sent load4:caf\xc3\xa9 end");
}

TEST_F(XmlHttpRequestTest, ASynchronousSendBlocksOnlyItsOwnScript) {
  log_.clear();
  // The scripts of one document run one after the other; another document's go on while this one waits.
  TestEnvironment other;
  Start(R"(
      var x = XMLHttpRequest();
      x.open('GET', '/slow', false);
      log('sending');
      var result = x.send();
      log('sync:' + x.readyState + ':' + x.responseText + ':' + String(result));)");
  // Waiting for "sending" makes sure the first script has started before the other document's
  // script runs. "other" landing ahead of "sync:" then proves that send() had not held up the
  // message loop.
  ASSERT_TRUE(RunMessagesUntil([&] { return !log_.empty(); }, 10'000));
  ASSERT_TRUE(other.RunScript(u"log('other');", 2'000));
  // This script logs no "end", so the wait counts entries instead.
  ASSERT_TRUE(RunMessagesUntil([&] { return log_.size() == 3; }, 10'000));
  EXPECT_THAT(log_, testing::ElementsAre("sending", "other", "sync:4:partmore:[object XMLDocument]"));
}

TEST_F(XmlHttpRequestTest, TheRequestGoesOutAsTheScriptMadeIt) {
  const std::string echoed = RunUntil(R"(
      var x = new XMLHttpRequest();
      x.onreadystatechange = function() { if (x.readyState == 4) { log(x.responseText); log('end'); } };
      x.open('POST', '/echo?q=1', true, 'u', 'p');
      x.setRequestHeader('X-A', '1');
      x.setRequestHeader('x-a', '2');
      x.setRequestHeader('Host', 'elsewhere.test');
      x.setRequestHeader('Content-Type', 'application/x-thing');
      x.send('\u00e9');)");
  // The echoed request line keeps its \r\n while the header lines are matched with \n alone. The
  // leading \n in the patterns below ties a match to the start of a line.
  EXPECT_THAT(echoed, HasSubstr("POST /echo?q=1 HTTP/1.1\r\n"));
  // Names are joined without regard to case: the value set under x-a is appended to that of X-A,
  // and the first spelling is kept.
  EXPECT_THAT(echoed, HasSubstr("\nX-A: 1, 2\n"));
  EXPECT_THAT(echoed, HasSubstr("\nHost: 127.0.0.1:" + std::to_string(port_) + "\n"));
  // Basic credentials are the base64 form of user:password, here u:p.
  EXPECT_THAT(echoed, HasSubstr("\nAuthorization: Basic dTpw\n"));
  EXPECT_THAT(echoed, HasSubstr("\nContent-Type: application/x-thing\n"));
  // The body is one character but two bytes in UTF-8, and the length counts bytes.
  EXPECT_THAT(echoed, HasSubstr("\nContent-Length: 2\n"));
  EXPECT_THAT(echoed, Not(HasSubstr("text/xml")));
  EXPECT_THAT(echoed, Not(HasSubstr("elsewhere")));
  EXPECT_THAT(echoed, testing::EndsWith("\n\n\xc3\xa9 end"));

  // Credentials belong to the open() that gave them, and a GET sends no body whatever send() is given.
  const std::string plain = RunUntil(R"(
      x.open('GET', '/echo');
      x.send('ignored');)");
  EXPECT_THAT(plain, HasSubstr("GET /echo HTTP/1.1\r\n"));
  EXPECT_THAT(plain, Not(HasSubstr("Authorization")));
  EXPECT_THAT(plain, Not(HasSubstr("ignored")));

  // Libraries pass the two every time, undefined or null when the page gave none: that names no user.
  for (const char* none : {"undefined", "null"}) {
    const std::string unnamed =
        RunUntil(std::string("x.open('GET', '/echo', true, ") + none + ", " + none + "); x.send();");
    EXPECT_THAT(unnamed, Not(HasSubstr("Authorization"))) << none;
  }
}

TEST_F(XmlHttpRequestTest, ANodeGoesOutAsItsXmlText) {
  std::unique_ptr<HtmlElement> span = HtmlElement::Construct(nullptr, NamespaceIndex::Html, ElementType::Span);
  // release() gives up the text node's ownership as it joins the tree, while the span itself stays
  // owned by the local pointer.
  HtmlElement::ConstructText(u"t\u00e9").release()->AppendTo(*span);
  Expose(u"r", *span);
  // The echo separates headers from body by an empty line, so skipping two characters past it
  // leaves the body. A plain object is neither text nor node, and send() throws code 6 for it.
  EXPECT_EQ(RunUntil(R"(
      var x = new XMLHttpRequest();
      x.open('POST', '/echo', false);
      x.send(r);
      log(x.responseText.substring(x.responseText.indexOf('\n\n') + 2));
      x.open('POST', '/echo', false);
      try { x.send({}); log('taken'); } catch (e) { log(e.code); }
      log('end');)"),
            "<span>t\xc3\xa9</span> 6 end");
  // Has to run while `span` is alive; its pointer frees it when the test body ends.
  ReleaseNodes(*span);
}

TEST_F(XmlHttpRequestTest, HeadersThatCouldSplitTheRequestAreRefused) {
  // "taken" would show up for a pair that was let through. U+010A is in the list because cutting
  // it to its low byte gives 0A, a line feed, so a check made after narrowing and one made before
  // it must both refuse it.
  EXPECT_EQ(RunUntil(R"(
      var x = new XMLHttpRequest();
      x.open('GET', '/echo');
      var refused = [['X-A', 'a\r\nX-B: c'], ['X-A', 'a\nb'], ['X\r\nA', '1'], ['X-A', 'a\u010Ab'], ['X A', '1']];
      for (var i = 0; i < refused.length; ++i) {
        try { x.setRequestHeader(refused[i][0], refused[i][1]); log('taken'); } catch (e) { log(e.code); }
      }
      log('end');)"),
            "12 12 12 12 12 end");
  EXPECT_EQ(RunUntil("try { x.open('PROPFIND', '/'); } catch (e) { log(e.code); } log('end');"), "12 end");
}

TEST_F(XmlHttpRequestTest, ARedirectToAnotherPortIsNotFetched) {
  // The script stops inside the URL literal; the calls below append a target and close the quote.
  const std::string script = R"(
      var x = new XMLHttpRequest();
      x.onreadystatechange = function() {
        if (x.readyState == 4) { log(x.status + ':' + x.responseText); log('end'); }
      };
      x.open('GET', '/redirect?to=)";
  EXPECT_EQ(RunUntil(script + ForeignAddress("/x") + "'); x.send();"), "302: end");
  EXPECT_TRUE(foreign_.Requests().empty());
  // Nor is a file, which is as much another origin.
  EXPECT_EQ(RunUntil(script + "file:///etc/hostname'); x.send();"), "302: end");
  // The same script with a target on the page's own origin is followed, which shows that the 302
  // results above come from the origin check and not from redirects being ignored.
  EXPECT_EQ(RunUntil(script + Address("/text") + "'); x.send();"), "200:caf\xc3\xa9 end");
}

TEST_F(XmlHttpRequestTest, AnotherOriginIsRefusedBeforeAnythingIsSent) {
  // send() throws at once, yet state 2 is still reported after the script has ended. The wait is
  // therefore for "state2", as stopping at "end" could miss it.
  EXPECT_EQ(RunUntil(R"(
      var x = new XMLHttpRequest();
      x.onreadystatechange = function() { log('state' + x.readyState); };
      x.open('GET', ')" + ForeignAddress("/") +
                         R"(');
      try { x.send(); } catch (e) { log(e instanceof Error && e.message === ''); }
      log('end');)",
                     "state2"),
            "state1 true end state2");
  EXPECT_TRUE(foreign_.Requests().empty());
}

TEST_F(XmlHttpRequestTest, NotModifiedReadsAsOk) {
  // The script sets the conditional header itself and is still expected to read 200, not 304.
  EXPECT_EQ(RunUntil(R"(
      var x = new XMLHttpRequest();
      x.onreadystatechange = function() { if (x.readyState == 4) { log(x.status); log('end'); } };
      x.open('GET', '/not-modified');
      x.setRequestHeader('If-Modified-Since', 'Sat, 1 Jan 2000 00:00:00 GMT');
      x.send();)"),
            "200 end");
}

TEST_F(XmlHttpRequestTest, TheObjectServesAgainAfterAFailedLoad) {
  // A dropped connection skips state 3 and ends with status 0 and empty text. The second run
  // reuses the same object and handler and passes through all four states.
  EXPECT_EQ(RunUntil(R"(
      var x = new XMLHttpRequest();
      x.onreadystatechange = function() {
        log(x.readyState);
        if (x.readyState == 4) { log(x.status + ':' + x.responseText); log('end'); }
      };
      x.open('GET', '/drop');
      x.send();)"),
            "1 2 4 0: end");
  EXPECT_EQ(RunUntil("x.open('GET', '/text'); x.send();"), "1 2 3 4 200:caf\xc3\xa9 end");
}

// A transfer that broke ends as one that never began, whatever its headers said: the page must not take the part
// that came for the response.
TEST_F(XmlHttpRequestTest, ABrokenTransferEndsAsAFailedRequest) {
  for (const char* path : {"/cut", "/bad-chunk", "/bad-gzip", "/gzip-bomb"}) {
    // "0::0:" reads as status 0, empty status text, text length 0 and no headers.
    EXPECT_EQ(RunUntil(R"(
        var x = new XMLHttpRequest();
        x.onreadystatechange = function() {
          if (x.readyState == 4) {
            log(x.status + ':' + x.statusText + ':' + x.responseText.length + ':' + x.getAllResponseHeaders());
            log('end');
          }
        };
        x.open('GET', ')" +
                       std::string(path) + R"(');
        x.send();)"),
              "0::0: end")
        << path;
  }
}

// An address that does not parse makes no request; the script still hears that it ended.
TEST_F(XmlHttpRequestTest, AnAddressThatMakesNoRequestEndsAsAFailedLoadDoes) {
  // send() returns undefined without throwing, and the states follow later. Unlike a dropped
  // connection, this failure does pass through state 3.
  EXPECT_EQ(RunUntil(R"(
      var x = new XMLHttpRequest();
      x.onreadystatechange = function() {
        log(x.readyState);
        if (x.readyState == 4) { log(x.status + ':' + x.responseText); log('end'); }
      };
      x.open('GET', 'http://[');
      log(String(x.send()));)"),
            "1 undefined 2 3 4 0: end");
  EXPECT_EQ(RunUntil("x.open('GET', 'http://'); x.send();"), "1 2 3 4 0: end");
}

TEST_F(XmlHttpRequestTest, ResponseHeadersAndStateErrors) {
  // Before open(), the status and both header calls throw code 11, while overrideMimeType() is
  // accepted. X-Spac is a mere prefix of X-Spaced and must not match it. A missing header gives an
  // empty string, since null would print as [null]. Leading spaces are stripped from a single
  // value but trailing ones stay, and the full list keeps both. Set-Cookie is withheld from both
  // calls. Assigning readyState must not throw, or "end" would not be reached.
  EXPECT_EQ(RunUntil(R"(
      var x = new XMLHttpRequest();
      log(x.readyState);
      try { x.status; } catch (e) { log('status:' + e.code); }
      try { x.setRequestHeader('X-A', '1'); } catch (e) { log('header:' + e.code); }
      try { x.getAllResponseHeaders(); } catch (e) { log('all:' + e.code); }
      log(String(x.overrideMimeType('text/xml')));
      x.onreadystatechange = function() {
        if (x.readyState != 4) return;
        log('[' + x.getResponseHeader('x-spaced') + ']');
        log('[' + x.getResponseHeader('X-Spac') + ']');
        log('[' + x.getResponseHeader('missing') + ']');
        log(/X-Spaced: +b/.test(x.getAllResponseHeaders()));
        log('[' + x.getResponseHeader('x-trailing') + ']' + /X-Trailing:   b  \r\n/.test(x.getAllResponseHeaders()));
        log('[' + x.getResponseHeader('set-cookie') + ']' + /secret/.test(x.getAllResponseHeaders()));
        try { x.setRequestHeader('X-A', '1'); } catch (e) { log('late:' + e.code); }
        x.readyState = 1;
        x.abort();
        log(x.readyState);
        log('end');
      };
      x.open('GET', '/headers');
      x.send();)"),
            "0 status:11 header:11 all:11 undefined [b] [] [] true [b  ]true []false late:11 0 end");
}

TEST_F(XmlHttpRequestTest, AHeadRequestEndsAtItsHeaders) {
  // State 4 has to arrive with no body, while the headers stay readable.
  EXPECT_EQ(RunUntil(R"(
      var x = new XMLHttpRequest();
      x.onreadystatechange = function() {
        if (x.readyState == 4) { log(x.status + ':' + x.responseText + ':' + x.getResponseHeader('Content-Type')); log('end'); }
      };
      x.open('HEAD', '/xml');
      x.send();)"),
            "200::text/xml; charset=utf-8 end");
}

}  // namespace
}  // namespace torvi
