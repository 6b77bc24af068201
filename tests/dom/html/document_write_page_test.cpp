#include <gtest/gtest.h>

#include <map>
#include <string>

#include "foundation/console/message_console.h"
#include "prefs/collections/network_prefs.h"
#include "prefs/collections/script_prefs.h"
#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

/// A page served over loopback whose scripts write markup with a slow external script in it.
class DocumentWritePageTest : public PageTest, public testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    ASSERT_EQ(ScriptPrefs::Get().Write(ScriptPref::DelayedScriptExecution, GetParam() ? 1 : 0), STATUS_OK);
  }
  void TearDown() override {
    on_their_way_.Open();
    IgnoreStatus(ScriptPrefs::Get().Write(ScriptPref::DelayedScriptExecution, 1));
  }

  /// Opens `server`'s page while what it asks for more waits at the gate, until the page has asked for `path` and
  /// the engine has done all it can without it; then lets it come and waits for the load.
  void LoadWhileOnItsWay(const LoopbackServer& server, const std::string& path) {
    EXPECT_TRUE(Commander().OpenURL(FromUtf8(server.Address())));
    EXPECT_TRUE(RunMessagesUntil([&] { return server.WasAskedFor(path); })) << path << " never asked for";
    RunDueMessages();
    on_their_way_.Open();
    WaitUntilLoaded();
  }

  /// Every answer but the page's waits here.
  Gate on_their_way_;
  LoopbackServer server_{[this](const LoopbackServer::Exchange& exchange) {
    if (exchange.Path() == "/") return exchange.Respond(kPage, "Content-Type: text/html\r\n");
    // The parser must wait for the script, and must not read on while it is on its way.
    on_their_way_.Pass();
    if (exchange.Path() != "/slow.js") return exchange.Respond("", {}, "404 Not Found");
    exchange.Respond("order.push('slow' + document.getElementsByTagName('i').length); document.write('three ');",
                     "Content-Type: text/javascript\r\n");
  }};

  static constexpr const char* kPage =
      "<body>one <script>var order = ['a'];"
      " document.write('two <script src=slow.js></scr' + 'ipt><i>four</i> ');"
      " order.push('a-end' + document.getElementsByTagName('i').length);</script>"
      "five <script>order.push('c'); status = order.join();</script>six</body>";
};

TEST_P(DocumentWritePageTest, ASlowScriptInWrittenTextHoldsTheRestOfThatTextButNotItsWriter) {
  LoadWhileOnItsWay(server_, "/slow.js");
  EXPECT_EQ(Text(), "one two three four five six");
  // The writer goes on while the script that it wrote is on its way; the parser waits for that script before it reads
  // the rest of the written text, and the page's next script waits for both.
  EXPECT_EQ(ScriptStatus(), "a,a-end0,slow0,c");
}

/// A missing script after a slow script that writes: what was parsed after the writer is parsed again.
class MissingScriptPageTest : public DocumentWritePageTest {
 protected:
  LoopbackServer site_{[this](const LoopbackServer::Exchange& exchange) {
    if (exchange.Path() == "/")
      return exchange.Respond(
          "<script src=slow.js></script><p>after<script src=missing.js onload=\"status += 'load'\""
          " onerror=\"status += 'error'\"></script><img src=a.png>",
          "Content-Type: text/html\r\n");
    if (exchange.Path() == "/slow.js") {
      on_their_way_.Pass();
      return exchange.Respond("document.write('<b>written</b>');", "Content-Type: text/javascript\r\n");
    }
    exchange.Respond("", {}, "404 Not Found");
  }};
};

TEST_P(MissingScriptPageTest, IsAskedForAndReportedOnce) {
  const uint32_t before = MessageConsole::Get().LastId();
  LoadWhileOnItsWay(site_, "/slow.js");
  EXPECT_EQ(Text(), "writtenafter");
  // The error page that answered is no script: the element hears of a failure, once.
  EXPECT_EQ(ScriptStatus(), "error");
  int reports = 0;
  for (uint32_t id = before + 1; id <= MessageConsole::Get().LastId(); ++id)
    if (const ConsoleMessage* message = MessageConsole::Get().GetMessage(id))
      reports += ToUtf8(message->url).ends_with("/missing.js");
  EXPECT_EQ(reports, 1);
  std::map<std::string, int> requests;
  for (const LoopbackServer::Exchange& exchange : site_.Requests()) ++requests[exchange.Path()];
  EXPECT_EQ(requests["/missing.js"], 1);
  EXPECT_EQ(requests["/a.png"], 1);
}

/// Pages whose written text must join what follows the script as one text.
class WrittenTextPageTest : public DocumentWritePageTest {
 protected:
  LoopbackServer pages_{[](const LoopbackServer::Exchange& exchange) {
    const auto file = kFiles.find(exchange.Path());
    if (file == kFiles.end()) return exchange.Respond("", {}, "404 Not Found");
    const bool script = file->first.ends_with(".js");
    exchange.Respond(file->second, script ? "Content-Type: text/javascript\r\n" : "Content-Type: text/html\r\n");
  }};

  static inline const std::map<std::string, std::string> kFiles = {
      {"/empty.js", ""},
      {"/empty",
       "<script src=empty.js></script><script>document.write('<i');document.write('>one');"
       "var seen = [document.body.firstChild.localName, document.body.firstChild.tagName];</script>"
       "<p>two<script>status = seen.concat(document.body.firstChild.nodeName).join();</script>"},
      {"/entity",
       "<script>document.write('<body><span>&not')</script>in;abc</span>"
       "<script>status = document.body.firstChild.textContent</script>"},
      {"/bare",
       "<script>document.write('<body><span>&')</script>notabc</span>"
       "<script>status = document.body.firstChild.textContent</script>"},
      {"/nested",
       "<script>var order = [1];</script><script src=writer.js></script>"
       "<script>order.push(4); status = order.join();</script>"},
      {"/writer.js", "order.push(2); document.write('<script src=written.js></scr' + 'ipt>');"},
      {"/written.js", "order.push(3);"},
      {"/frame-script",
       "<iframe id=f></iframe><script>var f = document.getElementById('f');"
       "f.contentDocument.write('<script>document.write(\"<i>in</i>\")</scr' + 'ipt><b>b</b>');"
       "var a = f.contentDocument.body.innerHTML; f.contentDocument.write('<plaintext><u>');"
       "f.contentDocument.close(); status = a + '|' + f.contentDocument.body.lastChild.textContent;</script>"},
      {"/after-load",
       "<script>onload = function () { document.write('<p>written'); document.close(); status = 'closed'; };"
       "</script><p>old"},
      // A timer writes into the page without closing it: each write shows at once, but for an end that the next
      // write completes.
      {"/unclosed",
       "<script>onload = function () { setTimeout(function () {"
       "  var body = function () { return document.body ? document.body.innerHTML.slice(4000) : '' };"
       "  var x = ''; for (var i = 0; i < 4000; i++) x += 'x';"
       "  document.write(x + ' a&am'); var seen = [body()];"
       "  document.write('p; <b'); seen.push(body());"
       "  document.write('>bold</b> c\\r'); seen.push(body());"
       "  document.write('\\n\\ud83d'); seen.push(body(), document.body.childNodes.length);"
       "  status = seen.join('|') }, 1) }</script><p>old"},
      // The frame's script writes into the page while the page's script that wrote the frame runs.
      {"/frame-writes-back",
       "<iframe id=f></iframe><script>var order = [1], f = document.getElementById('f');"
       "f.contentDocument.write('<script>parent.order.push(2);"
       " parent.document.write(\"<script>order.push(3)</scr\" + \"ipt>\"); parent.order.push(4)</scr' + 'ipt>');"
       "f.contentDocument.close(); order.push(5); status = order.join();</script>"},
      {"/frame",
       "<iframe id=f></iframe><script>var d = document.getElementById('f').contentDocument;"
       "d.write('<b id=b>in</b>'); d.write('<i>side</i>'); d.close();"
       "status = document.getElementById('f').contentDocument.body.innerHTML;</script>"},
  };
};

TEST_P(WrittenTextPageTest, TextWrittenAfterAnEmptyExternalScriptLandsWhereTheWriterStands) {
  LoadUrl(pages_.Address("/empty"));
  EXPECT_EQ(ScriptStatus(), "i,I,I");
}

TEST_P(WrittenTextPageTest, ACharacterReferenceMayContinueAfterTheScript) {
  LoadUrl(pages_.Address("/entity"));
  EXPECT_EQ(ScriptStatus(), "\u2209abc");
  LoadUrl(pages_.Address("/bare"));
  EXPECT_EQ(ScriptStatus(), "\u00ACabc");
}

TEST_P(WrittenTextPageTest, AnExternalScriptThatIsAllAScriptWroteRunsBeforeTheScriptAfterTheWriter) {
  LoadUrl(pages_.Address("/nested"));
  EXPECT_EQ(ScriptStatus(), "1,2,3,4");
}

TEST_P(WrittenTextPageTest, AScriptWritesAFrameThatItOpensAndReadsItBackAtOnce) {
  LoadUrl(pages_.Address("/frame"));
  EXPECT_EQ(Tab().loads_finished, 1);
  EXPECT_EQ(ScriptStatus(), "<B id=\"b\">in</B><I>side</I>");
}

TEST_P(WrittenTextPageTest, AScriptInTextWrittenIntoAFrameRunsBeforeTheWriteReturnsAndCloseEndsTheParse) {
  LoadUrl(pages_.Address("/frame-script"));
  EXPECT_EQ(ScriptStatus(), "<I>in</I><B>b</B>|<u>");
}

TEST_P(WrittenTextPageTest, AFramesScriptWritesIntoThePageWhereThePagesRunningScriptStands) {
  LoadUrl(pages_.Address("/frame-writes-back"));
  ASSERT_TRUE(RunMessagesUntil([&] { return ScriptStatus() != "-"; }));
  EXPECT_EQ(ScriptStatus(), "1,2,3,4,5");
}

TEST_P(WrittenTextPageTest, AScriptThatWritesANewPageGoesOnToCloseIt) {
  LoadUrl(pages_.Address("/after-load"));
  EXPECT_TRUE(RunMessagesUntil([&] { return Text() == "written"; }));
  EXPECT_EQ(ScriptStatus(), "closed");
}

TEST_P(WrittenTextPageTest, TextWrittenIntoAnOpenDocumentShowsBeforeItIsClosed) {
  LoadUrl(pages_.Address("/unclosed"));
  ASSERT_TRUE(RunMessagesUntil([&] { return ScriptStatus() != "-"; }));
  EXPECT_EQ(ScriptStatus(), " a| a&amp; | a&amp; <B>bold</B> c| a&amp; <B>bold</B> c\r\n|3");
  EXPECT_TRUE(RunMessagesUntil([&] { return Text().ends_with("a& bold c"); })) << Text().substr(4000);
}

/// A page whose inline frame follows a slow script: the frame's own script relies on what the page's scripts made.
class ParsedAheadFramePageTest : public DocumentWritePageTest {
 protected:
  LoopbackServer frames_{[this](const LoopbackServer::Exchange& exchange) {
    constexpr const char* kHtml = "Content-Type: text/html\r\n";
    if (exchange.Path() == "/slow.js") {
      on_their_way_.Pass();
      return exchange.Respond("var order = ['slow'];", "Content-Type: text/javascript\r\n");
    }
    if (exchange.Path() == "/")
      return exchange.Respond(
          "<script src=slow.js></script><script>order.push('inline');</script>"
          "<iframe src=child></iframe><p>after",
          kHtml);
    if (exchange.Path() == "/child")
      return exchange.Respond("<script>parent.order.push('frame'); parent.status = parent.order.join();</script>",
                              kHtml);
    exchange.Respond("", {}, "404 Not Found");
  }};
};

TEST_P(ParsedAheadFramePageTest, AFrameAfterPendingScriptsRunsItsScriptsAfterThem) {
  LoadWhileOnItsWay(frames_, "/slow.js");
  EXPECT_TRUE(RunMessagesUntil([&] { return ScriptStatus() != "-"; }));
  EXPECT_EQ(ScriptStatus(), "slow,inline,frame");
  EXPECT_EQ(Text(), "after");
}

/// A page whose picture follows a slow script and comes at once: whatever was parsed ahead of the script, the
/// picture's load is told after the script has run.
class ParsedAheadPicturePageTest : public DocumentWritePageTest {
 protected:
  LoopbackServer pictures_{[this](const LoopbackServer::Exchange& exchange) {
    if (exchange.Path() == "/slow.js") {
      on_their_way_.Pass();
      return exchange.Respond("order.push('slow');", "Content-Type: text/javascript\r\n");
    }
    if (exchange.Path() == "/dot.gif")
      return exchange.Respond(std::string("GIF89a\1\0\1\0\x80\0\0\xFF\0\0\0\xFF\0,\0\0\0\0\1\0\1\0\0\2\2\x44\1\0;", 35),
                              "Content-Type: image/gif\r\n");
    if (exchange.Path() == "/")
      return exchange.Respond(
          "<script>var order = [];</script><script src=slow.js></script>"
          "<img src=dot.gif onload=\"order.push('picture'); status = order.join()\">",
          "Content-Type: text/html\r\n");
    exchange.Respond("", {}, "404 Not Found");
  }};
};

TEST_P(ParsedAheadPicturePageTest, APictureParsedAheadOfAScriptReportsItsLoadAfterTheScript) {
  LoadWhileOnItsWay(pictures_, "/slow.js");
  EXPECT_TRUE(RunMessagesUntil([&] { return ScriptStatus() != "-"; }));
  EXPECT_EQ(ScriptStatus(), "slow,picture");
}

/// A site's page with two inline frames of no origin of their own: a blank page and the browser's own blank page.
class ForeignFrameWritePageTest : public PageTest {
 protected:
  LoopbackServer site_{[](const LoopbackServer::Exchange& exchange) {
    exchange.Respond(
        "<iframe src=about:blank></iframe><iframe src=torvi:blank></iframe><script>"
        "onload = function () { var seen = [];"
        "  for (var i = 0; i < frames.length; i++) {"
        "    try { var d = frames[i].document; d.open(); d.write('<p>written'); d.close(); seen.push('written') }"
        "    catch (e) { seen.push('refused') } }"
        "  status = seen.join() }</script>",
        "Content-Type: text/html\r\n");
  }};
};

TEST_F(ForeignFrameWritePageTest, AnotherOriginWritesIntoABlankPageButNotIntoTheBrowsersOwn) {
  LoadUrl(site_.Address("/"));
  ASSERT_TRUE(RunMessagesUntil([&] { return ScriptStatus() != "-"; }));
  EXPECT_EQ(ScriptStatus(), "written,refused");
}

/// A page with a frame of another site.
class ForeignFrameReadPageTest : public PageTest {
 protected:
  LoopbackServer other_{[](const LoopbackServer::Exchange& exchange) {
    exchange.Respond("<title>other</title><p>other", "Content-Type: text/html\r\n");
  }};
  LoopbackServer site_{[this](const LoopbackServer::Exchange& exchange) {
    exchange.Respond("<iframe src=" + other_.Address("/") +
                         "></iframe><script>"
                         "onload = function () { var d = frames[0].document, seen = [];"
                         "  function read(name) { try { seen.push(name + ':' + typeof d[name]) } catch (e) {"
                         "    seen.push(name + ':refused') } }"
                         "  read('readyState'); read('location'); read('title'); read('body'); status = seen.join() }"
                         "</script>",
                     "Content-Type: text/html\r\n");
  }};
};

TEST_F(ForeignFrameReadPageTest, AnotherOriginSeesWhereAnInsecurePageIsAndNothingElse) {
  LoadUrl(site_.Address("/"));
  ASSERT_TRUE(RunMessagesUntil([&] { return ScriptStatus() != "-"; }));
  EXPECT_EQ(ScriptStatus(), "readyState:string,location:object,title:refused,body:refused");
}

/// Pages of a site's named hosts, reached through a proxy on loopback, whose scripts share a domain and then write a
/// new page in place of their own.
class SharedDomainWritePageTest : public PageTest {
 protected:
  void SetUp() override {
    NetworkPrefs& prefs = NetworkPrefs::Get();
    ASSERT_EQ(prefs.Write(NetworkStringPref::HttpProxyServer, u"127.0.0.1:" + ToWideString(proxy_.Port())), STATUS_OK);
    ASSERT_EQ(prefs.Write(NetworkPref::UseHttpProxy, 1), STATUS_OK);
  }

  LoopbackServer proxy_{[](const LoopbackServer::Exchange& exchange) {
    static const std::map<std::string, std::string> kPages = {
        {"http://a.example.test/write",
         "<script>document.domain = 'example.test';"
         "onload = function () { document.write('<script>status = document.domain</scr' + 'ipt>'); document.close() }"
         "</script>"},
        {"http://a.example.test/open",
         "<script>document.domain = 'example.test';"
         "onload = function () { var d = document.open(); d.write('<script>status = document.domain</scr' + 'ipt>');"
         " d.close() }</script>"},
        {"http://a.example.test/unset",
         "<script>onload = function () { document.write('<script>status = document.domain</scr' + 'ipt>');"
         " document.close() }</script>"},
    };
    const auto page = kPages.find(exchange.Path());
    if (page == kPages.end()) return exchange.Respond("", {}, "404 Not Found");
    exchange.Respond(page->second, "Content-Type: text/html\r\n");
  }};
};

TEST_F(SharedDomainWritePageTest, ANewPageThatAScriptWritesKeepsTheDomainThatTheScriptSet) {
  const struct {
    std::string path;
    std::string domain;
  } kCases[] = {{"/write", "example.test"}, {"/open", "example.test"}, {"/unset", "a.example.test"}};
  for (const auto& [path, domain] : kCases) {
    LoadUrl("http://a.example.test" + path);
    ASSERT_TRUE(RunMessagesUntil([&] { return ScriptStatus() != "-"; })) << path;
    EXPECT_EQ(ScriptStatus(), domain) << path;
  }
}

INSTANTIATE_TEST_SUITE_P(DelayedAndNot, MissingScriptPageTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Delayed" : "AtOnce"; });
INSTANTIATE_TEST_SUITE_P(DelayedAndNot, ParsedAheadFramePageTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Delayed" : "AtOnce"; });
INSTANTIATE_TEST_SUITE_P(DelayedAndNot, ParsedAheadPicturePageTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Delayed" : "AtOnce"; });
INSTANTIATE_TEST_SUITE_P(DelayedAndNot, WrittenTextPageTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Delayed" : "AtOnce"; });
INSTANTIATE_TEST_SUITE_P(DelayedAndNot, DocumentWritePageTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Delayed" : "AtOnce"; });

}  // namespace
}  // namespace torvi
