#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "browsing/document_manager.h"
#include "browsing/tabs/tab_manager.h"
#include "browsing/tabs/window_commander_manager.h"
#include "foundation/console/message_console.h"
#include "prefs/collections/script_prefs.h"
#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"
#include "support/fake_clock.h"
#include "url/url_api.h"

namespace torvi {
namespace {

/// Keeps the dialogs and new-window questions of a tab open until the test answers them.
class Questions final : public WindowCommanderListener {
 public:
  void OnScriptAlert(WindowCommander&, WideView origin, WideView message, std::function<void()> done) override {
    asked.push_back("alert " + ToUtf8(origin) + " " + ToUtf8(message));
    alert = std::move(done);
  }
  void OnScriptConfirm(WindowCommander&, WideView, WideView message, YesNoReply reply) override {
    asked.push_back("confirm " + ToUtf8(message));
    confirm = std::move(reply);
  }
  void OnScriptPrompt(WindowCommander&, WideView, WideView message, WideView default_text,
                      std::function<void(std::optional<WideString>)> reply) override {
    asked.push_back("prompt " + ToUtf8(message) + " " + ToUtf8(default_text));
    prompt = std::move(reply);
  }
  void OnNewWindowRequest(WindowCommander&, const NewWindowReport& report, NewWindowReply reply) override {
    asked.push_back("window " + ToUtf8(report.address));
    new_window = std::move(reply);
  }

  std::vector<std::string> asked;
  std::function<void()> alert;
  YesNoReply confirm;
  std::function<void(std::optional<WideString>)> prompt;
  NewWindowReply new_window;
};

/// Gives the engine the tabs that it asks for.
struct TabMaker final : UiWindowListener {
  TabMaker() { WindowCommanderManager::Get().SetUiWindowListener(this); }
  ~TabMaker() override { WindowCommanderManager::Get().SetUiWindowListener(nullptr); }
  Status CreateUiWindow(WindowCommander& commander, const UiWindowRequest&) override {
    tabs.push_back(std::make_unique<TestTab>(Size{200, 200}, &commander));
    return STATUS_OK;
  }
  void CloseUiWindow(WindowCommander& commander) override {
    std::erase_if(tabs, [&](const std::unique_ptr<TestTab>& tab) { return &tab->Commander() == &commander; });
  }
  std::vector<std::unique_ptr<TestTab>> tabs;
};

class WindowTest : public PageTest {
 protected:
  void Ask() { Commander().SetWindowListener(&questions_); }
  void Run() {
    for (int step = 0; step < 20; ++step) RunDueMessages();
    Settle();
  }
  /// Runs a script in the shown page as a typed javascript: address would.
  void RunScript(const std::string& text) {
    EXPECT_TRUE(Commander().OpenURL(FromUtf8("javascript:void(" + text + ")")));
    Run();
  }
  size_t TabCount() const { return TabManager::Get().GetWindows().Count(); }
  /// Opens a blank window from a tap on a link, as a user would, and keeps its handle in the page's `w`.
  void OpenWindowW() {
    LoadHtml(
        "<a id=a href=# style='display: block; height: 20px' onclick=\"w = window.open('about:blank', 'short');"
        " return false\">open</a>");
    const size_t tabs = TabCount();
    Click("a");
    Run();
    ASSERT_EQ(TabCount(), tabs + 1);
  }

  Questions questions_;
};

TEST_F(WindowTest, DialogsHoldTheScriptMidExpressionUntilAnswered) {
  Ask();
  LoadHtml(
      "<script>status = '[' + confirm('sure?') + '|' + prompt('name', 'you') + '|' +"
      " prompt('again') + '|' + alert('done') + ']';</script>");
  ASSERT_EQ(questions_.asked, std::vector<std::string>{"confirm sure?"});
  EXPECT_EQ(ScriptStatus(), "-");
  std::exchange(questions_.confirm, nullptr)(true);
  Run();
  ASSERT_EQ(questions_.asked.back(), "prompt name you");
  std::exchange(questions_.prompt, nullptr)(u"Ann");
  Run();
  ASSERT_EQ(questions_.asked.back(), "prompt again ");
  std::exchange(questions_.prompt, nullptr)(std::nullopt);
  Run();
  ASSERT_TRUE(questions_.alert);
  EXPECT_EQ(questions_.asked.back().substr(0, 6), "alert ");
  EXPECT_EQ(ScriptStatus(), "-");
  std::exchange(questions_.alert, nullptr)();
  Run();
  EXPECT_EQ(ScriptStatus(), "[true|Ann|undefined|undefined]");
}

// The methods that do nothing here still answer only for a window.
TEST_F(WindowTest, MethodsThatDoNothingRefuseAnotherThis) {
  LoadHtml(
      "<script>var out = [], methods = [print, captureEvents, releaseEvents];"
      "for (var i = 0; i < methods.length; ++i) {"
      "  out.push(String(methods[i].call(window, 1)));"
      "  try { methods[i].call(document.documentElement, 1); out.push('none'); } catch (e) { out.push(e.code); } }"
      "status = out.join();</script>");
  EXPECT_EQ(ScriptStatus(), "undefined,7,undefined,7,undefined,7");
}

TEST_F(WindowTest, TimersRunInTheirOrderAndCanBeCleared) {
  FakeClock clock;
  LoadHtml(
      "<script>var log = [];"
      "var first = setTimeout(function (a, b) { log.push('t' + a + b); }, 20, 1, 2);"
      "setTimeout(\"log.push('text')\", 10);"
      "var dropped = setTimeout(function () { log.push('dropped'); }, 5);"
      "clearTimeout(dropped); clearTimeout(-1); clearTimeout('x');"
      "var n = 0, every = setInterval(function () { log.push('i' + ++n); if (n == 3) clearInterval(every); }, 30);"
      "setTimeout('syntax error here (', 1);"
      "setTimeout(function () { status = log.join(); }, 200);"
      "status = first + ',' + (every > first);</script>");
  EXPECT_EQ(ScriptStatus(), "1,true");
  clock.Advance(250);
  Run();
  EXPECT_EQ(ScriptStatus(), "text,t12,i1,i2,i3");
}

TEST_F(WindowTest, TimerCodeThatDoesNotCompileSetsNoTimerAndTheConsoleSaysWhere) {
  const uint32_t before = MessageConsole::Get().LastId();
  LoadHtml("<script>status = [setTimeout('a b', 0), setInterval('(', 0)].join();</script>");
  EXPECT_EQ(ScriptStatus(), ",");
  std::vector<std::string> reports;
  for (uint32_t id = before + 1; id <= MessageConsole::Get().LastId(); ++id) {
    const ConsoleMessage* message = MessageConsole::Get().GetMessage(id);
    if (message && message->source == ConsoleSource::JavaScript)
      reports.push_back(ToUtf8(message->context) + ": " + ToUtf8(message->message));
  }
  EXPECT_EQ(reports, (std::vector<std::string>{"in call to setTimeout: Syntax error at line 1",
                                               "in call to setInterval: Syntax error at line 1"}));
}

TEST_F(WindowTest, ZeroDelayTimersThatSetEachOtherSlowDownAfterFifty) {
  FakeClock clock;
  LoadHtml(
      "<script>var runs = 0;"
      "function again() { if (++runs < 80) setTimeout(again, 0); else status = 'done'; }"
      "setTimeout(again, 0);</script>");
  Run();
  // The first fifty run without time passing; the rest wait 10 ms each.
  EXPECT_EQ(ScriptStatus(), "-");
  clock.Advance(40 * 10);
  Run();
  EXPECT_EQ(ScriptStatus(), "done");
}

// A script that replaces its own page by what it writes goes on in the written page, and so do the timers that it
// sets then; those of the replaced page wait for that page.
TEST_F(WindowTest, TimersOfAScriptThatWroteANewDocumentRunInIt) {
  FakeClock clock;
  LoadHtml(
      "<script>var log = [];"
      "setTimeout(function () { log.push('before'); status = log.join(); }, 30);"
      "onload = function () { setTimeout(function () {"
      "  document.open(); document.write('<title>-</title><p id=w>written'); document.close();"
      "  var n = 0, every = setInterval(function () { if (++n == 2) clearInterval(every); }, 10);"
      "  setTimeout(function () { log.push('after', n); document.title = log.join(); }, 100);"
      "}, 0); };</script>");
  Run();
  EXPECT_EQ(Title(), "-");
  clock.Advance(150);
  Run();
  EXPECT_EQ(Title(), "after,2");
  EXPECT_TRUE(HasElement("w"));
  EXPECT_TRUE(Commander().Previous());
  WaitUntilLoaded();
  Run();
  EXPECT_EQ(ScriptStatus(), "after,2,before");
}

// Each exception that DOM code throws is an object of its class: scripts test it with instanceof against the
// window's constructor, read its name, code and message, and compare the code with the constructor's constants.
TEST_F(WindowTest, ThrownExceptionsAreOfTheClassesThatTheWindowShows) {
  LoadHtml(
      "<script>var log = [];"
      "function probe(kind, code, run) {"
      "  try { run(); log.push('nothing thrown'); } catch (e) {"
      "    log.push([e instanceof kind, e instanceof Error, e.name, e.code === kind[code],"
      "              e.message.split(':')[0]].join(' '));"
      "  }"
      "}"
      "probe(DOMException, 'HIERARCHY_REQUEST_ERR', function () { document.documentElement.appendChild(document); });"
      "probe(DOMException, 'INVALID_CHARACTER_ERR', function () { document.createElement('1x'); });"
      "probe(EventException, 'UNSPECIFIED_EVENT_TYPE_ERR',"
      "      function () { document.documentElement.dispatchEvent(document.createEvent('Events')); });"
      "probe(XPathException, 'INVALID_EXPRESSION_ERR',"
      "      function () { document.evaluate('!!', document, null, 0, null); });"
      "log.push(typeof HTMLDivElement, document.createElement('div') instanceof HTMLDivElement,"
      "         document.createElement('div') instanceof HTMLParagraphElement,"
      "         document.createElement('p') instanceof HTMLElement);"
      "status = log.join('|');</script>");
  EXPECT_EQ(ScriptStatus(),
            "true true DOMException true HIERARCHY_REQUEST_ERR|true true DOMException true INVALID_CHARACTER_ERR|"
            "true true EventException true UNSPECIFIED_EVENT_TYPE_ERR|"
            "true true XPathException true INVALID_EXPRESSION_ERR|function|true|false|true");
}

// Every class of object that scripts are handed has its constructor on the window, which reaches the prototype of
// the objects: an instanceof test needs it, and pages test for the class by its name.
TEST_F(WindowTest, TheWindowNamesTheClassesOfTheObjectsThatScriptsAreGiven) {
  LoadHtml(
      "<script>var resolver = document.createNSResolver(document.documentElement);"
      "var expression = document.createExpression('/html', null);"
      "status = [typeof XPathExpression, expression instanceof XPathExpression, typeof XPathNSResolver,"
      "          resolver instanceof XPathNSResolver, typeof RepetitionEvent,"
      "          typeof RepetitionEvent.prototype.initRepetitionEvent, typeof SVGDocument,"
      "          Document.prototype.isPrototypeOf(SVGDocument.prototype)].join();</script>");
  EXPECT_EQ(ScriptStatus(), "function,true,function,true,function,function,function,true");
}

// A global that the page's scripts read and the window does not store is the window's to answer; one that neither
// it nor the scripts define is a ReferenceError, read from the page's code or from a function's.
TEST_F(WindowTest, GlobalsThatOnlyTheWindowAnswersAreAskedOfItAndAMissingOneIsAReferenceError) {
  LoadHtml(
      "<script>var seen = [typeof document, document === window.document];"
      "try { seen.push(missingName); } catch (e) { seen.push(e instanceof ReferenceError); }"
      "function read() {"
      "  var found = [location == window.location, typeof missingName];"
      "  try { found.push(missingName); } catch (e) { found.push(e instanceof ReferenceError); }"
      "  window.later = 5; found.push(later); return found.join(); }"
      "status = seen.join() + ' ' + read();</script>");
  EXPECT_EQ(ScriptStatus(), "object,true,true true,undefined,true,5");
}

// A function's read or write of a global keeps the window's slot that it found, which must give way as soon as the
// global is removed or made anew, while other scopes in between are looked in every time.
TEST_F(WindowTest, AGlobalKeptWhereAFunctionUsesItGivesWayWhenTheGlobalIsMadeAnew) {
  LoadHtml(
      "<script>window.kept = 1;"
      "function read() { return kept; } function write(value) { kept = value; }"
      "function readWith(object) { with (object) return kept; }"
      "var seen = [read(), read()];"
      "delete window.kept; try { read(); } catch (e) { seen.push(e instanceof ReferenceError); }"
      "window.kept = 2; seen.push(read()); write(3); seen.push(window.kept);"
      "delete window.kept; window.a = window.b = window.c = 0; window.kept = 4;"
      "write(5); seen.push(window.kept, read(), readWith({}), readWith({kept: 'own'}));"
      "status = seen.join();</script>");
  EXPECT_EQ(ScriptStatus(), "1,1,true,2,3,5,5,5,own");
}

// A script that stops its page's load runs to its end; the load stops then, and no later script of the page runs.
TEST_F(WindowTest, AScriptThatStopsItsPagesLoadFinishesFirst) {
  LoadHtml(
      "<title>t</title><script>stop(); document.title = 'stopped';</script><p>after</p>"
      "<script>document.title += ' and went on';</script>");
  EXPECT_EQ(Title(), "stopped");
}

// A document that a script made takes the place of the shown one: the frame shows its content, and the window's
// document is that object from then on. Only a document of the window's own scripts is taken.
TEST_F(WindowTest, TheWindowShowsADocumentThatItsScriptMade) {
  LoadHtml(
      "<title>t</title><p id=old>old text</p><script>"
      "var ns = 'http://www.w3.org/1999/xhtml', made = document.implementation.createDocument(ns, 'html', null);"
      "var body = made.createElementNS(ns, 'body'), p = made.createElementNS(ns, 'p');"
      "p.setAttribute('id', 'shown'); p.appendChild(made.createTextNode('new text'));"
      "body.appendChild(p); made.documentElement.appendChild(body);"
      "var removals = 0; document.addEventListener('DOMNodeRemoved', function () { ++removals; }, false);"
      "var refused = [typeof setDocument(5), typeof setDocument(document)];"
      "setDocument(made);"
      "status = refused.concat([window.document === made, made.documentElement.parentNode === made,"
      "                         made.getElementById('shown') === p, removals]).join();</script>");
  EXPECT_EQ(ScriptStatus(), "undefined,undefined,true,true,true,1");
  EXPECT_FALSE(HasElement("old"));
  EXPECT_EQ(ToUtf8(ById("shown").GetTextContent()), "new text");
}

// A for-in loop over an element or an HTML document lists the handler properties that it answers; form controls
// have the form handlers as well.
TEST_F(WindowTest, ElementsAndTheDocumentEnumerateTheirHandlerProperties) {
  LoadHtml(
      "<form><input id=field></form><script>"
      "function has(object, names) {"
      "  var seen = {}; for (var name in object) seen[name] = true;"
      "  var found = []; for (var i = 0; i < names.length; ++i) found.push(seen[names[i]] === true);"
      "  return found.join(' ');"
      "}"
      "var handlers = ['onclick', 'onmouseover', 'onchange', 'onfocus'];"
      "status = [has(document.createElement('div'), handlers), has(document.getElementById('field'), handlers),"
      "          has(document, ['onclick', 'onload'])].join('|');</script>");
  EXPECT_EQ(ScriptStatus(), "true true false true|true true true true|false true");
}

TEST_F(WindowTest, TheWindowsRelativesAreOneProxyThatScriptsCannotHide) {
  LoadHtml(
      "<iframe name=inner id=f1 src='about:blank'></iframe><iframe id=f2></iframe>"
      "<script>var top = 5; var results = [window.window === window.self, frames[0] === window[0], top === window,"
      " frames.length, length, frames['inner'] === frames[0], frames.f2 === frames[1], frames[0].parent === window,"
      " frames[0].top === window, String(window.opener), String(frameElement), window.closed, typeof frames[2]];"
      "status = results.join();</script>");
  EXPECT_EQ(ScriptStatus(), "true,true,true,2,2,true,true,true,true,null,null,false,undefined");
}

TEST_F(WindowTest, AFrameIsFoundByItsIdThoughItHasANameButAnotherFramesNameComesFirst) {
  LoadHtml(
      "<iframe name=inner id=outer src='about:blank'></iframe><iframe name=outer src='about:blank'></iframe>"
      "<iframe name=named id=shared src='about:blank'></iframe>"
      "<script>status = [frames.outer === frames[1], frames.shared === frames[2], window.shared === frames[2],"
      " frames('shared') === frames[2]].join();</script>");
  EXPECT_EQ(ScriptStatus(), "true,true,true,true");
}

// A global name that nothing else answers is the document's element of that name or id, or the collection of them
// when several carry it; what the tree holds now decides, not what it held. Controls of a form are the form's.
TEST_F(WindowTest, GlobalNamesFindTheDocumentsElementsAsTheTreeChanges) {
  LoadHtml(
      "<form name=f><input id=inside></form><div name=d></div><input name=loose><p id=later-not></p>"
      "<img name=twice><b id=twice></b><script>"
      "var log = [typeof later, typeof f, d.tagName, loose.tagName, typeof inside, typeof window['']];"
      "log.push(twice.length, twice[0].tagName, twice[1].tagName, twice === window.twice,"
      " Object.prototype.toString.call(twice));"
      "var made = document.body.appendChild(document.createElement('span')); made.id = 'later';"
      "log.push(later === made);"
      "document.body.insertBefore(document.createElement('i'), document.body.firstChild).id = 'later';"
      "log.push(later.length, later[0].tagName); made.id = 'gone'; document.body.removeChild(document.body.firstChild);"
      "log.push(typeof later, gone === made);"
      "var seen = {}; for (var name in window) seen[name] = true; log.push(seen.loose, seen.twice, seen.inside);"
      "status = log.join();</script>");
  EXPECT_EQ(ScriptStatus(),
            "undefined,object,DIV,INPUT,undefined,undefined,2,IMG,B,true,[object Object],true,2,I,undefined,true,"
            "true,true,");
}

// The document is read as a global by a shorter way than other names, which must still give way to what the
// window answers before it: a frame of that name, from the first read on.
TEST_F(WindowTest, AFrameNamedDocumentHidesTheDocumentOnEveryRead) {
  LoadHtml(
      "<iframe name=document src='about:blank'></iframe>"
      "<script>var inner = typeof frames[0].document.getElementById, reads = [];"
      "for (var i = 0; i < 3; ++i) reads.push(document === frames[0]);"
      "status = reads.join() + ',' + inner;</script>");
  EXPECT_EQ(ScriptStatus(), "true,true,true,function");
}

// A function's read of the document keeps what the window gave, which must give way to a frame that takes the name,
// whether added or renamed, and come back once no frame carries it.
TEST_F(WindowTest, TheDocumentKeptWhereAFunctionReadsItGivesWayToAFrameOfThatName) {
  LoadHtml(
      "<body><script>var doc = document, seen = [];"
      "function read() { return document; }"
      "seen.push(read() === doc, read() === doc);"
      "var frame = doc.createElement('iframe'); frame.name = 'document'; doc.body.appendChild(frame);"
      "seen.push(read() === frames[0]);"
      "doc.body.removeChild(frame); seen.push(read() === doc);"
      "var other = doc.createElement('iframe'); other.name = 'other'; doc.body.appendChild(other);"
      "seen.push(read() === doc); other.name = 'document'; seen.push(read() === frames[0]);"
      "other.name = 'again'; seen.push(read() === doc);"
      "status = seen.join();</script>");
  EXPECT_EQ(ScriptStatus(), "true,true,true,true,true,true,true");
}

TEST_F(WindowTest, TheFramesCollectionFindsTheWindowsFramesAndCanBeCalled) {
  LoadHtml(
      "<iframe name=inner src='about:blank'></iframe><iframe id=f2></iframe>"
      "<script>var results = [typeof frames, frames('inner') === frames[0], frames(1) === frames.f2,"
      " frames('0') === frames[0], frames('f2') === window[1], typeof frames('none'), typeof frames(5),"
      " frames.length === length, frames.top === top, frames.document === document, frames.name === name,"
      " String(frames)];"
      "status = results.join();</script>");
  EXPECT_EQ(ScriptStatus(), "object,true,true,true,true,undefined,undefined,true,true,true,true,[object Window]");
}

TEST_F(WindowTest, AnUnrequestedPopupWaitsForTheEmbedder) {
  TabMaker tab_maker;
  Ask();
  LoadHtml("<script>var w = window.open('about:blank', 'unasked'); status = String(w == null);</script>");
  ASSERT_EQ(questions_.asked, std::vector<std::string>{"window about:blank"});
  const size_t tabs = TabCount();
  std::exchange(questions_.new_window, nullptr)(NewWindowAnswer::Refuse);
  Run();
  EXPECT_EQ(ScriptStatus(), "true");
  EXPECT_EQ(TabCount(), tabs);

  LoadHtml("<script>var w = window.open('', 'allowed'); status = String(w == null) + w.name;</script>");
  ASSERT_TRUE(questions_.new_window);
  std::exchange(questions_.new_window, nullptr)(NewWindowAnswer::Open);
  Run();
  EXPECT_EQ(ScriptStatus(), "falseallowed");
  EXPECT_EQ(TabCount(), tabs + 1);
}

// A link that a script follows into a new window is held for the embedder only while the user has pop-ups held.
TEST_F(WindowTest, AScriptFollowingALinkIntoANewWindowObeysThePopupSetting) {
  TabMaker tab_maker;
  Ask();
  for (const bool held : {true, false}) {
    ASSERT_EQ(ScriptPrefs::Get().Write(ScriptPref::IgnoreUnrequestedPopups, held ? 1 : 0), STATUS_OK);
    questions_.asked.clear();
    const size_t tabs = TabCount();
    LoadHtml("<a id=l href='about:blank' target=fresh>new</a><script>document.getElementById('l').click()</script>");
    Run();
    EXPECT_EQ(questions_.asked, held ? std::vector<std::string>{"window about:blank"} : std::vector<std::string>{})
        << held;
    EXPECT_EQ(TabCount(), held ? tabs : tabs + 1) << held;
    questions_.new_window = nullptr;
  }
  IgnoreStatus(ScriptPrefs::Get().Write(ScriptPref::IgnoreUnrequestedPopups, 1));
}

TEST_F(WindowTest, AJavascriptAddressThatTheUserOpensInANewWindowWritesItsTextThere) {
  TabMaker tab_maker;
  LoadHtml("<title>page</title><p>the page");
  const size_t tabs = TabCount();
  const Url url = UrlApi::GetUrl(u"javascript:'<title>made</title><p>written text'");
  ASSERT_EQ(Doc().GetScripts().ExecuteJavascriptUrl(url, {.user_action = true}, nullptr, {.new_window = true}),
            STATUS_OK);
  Run();
  ASSERT_EQ(TabCount(), tabs + 1);
  EXPECT_EQ(ToUtf8(tab_maker.tabs.back()->Commander().GetTitle()), "made");
  EXPECT_EQ(Title(), "page");
  EXPECT_NE(Text().find("the page"), std::string::npos);
}

// One action of the user opens one window: an event that its handler sends on may open no second one.
TEST_F(WindowTest, OneTapOpensOneWindowThroughTheEventsItsHandlerSends) {
  TabMaker tab_maker;
  Ask();
  LoadHtml(
      "<a id=a href=# style='display: block; height: 20px' onclick=\"first = window.open('about:blank', 'one');"
      " var e = document.createEvent('Events'); e.initEvent('again', false, false); this.dispatchEvent(e);"
      " return false\">open</a><script>document.getElementById('a').addEventListener('again',"
      " function () { second = window.open('about:blank', 'two'); }, false);</script>");
  const size_t tabs = TabCount();
  Click("a");
  Run();
  EXPECT_EQ(TabCount(), tabs + 1);
  EXPECT_EQ(questions_.asked, std::vector<std::string>{"window about:blank"});
}

TEST_F(WindowTest, AWindowThatATapOpensIsHandedToTheScript) {
  TabMaker tab_maker;
  Ask();
  AddFile("chart.html", "<title>chart</title>");
  LoadHtml(
      "<a id=a href=# style='display: block; height: 20px' onclick=\"w = window.open('chart.html', 'asked',"
      " 'width=200,height=200'); status = typeof w + ' ' + (w !== null); return false\">open</a>");
  const size_t tabs = TabCount();
  Click("a");
  Run();
  EXPECT_TRUE(questions_.asked.empty());
  ASSERT_EQ(TabCount(), tabs + 1);
  EXPECT_EQ(ScriptStatus(), "object true");
  // The page that the window was still waiting for is what the handle reaches.
  ASSERT_TRUE(tab_maker.tabs.back()->WaitUntilLoaded());
  RunScript("status = w.document.title + ' ' + w.name + ' ' + (w.opener === window)");
  EXPECT_EQ(ScriptStatus(), "chart asked true");
}

// A window opened without an address shows a blank page that goes by its opener's address.
TEST_F(WindowTest, AWindowOpenedWithoutAnAddressHasItsOpenersAddress) {
  TabMaker tab_maker;
  LoadHtml(
      "<a id=a href=# style='display: block; height: 20px' onclick=\"w = window.open('', 'empty');"
      " return false\">open</a>");
  Click("a");
  Run();
  RunScript(
      "status = [w.location.href == location.href, w.document.URL == document.URL,"
      " w.document.domain == document.domain].join()");
  EXPECT_EQ(ScriptStatus(), "true,true,true");
}

// A handle to a window that has been closed answers that it is closed, and closing it again does nothing.
TEST_F(WindowTest, AClosedWindowsHandleAnswersThatItIsClosed) {
  TabMaker tab_maker;
  const size_t tabs = TabCount();
  ASSERT_NO_FATAL_FAILURE(OpenWindowW());
  RunScript("status = String(w.closed)");
  EXPECT_EQ(ScriptStatus(), "false");
  RunScript("w.close()");
  EXPECT_TRUE(RunMessagesUntil([&] { return TabCount() == tabs; }, 2000));
  RunScript("status = [w.closed, typeof w.close(), w.closed].join()");
  EXPECT_EQ(ScriptStatus(), "true,undefined,true");
}

// A script that closes another window goes on only once that window has gone.
TEST_F(WindowTest, ClosingAnotherWindowWaitsUntilItHasGone) {
  TabMaker tab_maker;
  const size_t tabs = TabCount();
  ASSERT_NO_FATAL_FAILURE(OpenWindowW());
  RunScript("(w.close(), status = String(w.closed))");
  EXPECT_TRUE(RunMessagesUntil([&] { return TabCount() == tabs; }, 2000));
  EXPECT_EQ(ScriptStatus(), "true");
}

TEST_F(WindowTest, AHeldPopupIsAStandInUntilTheUserOpensIt) {
  TabMaker tab_maker;
  Ask();
  LoadHtml(
      "<script>var w = window.open('', 'later'); w.focus(); w.moveTo(1, 2);"
      "w.document.open(); w.document.write('<p id=x>', 'kept'); w.document.writeln('</p>'); w.document.close();"
      "status = [typeof w, w.closed, w.document.title, w.document.location === w.location].join();</script>");
  ASSERT_TRUE(questions_.new_window);
  const size_t tabs = TabCount();
  std::unique_ptr<DeferredWindowOpen> held = std::exchange(questions_.new_window, nullptr)(NewWindowAnswer::Keep);
  ASSERT_TRUE(held);
  Run();
  EXPECT_EQ(ScriptStatus(), "object,false,,true");
  EXPECT_EQ(TabCount(), tabs);

  held->Perform();
  Run();
  ASSERT_EQ(TabCount(), tabs + 1);
  // The page's handle now reaches the real window, which holds what was written meanwhile.
  RunScript("status = w.document.getElementById('x').firstChild.data + '|' + w.name");
  EXPECT_EQ(ScriptStatus(), "kept|later");
  held->Perform();
  Run();
  EXPECT_EQ(TabCount(), tabs + 1);

  // A window given an address opens there; one that is dropped never opens.
  LoadHtml("<script>var w = window.open('about:blank'); w.location = 'data:text/html,<b>there</b>';</script>");
  held = std::exchange(questions_.new_window, nullptr)(NewWindowAnswer::Keep);
  ASSERT_TRUE(held);
  Run();
  RunScript("status = w.location.href");
  EXPECT_EQ(ScriptStatus(), "data:text/html,<b>there</b>");
  held->Discard();
  held->Perform();
  Run();
  EXPECT_EQ(TabCount(), tabs + 1);
}

TEST_F(WindowTest, TextWrittenIntoANewWindowWithoutAScriptIsLaidOutThere) {
  TabMaker tab_maker;
  Ask();
  LoadHtml("<script>var w = window.open('', 'written');</script>");
  ASSERT_TRUE(questions_.new_window);
  std::exchange(questions_.new_window, nullptr)(NewWindowAnswer::Open);
  Run();
  ASSERT_FALSE(tab_maker.tabs.empty());
  FramesDocument* target = tab_maker.tabs.back()->Commander().GetTab()->GetDocManager()->GetCurrentDocument();
  ASSERT_TRUE(target);
  ASSERT_EQ(target->GetScripts().WriteScriptDocument(Doc(), nullptr,
                                                     u"<style>p { color: green }</style><p id=x>text</p>", true),
            STATUS_OK);
  Run();
  RunScript("status = w.document.getElementById('x').firstChild.data");
  EXPECT_EQ(ScriptStatus(), "text");
}

TEST_F(WindowTest, TheBodysWindowHandlersAreTheWindows) {
  LoadHtml("<body onload=\"status = 'loaded ' + typeof window.onload\"><p>text</p></body>");
  Run();
  EXPECT_EQ(ScriptStatus(), "loaded function");

  LoadHtml("<body onresize='void 0'><script>status = typeof window.onresize;</script></body>");
  EXPECT_EQ(ScriptStatus(), "function");
}

// Scripts call these bare, as globals, or through the objects, and may still put their own in their place.
TEST_F(WindowTest, TheScrollingAndNavigatingMethodsAreReachable) {
  AddFile("second.html", "<title>second</title>");
  LoadHtml(
      "<body style='height: 5000px'><script>scrollTo(0, 300); var moved = [pageYOffset];"
      " window.scrollBy(0, 10); moved.push(pageYOffset, 'scroll' in window, typeof location.assign);"
      " status = moved.join();</script></body>");
  EXPECT_EQ(ScriptStatus(), "300,310,true,function");
  RunScript("window.scrollTo = function () { status = 'own' }, scrollTo(0, 0)");
  EXPECT_EQ(ScriptStatus(), "own");
  RunScript("location.replace('second.html')");
  WaitUntilLoaded();
  EXPECT_EQ(Title(), "second");
}

// Each coordinate given must be a finite number; one left out stays where it was.
TEST_F(WindowTest, AScrollMovesOnlyAlongTheCoordinatesGiven) {
  LoadHtml(
      "<body style='width: 5000px; height: 5000px'><script>scrollTo(0, 300); scrollTo(200);"
      " var r = [pageXOffset, pageYOffset]; scrollBy(); r.push(pageXOffset, pageYOffset);"
      " try { scrollBy(NaN); r.push('moved') } catch (e) { r.push('refused') }"
      " try { scrollTo(1, Infinity); r.push('moved') } catch (e) { r.push('refused') }"
      " r.push(pageXOffset, pageYOffset); status = r.join();</script></body>");
  EXPECT_EQ(ScriptStatus(), "200,300,200,300,refused,refused,200,300");
}

TEST_F(WindowTest, AFrameReferenceFollowsTheFrameToItsNextPage) {
  AddFile("second.html", "<script>var marker = 'second';</script>");
  LoadHtml("<iframe src='about:blank'></iframe><script>var held = frames[0];</script>");
  RunScript("held.location = 'second.html'");
  WaitUntilLoaded();
  RunScript("status = held.marker + ',' + /second/.test(held.location.href)");
  EXPECT_EQ(ScriptStatus(), "second,true");
}

// A held location reads the frame's next page even when nothing else has touched that page's window yet.
TEST_F(WindowTest, AHeldLocationFollowsTheFrameToItsNextPage) {
  AddFile("second.html", "<title>second</title>");
  LoadHtml(
      "<iframe src='about:blank'></iframe><script>var w = frames[0], d = w.document, l = w.location;"
      "var before = typeof l.href;</script>");
  RunScript("w.location = 'second.html'");
  WaitUntilLoaded();
  RunScript("status = [before, d.title, /second/.test(l.href), l.pathname.slice(-11)].join()");
  EXPECT_EQ(ScriptStatus(), "string,second,true,second.html");
}

// A frame's window and document, once read, are those the frame shows after it moves on to another page, reloads
// its page or has its document written anew.
TEST_F(WindowTest, AHeldDocumentFollowsTheFrameThroughItsChanges) {
  AddFile("second.html", "<title>second</title><p id=mark>two</p>");
  LoadHtml(
      "<iframe src='about:blank'></iframe><script>var w = frames[0], d = w.document, old;"
      "var log = [String(d.getElementById('mark'))];</script>");
  RunScript("w.location = 'second.html'");
  WaitUntilLoaded();
  RunScript(
      "log.push(d.getElementById('mark').firstChild.data, d.title, w.document === d),"
      " w.marker = 1, old = d.getElementById('mark'), w.location.reload()");
  WaitUntilLoaded();
  RunScript(
      "log.push(typeof w.marker, d.getElementById('mark') === old, d.getElementById('mark').firstChild.data),"
      " d.open(), d.write('<p id=fresh>new</p>'), d.close()");
  RunScript("log.push(d.getElementById('fresh').firstChild.data, String(d.getElementById('mark')))");
  RunScript("w.location = 'about:blank'");
  WaitUntilLoaded();
  RunScript("log.push(String(d.getElementById('fresh')), d.title), status = log.join()");
  EXPECT_EQ(ScriptStatus(), "null,two,second,true,undefined,false,two,new,null,null,");
}

// A page that opens a frame's document for writing waits until the frame has run the scripts it had queued: they
// still see the frame's old page, and the writer's next line the new one.
TEST_F(WindowTest, AWriterOfAFrameWaitsForTheFramesQueuedScripts) {
  AddFile("inner.html",
          "<script>var where = 'inner';"
          "document.addEventListener('message', function () { parent.log.push(where); }, false);</script>");
  LoadHtml("<iframe name=f src=inner.html></iframe><script>var log = [], d;</script>");
  RunScript(
      "d = frames.f.document, d.postMessage('x'), d.open(), log.push('opened', typeof frames.f.where),"
      " d.write('<p>new'), d.close(), status = log.join()");
  EXPECT_TRUE(RunMessagesUntil([&] { return ScriptStatus().find("opened") != std::string::npos; }, 2000));
  EXPECT_EQ(ScriptStatus(), "inner,opened,undefined");
}

TEST_F(WindowTest, AJavascriptAddressRunsInTheFrameThatItIsSentTo) {
  AddFile("inner.html", "<script>var where = 'inner';</script>");
  LoadHtml(
      "<iframe name=f src=inner.html></iframe><a id=link target=f href=\"javascript:void(parent.status = 'link ' + "
      "where)\">go</a><script>var where = 'outer';</script>");
  RunScript("frames.f.location = 'javascript:void(parent.status = where)'");
  EXPECT_EQ(ScriptStatus(), "inner");
  Click("link");
  Run();
  EXPECT_EQ(ScriptStatus(), "link inner");
}

// A frame whose address is a script shows the text that the script gives, even before the page has run a script.
TEST_F(WindowTest, AFrameWithAJavascriptAddressShowsItsResult) {
  LoadHtml("<iframe src=\"javascript:'<p id=made>from the address</p>'\"></iframe><script>var later;</script>");
  EXPECT_TRUE(RunMessagesUntil([&] { return HasElement("made"); }, 1000));
  EXPECT_EQ(ToUtf8(ById("made").GetTextContent()), "from the address");
}

/// Two pages on two loopback ports: the same host, two origins.
class CrossOriginTest : public WindowTest {
 protected:
  static void Answer(const LoopbackServer::Exchange& exchange, const std::string& page) {
    exchange.Respond(page, "Content-Type: text/html\r\n");
  }

  std::string own_page_;
  LoopbackServer other_{
      [](const LoopbackServer::Exchange& exchange) { Answer(exchange, "<script>var secret = 'kept';</script>"); }};
  LoopbackServer own_{[this](const LoopbackServer::Exchange& exchange) {
    Answer(exchange, exchange.Path() == "/" ? own_page_ : "<script>var secret = 'own';</script>");
  }};
};

TEST_F(CrossOriginTest, AForeignFrameIsReachableButNotReadable) {
  own_page_ = "<iframe src='" + other_.Address() +
              "'></iframe><iframe src=inner></iframe><script>"
              "function attempt(f) { try { return String(f()); } catch (e) { return 'refused'; } }"
              "function probe(w) { return [attempt(function () { return w.secret; }),"
              " attempt(function () { return w.document.nodeType; }),"
              " attempt(function () { w.__defineGetter__('planted', function () { return 1; }); return w.planted; }),"
              " attempt(function () { return w.location.href.length > 0; }),"
              " attempt(function () { return w.closed; }),"
              " attempt(function () { return w.parent === window; })].join(); }</script>";
  LoadUrl(own_.Address());
  RunScript("status = probe(frames[0]) + '|' + probe(frames[1])");
  EXPECT_EQ(ScriptStatus(), "refused,refused,refused,refused,false,true|own,9,1,true,false,true");

  RunScript("frames[0].location = 'javascript:void(parent.status = \\'taken\\')'");
  EXPECT_NE(ScriptStatus(), "taken");
}

TEST_F(WindowTest, HandlerPropertiesOfTheWindowAndOfItsDocument) {
  LoadHtml(
      "<script>var before = String(window.onload);"
      "window.onclick = function () { status = 'clicked'; };"
      "window.onload = 5; var cleared = String(window.onload);"
      "status = [before, document.onclick === window.onclick, cleared].join();</script><p id=p>text</p>");
  EXPECT_EQ(ScriptStatus(), "null,true,null");
  Click("p");
  Run();
  EXPECT_EQ(ScriptStatus(), "clicked");
}

TEST_F(WindowTest, ComputedStyleFollowsTheElementAndRefusesOthers) {
  LoadHtml(
      "<div id=d style='font-size: 20px'>text</div><script>var d = document.getElementById('d');"
      "var c = getComputedStyle(d, null), fresh = c !== getComputedStyle(d, null);"
      "var before = c.getPropertyValue('font-size'); d.style.fontSize = '2em';"
      "var errors = [];"
      "try { getComputedStyle({}, null); } catch (e) { errors.push('object'); }"
      "try { c.color = 'red'; } catch (e) { errors.push(e.code); }"
      "var foreign = typeof getComputedStyle(document.implementation.createHTMLDocument('').createElement('p'), null);"
      "status = [before, c.fontSize, fresh, errors, foreign].join();</script>");
  EXPECT_EQ(ScriptStatus(), "20px,32px,true,object,7,undefined");
}

}  // namespace
}  // namespace torvi
