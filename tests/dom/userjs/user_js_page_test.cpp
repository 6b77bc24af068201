/*
 * Loads pages while a folder of user script files is named in the preferences, and checks when
 * those scripts run and what they may do that a page may not. A test writes its scripts first,
 * then loads a page, runs the pending messages and reads the status text that page or user script
 * has set. The scripts share the page's globals, so both sides can record into the same arrays.
 * The preferences outlive a test, so the ones changed have to be put back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "prefs/collections/script_prefs.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

/// Pages with the user's script files of a folder of their own.
class UserJsPageTest : public PageTest {
 protected:
  // The whole folder is handed to the engine, so a file left from an earlier run would run as a
  // further script; the folder is emptied before use.
  UserJsPageTest() {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  // Only these two preferences are put back here. A test that writes another one has to restore it
  // itself, as those with AlwaysLoadUserJavaScript and DelayedScriptExecution do.
  ~UserJsPageTest() override {
    IgnoreStatus(ScriptPrefs::Get().Write(ScriptPref::UserJavaScript, 0));
    IgnoreStatus(ScriptPrefs::Get().Write(ScriptStringPref::UserJavaScriptFile, u""));
    std::filesystem::remove_all(folder_);
  }

  /// Writes the user's script files and names their folder in the preferences.
  void UseScripts(std::initializer_list<std::pair<const char*, const char*>> files) {
    // Each stream is a temporary that closes at the end of its statement, so the texts are written
    // out before the preferences point at the folder. Call this before loading the page that
    // should see the scripts.
    for (const auto& [name, text] : files) std::ofstream(folder_ / name) << text;
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(ScriptPrefs::Get().Write(ScriptPref::UserJavaScript, 1), STATUS_OK);
    ASSERT_EQ(ScriptPrefs::Get().Write(ScriptStringPref::UserJavaScriptFile, FromUtf8(folder_.string() + "/")),
              STATUS_OK);
  }
  void Run() {
    // A single round may not be enough, since handling one message can queue another; twenty
    // rounds give such follow-up work its turn before the page settles.
    for (int step = 0; step < 20; ++step) RunDueMessages();
    Settle();
  }
  // A javascript: address acts on the page that is loaded at that moment, so a page has to be
  // there first.
  void RunAddress(const std::string& address) {
    EXPECT_TRUE(Commander().OpenURL(FromUtf8(address)));
    Run();
  }

  /// One for each test, as the tests may run at once.
  std::filesystem::path folder_ =
      std::filesystem::path(testing::TempDir()) /
      ("user-js-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
};

// The page's inline script already finds fromUser and an order of just "user". The Greasemonkey
// file adds "gm" after that but before onload, which therefore reads "user,gm". The third file
// includes another host only, so x stays undefined.
TEST_F(UserJsPageTest, OrdinaryScriptsRunFirstAndGreasemonkeyOnesBeforeTheLoadHandlers) {
  UseScripts({{"first.js", "var fromUser = 1; var order = ['user'];"},
              {"late.user.js", "// ==UserScript==\n// @include *\n// ==/UserScript==\norder.push('gm');"},
              {"elsewhere.js", "// ==UserScript==\n// @include http://other.test/*\n// ==/UserScript==\nvar x = 1;"}});
  LoadHtml(
      "<script>var seen = [typeof fromUser, typeof x, order.join()];</script>"
      "<body onload=\"status = seen.concat(order.join()).join('|')\">");
  Run();
  EXPECT_EQ(ScriptStatus(), "number|undefined|user|user,gm");
}

// The browser's own pages, the configuration page among them, run no script of the user's, however widely it applies.
TEST_F(UserJsPageTest, TheBrowsersOwnPagesRunNoUserScript) {
  UseScripts({{"everywhere.js",
               "window.addEventListener('load', function () { status = 'user ' + location.protocol }, false);"}});
  // With this preference on, the script would apply as widely as it can, so a "-" on the
  // configuration page shows that the page itself is exempt. The ordinary page afterwards shows
  // that the same script does work.
  ASSERT_EQ(ScriptPrefs::Get().Write(ScriptPref::AlwaysLoadUserJavaScript, 1), STATUS_OK);
  RunAddress("torvi:config");
  EXPECT_EQ(ScriptStatus(), "-");
  LoadHtml("<p>page");
  Run();
  EXPECT_EQ(ScriptStatus(), "user file:");
  // The destructor does not reset this preference.
  IgnoreStatus(ScriptPrefs::Get().Write(ScriptPref::AlwaysLoadUserJavaScript, 0));
}

// The page's own listener on the browser object hears nothing.
TEST_F(UserJsPageTest, TheScriptHooksHoldBackAndReportThePagesScripts) {
  UseScripts({{"hooks.js",
               "var after = [];"
               "torvi.addEventListener('BeforeScript', function (e) {"
               "  if (e.element.text.indexOf('blocked') >= 0) e.preventDefault(); }, false);"
               "torvi.addEventListener('AfterScript', function (e) { after.push(e.element.id); }, false);"}});
  // Script a registers a page listener that would cancel every later script if it were heard, yet
  // c and d still run. Only b is held back, because its text contains "blocked", and it gets no
  // AfterScript either. Script d reads the list while it is running, before its own AfterScript,
  // so the list ends at c.
  LoadHtml(
      "<script id=a>var ran = ['a'];"
      "torvi.addEventListener('BeforeScript', function (e) { e.preventDefault(); }, false);</script><script id=b>/* "
      "blocked */ ran.push('b');</script>"
      "<script id=c>ran.push('c');</script><p>text<script id=d>status = ran.join() + '|' + after.join();</script>");
  Run();
  EXPECT_EQ(ScriptStatus(), "a,c|a,c");
  EXPECT_EQ(Text(), "text");
}

// A held-back external script is not loaded, and the page goes on past it, whether or not its scripts are delayed.
TEST_F(UserJsPageTest, AnExternalScriptHeldBackIsNotLoadedAndThePageGoesOn) {
  AddFile("kept.js", "ran.push('kept');");
  AddFile("held.js", "ran.push('held');");
  UseScripts({{"external.js",
               "var seen = [];"
               "torvi.addEventListener('BeforeExternalScript', function (e) {"
               "  seen.push(e.element.src.substring(e.element.src.lastIndexOf('/') + 1));"
               "  if (e.element.src.indexOf('held') >= 0) e.preventDefault(); }, false);"}});
  // The hook is asked about both files, in page order, and seen records each before the decision;
  // ran shows that only kept.js was executed. Both modes must give the same result.
  for (const bool delayed : {true, false}) {
    SCOPED_TRACE(delayed ? "delayed" : "in turn");
    ASSERT_EQ(ScriptPrefs::Get().Write(ScriptPref::DelayedScriptExecution, delayed), STATUS_OK);
    LoadHtml(
        "<script>var ran = [];</script><script src='held.js'></script><script src='kept.js'></script>"
        "<p>after<script>status = ran.join() + '|' + seen.join();</script>");
    Run();
    EXPECT_EQ(ScriptStatus(), "kept|held.js,kept.js");
    EXPECT_EQ(Text(), "after");
  }
  // Put back by hand, for the tests that follow in the same process.
  IgnoreStatus(ScriptPrefs::Get().Write(ScriptPref::DelayedScriptExecution, 1));
}

TEST_F(UserJsPageTest, TheAddressHooksChangeWhatAJavascriptAddressRunsAndProduces) {
  // The first hook can swap the source before it runs or cancel it. The address with "stop" never
  // executes, so the status keeps "swapped" from the address before. The second hook replaces the
  // value 'old', and the page is then made from the new text, which is why the test waits for a
  // load.
  UseScripts({{"urls.js",
               "torvi.addEventListener('BeforeJavascriptURL', function (e) {"
               "  if (e.source.indexOf('swap') >= 0) e.source = \"status = 'swapped'\";"
               "  if (e.source.indexOf('stop') >= 0) e.preventDefault(); }, false);"
               "torvi.addEventListener('AfterJavascriptURL', function (e) {"
               "  if (e.returnValue == 'old') e.returnValue = 'new text'; }, false);"}});
  LoadHtml("<body onload=\"status = 'user ' + protocol\">");
  RunAddress("javascript:void(status = 'swap')");
  EXPECT_EQ(ScriptStatus(), "swapped");
  RunAddress("javascript:void(status = 'stop')");
  EXPECT_EQ(ScriptStatus(), "swapped");
  RunAddress("javascript:'old'");
  WaitUntilLoaded();
  EXPECT_EQ(Text(), "new text");
}

// After the address has run, its hook still reads the text that ran, and may keep the page from being replaced.
TEST_F(UserJsPageTest, TheAfterAddressHookSeesTheTextThatRanAndMayKeepThePage) {
  UseScripts(
      {{"after.js",
        "var ran = [];"
        "torvi.addEventListener('AfterJavascriptURL', function (e) {"
        "  ran.push(e.source + '=' + e.returnValue); if (e.returnValue == 'gone') e.preventDefault(); }, false);"}});
  LoadHtml("<p>original<script>var kept;</script>");
  // Without the cancelled hook the string value would replace the page, and with it the text
  // "original".
  RunAddress("javascript:'gone'");
  WaitUntilLoaded();
  EXPECT_EQ(Text(), "original");
  // The list is read while this address runs, before its own After hook adds an entry, so it holds
  // just the first address: source 'gone' with its quotes, then the value without them.
  RunAddress("javascript:void(status = ran.join('|'))");
  EXPECT_EQ(ScriptStatus(), "'gone'=gone");
}

// Only a user script may set the history mode that wins over the page's; a word in capitals is the same word.
TEST_F(UserJsPageTest, OnlyUserScriptsOverrideTheHistoryNavigationMode) {
  // Setting FAST answers true; setting fast right after answers false, and the mode reads back in
  // small letters. An unknown word throws code 6. The page's call gives undefined instead of a
  // boolean, and its read of the mode adds only an empty last field, hence the closing bar.
  UseScripts({{"mode.js",
               "var modes = [torvi.getOverrideHistoryNavigationMode(), torvi.setOverrideHistoryNavigationMode('FAST'),"
               "  torvi.setOverrideHistoryNavigationMode('fast'), torvi.getOverrideHistoryNavigationMode()];"
               "try { torvi.setOverrideHistoryNavigationMode('slow'); } catch (e) { modes.push(e.code); }"}});
  LoadHtml(
      "<script>modes.push(typeof torvi.setOverrideHistoryNavigationMode('compatible'),"
      " torvi.getOverrideHistoryNavigationMode()); status = modes.join('|');</script>");
  Run();
  EXPECT_EQ(ScriptStatus(), "automatic|true|false|fast|6|undefined|");
}

// The page's own listener, run by an event that a user script caused, is still the page's script.
TEST_F(UserJsPageTest, APageListenerThatAUserScriptSetsOffIsNoUserScript) {
  // The page's onclick runs inside the user script's click() call and still gets undefined. Once
  // it has returned, the user script's own call gives a boolean again, so the rights follow the
  // code that is running and not the one that started it.
  UseScripts({{"click.user.js",
               "var b = document.getElementById('b'); b.click();"
               "status += '|' + typeof torvi.setOverrideHistoryNavigationMode('fast');"}});
  LoadHtml(
      "<button id=b onclick=\"status = typeof torvi.setOverrideHistoryNavigationMode('compatible')\">b</button>"
      "<script>var page;</script>");
  Run();
  EXPECT_EQ(ScriptStatus(), "undefined|boolean");
}

// The page calls and reads what a user script defined as if they were its own globals, and waits for their code.
TEST_F(UserJsPageTest, MagicFunctionsAndVariablesRunTheUserScriptsCode) {
  // The first argument joins as an empty field, so sum(2, 3) gives ",true,5,1". The object behind
  // this is kept between calls, and the second call counts 2. Writing level runs the setter, so
  // the next read gives "got high". The getter of again reads itself, which throws and is caught
  // as "busy".
  UseScripts({{"magic.js",
               "torvi.defineMagicFunction('sum', function (nothing, caller, a, b) {"
               "  this.calls = (this.calls || 0) + 1;"
               "  return [nothing, caller === window, a + b, this.calls].join(',');"
               "});"
               "var stored = 'start';"
               "torvi.defineMagicVariable('level', function (cached) { return 'got ' + stored; },"
               "  function (value) { stored = value; });"
               "torvi.defineMagicVariable('again', function () { return again; }, null);"
               "torvi.defineMagicVariable('onresize', function () { return 'magic'; }, null);"}});
  LoadHtml(
      "<script>var seen = [sum(2, 3), sum(1, 1), level + ' ' + window.onresize]; level = 'high'; seen.push(level);"
      "try { seen.push(again); } catch (e) { seen.push('busy'); }"
      "seen.push(typeof torvi.defineMagicFunction('x', function () {})); status = seen.join('|');</script>");
  Run();
  EXPECT_EQ(ScriptStatus(), ",true,5,1|,true,2,2|got start magic|got high|busy|undefined");
}

// The typed hook runs before the general one, and both before the page's handler. For the button
// stop the event is cancelled, so its onclick never overwrites the status. The link's handler
// returns false, but cancelling AfterEvent undoes that, and the link is followed.
TEST_F(UserJsPageTest, TheEventHooksStopAnEventOrUndoItsPrevention) {
  UseScripts({{"events.js",
               "var order = [];"
               "torvi.addEventListener('BeforeEvent.click', function (e) {"
               "  order.push('typed'); if (e.event.target.id == 'stop') e.preventDefault(); }, false);"
               "torvi.addEventListener('BeforeEvent', function (e) {"
               "  if (e.event.type == 'click') order.push('general'); }, false);"
               "torvi.addEventListener('AfterEvent.click', function (e) {"
               "  if (e.event.target.id == 'link' && e.eventCancelled) e.preventDefault(); }, false);"}});
  LoadHtml(
      "<script>var loaded = true;</script><button id=go onclick=\"status = order.join() + ',page'\">go</button>"
      "<button id=stop onclick=\"status = 'reached'\">stop</button>"
      "<a id=link href='#moved' onclick='return false'>link</a>");
  Click("go");
  Run();
  EXPECT_EQ(ScriptStatus(), "typed,general,page");
  Click("stop");
  Run();
  EXPECT_EQ(ScriptStatus(), "typed,general,page");
  Click("link");
  Run();
  // No handler reports the new hash, so an address is run just to copy it into the status.
  RunAddress("javascript:void(status = location.hash)");
  EXPECT_EQ(ScriptStatus(), "#moved");
}

// The hook compares with window.skipped, which exists by the time of the click because the page
// declares that function globally. The second listener stops propagation; cancelling
// AfterEventListener lifts the stop, so the click still bubbles to outer, which writes the log
// last.
TEST_F(UserJsPageTest, TheListenerHooksSkipAListenerOrUndoItsStop) {
  UseScripts({{"listeners.js",
               "torvi.addEventListener('BeforeEventListener.click', function (e) {"
               "  if (e.listener == window.skipped) e.preventDefault(); }, false);"
               "torvi.addEventListener('AfterEventListener', function (e) {"
               "  if (e.propagationStopped) e.preventDefault(); }, false);"}});
  LoadHtml(
      "<div id=outer><button id=b>b</button></div><script>var log = [];"
      "function skipped() { log.push('skipped'); }"
      "var b = document.getElementById('b'); b.addEventListener('click', skipped, false);"
      "b.addEventListener('click', function (e) { log.push('stopper'); e.stopPropagation(); }, false);"
      "document.getElementById('outer').addEventListener('click', function () {"
      "  log.push('outer'); status = log.join(); }, false);</script>");
  Click("b");
  Run();
  EXPECT_EQ(ScriptStatus(), "stopper,outer");
}

}  // namespace
}  // namespace torvi
