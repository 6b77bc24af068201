/*
 * Checks in which order a page's script elements run, which are passed over, which events they
 * fire and how the runtime counts them. A test puts script files in place with AddFile, loads a
 * page that refers to them, and lets the scripts record their turns in global variables. Evaluate
 * then reads those variables by running an expression in the page itself. The last test works with
 * two tabs, to show that a script without end in one does not hold up the other.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "browsing/frames_document.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/scripts/script_element_list_impl.h"
#include "dom/threads/es_async_interface.h"
#include "dom/threads/script_scheduler.h"
#include "foundation/console/message_console.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

class ScriptElementListTest : public PageTest {
 protected:
  /// The value of a global expression of the page's scripts, as a string.
  std::string Evaluate(WideView expression) {
    // Only a string is taken over, so "(none)" remains if the expression gives something else or
    // no answer comes. The outcome itself is not looked at.
    struct Callback final : EsAsyncResultCallback {
      Status HandleResult(Source, Outcome, const EsExportedValue& value) override {
        if (const WideString* text = std::get_if<WideString>(&value)) result = ToUtf8(*text);
        return STATUS_OK;
      }
      std::string result = "(none)";
    } callback;
    DomEnvironment* environment = DomEnvironment::Of(Doc().GetScripts());
    // A text of its own, so that a failed comparison tells a page without a script environment
    // from an expression without a string.
    if (!environment) return "(no scripts)";
    // Asks for the value as a string, the only alternative of the exported value that the callback
    // accepts.
    environment->GetAsyncInterface().SetWantStringResult();
    EXPECT_EQ(environment->GetAsyncInterface().Evaluate(expression, &callback, nullptr), STATUS_OK);
    // The callback lives on this function's stack, so the answer has to come in here, before the
    // return.
    Settle();
    return callback.result;
  }
};

TEST_F(ScriptElementListTest, RunsInlineAndExternalScriptsInDocumentOrder) {
  AddFile("b.js", "order += 'b';");
  AddFile("d.js", "order += 'd'; ");
  LoadHtml(
      "<script>var order = 'a';</script><script src=b.js></script><p>text</p>"
      "<script>order += 'c';</script><script src=d.js></script><script>order += 'e';</script>");
  // b and d have to be fetched while a, c and e stand in the page. Scripts that ran as soon as
  // their text was at hand would not spell abcde.
  EXPECT_EQ(Evaluate(u"order"), "abcde");
}

TEST_F(ScriptElementListTest, PassesOverScriptsThatDoNotCompileOrAreOfAnotherType) {
  // The mistake is on the second line here as well as in the inline script, whose text opens with
  // a line break.
  AddFile("broken.js", "var fine;\nseen += ;");
  const uint32_t before = MessageConsole::Get().LastId();
  LoadHtml(
      "<script>var seen = '1';</script><script>\nseen += ;</script><script type=text/vbscript>seen += 'v'</script>"
      "<script src=nowhere.js></script><script src=broken.js></script><script>seen += '2';</script>");
  // Only the first and the last script add to seen. The broken ones, the one of another type and
  // the one whose file does not exist leave no trace and do not stop the rest.
  EXPECT_EQ(Evaluate(u"seen"), "12");
  // Each script that does not compile is named, with the line where it went wrong.
  std::vector<std::string> errors;
  for (uint32_t id = before + 1; id <= MessageConsole::Get().LastId(); ++id) {
    const ConsoleMessage* message = MessageConsole::Get().GetMessage(id);
    const std::string url = ToUtf8(message->url);
    // Keeps only syntax errors, so other messages of this load do not upset the list. Of the
    // address just the file name is kept.
    if (ToUtf8(message->message).starts_with("Syntax error"))
      errors.push_back(url.substr(url.rfind('/') + 1) + ": " + ToUtf8(message->message));
  }
  // Wants exactly these two, in document order. The page's own name is not fixed by the test, so
  // only its ending is compared.
  EXPECT_THAT(errors, testing::ElementsAre(testing::EndsWith(".html: Syntax error at line 2"),
                                           "broken.js: Syntax error at line 2"));
}

TEST_F(ScriptElementListTest, AnExternalScriptFiresItsLoadEventAfterItRan) {
  AddFile("b.js", "log.push('b');");
  AddFile("c.js", "log.push('c');");
  AddFile("broken.js", "log.push(;");
  LoadHtml(
      "<body><script>var log = [], missing = '', made = '';</script><script src=b.js "
      "onload=\"log.push('b-load')\"></script>"
      "<script onload=\"log.push('inline-load')\">log.push('inline');</script>"
      "<script src=broken.js onload=\"log.push('broken-load')\"></script>"
      "<script src=nowhere.js onload=\"missing += 'load'\" onerror=\"missing += 'error'\"></script>"
      "<script>var t = document.createElement('script'); t.text = 'made += \"ran\"';"
      "t.onload = function () { made += '-load'; }; document.body.appendChild(t);"
      "var s = document.createElement('script'); s.src = 'c.js';"
      "s.onload = function () { log.push('c-load'); }; document.body.appendChild(s);</script>");
  // c.js belongs to an element that a script inserts, so its load event may come after LoadHtml
  // has returned. Since c-load is the last entry expected in log, the others are there once it is.
  RunMessagesUntil([&] { return Evaluate(u"log.join()").find("c-load") != std::string::npos; });
  // The load event tells that the script was fetched and given its turn; a text script has nothing to fetch, and
  // one that could not be had gets an error event.
  EXPECT_EQ(Evaluate(u"log.join() + ' ' + missing + ' ' + made"), "b,b-load,inline,broken-load,c,c-load error ran");
}

// The runtime numbers scripts by where their text came from: a script that another script wrote is generated.
TEST_F(ScriptElementListTest, AWrittenScriptIsNumberedAsGenerated) {
  AddFile("c.js", "var linked = true;");
  // The closing tag inside the string is written <\/script>, because the HTML parser would
  // otherwise end the outer script there.
  LoadHtml(
      "<script>document.write('<script>var written = 1;<\\/script>');</script><script src=c.js></script>"
      "<script>var after = 2;</script>");
  // 1 + 2 gives 3 only if both the written script and the last one ran; without that the counts
  // below would mean nothing.
  ASSERT_EQ(Evaluate(u"String(written + after)"), "3");
  const DomRuntime& runtime = DomEnvironment::Of(Doc().GetScripts())->GetRuntime();
  // The writing script and the last one. The script that was written stands in the page too, but
  // is counted as generated, or this would be 3.
  EXPECT_EQ(runtime.GetScriptCount(DomScriptSource::Inline), 2);
  EXPECT_EQ(runtime.GetScriptCount(DomScriptSource::Generated), 1);
  EXPECT_EQ(runtime.GetScriptCount(DomScriptSource::Linked), 1);
}

TEST_F(ScriptElementListTest, AnEndlessScriptLeavesAnotherTabToLoadAndRunItsScripts) {
  LoadHtml("<title>busy</title><script>var spins = 0; while (true) { ++spins; }</script>");
  ASSERT_NE(Doc().GetScripts().GetScriptThreads(), nullptr);
  // The load has returned while the script still loops, so its thread has work left.
  EXPECT_TRUE(Doc().GetScripts().GetScriptThreads()->HasRunnable());
  EXPECT_EQ(Title(), "busy");

  TestTab other;
  const std::string address = AddFile("other.html", "<title>other</title><script>var done = 'yes';</script><p>x");
  ASSERT_TRUE(other.Commander().OpenURL(FromUtf8(address)));
  ASSERT_TRUE(other.WaitUntilLoaded());
  EXPECT_EQ(ToUtf8(other.Commander().GetTitle()), "other");
  FramesDocument* document = other.Commander().GetTab()->GetCurrentDocument();
  ASSERT_TRUE(document && document->GetScripts().GetScriptThreads());
  // A loaded page may still have scripts waiting, so this goes on until the other tab's threads
  // have nothing left to run.
  EXPECT_TRUE(RunMessagesUntil([&] { return !document->GetScripts().GetScriptThreads()->HasRunnable(); }, 5000));
  EXPECT_TRUE(Doc().GetScripts().GetScriptThreads()->HasRunnable());  // still spinning
}

}  // namespace
}  // namespace torvi
