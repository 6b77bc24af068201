/*
 * Checks libraries that give pages a script global of their own, in two layers. The rule tests
 * feed text straight to ReadRules and pass the result to JsPluginRulesAllow, with neither engine
 * nor server. The page tests call Install first, which writes the library and its rules while the
 * engine restarts, then load a page from the loopback server. Such a page reports through its
 * title, and later steps run more script in the same page, so they build on the variables and tree
 * that earlier steps left.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "foundation/core/status_condition.h"
#include "page_script.h"
#include "plugins/jsplugins/js_plugin_manager.h"
#include "prefs/collections/display_prefs.h"
#include "script/es_context.h"
#include "support/allocation_failure.h"
#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

// The rules file.

struct RuleCase {
  const char* line;
  const char* library;
  SchemeType scheme;
  const char* host;  ///< Null for a rule without a host.
  // Kept as read, even out of range: 70000 stays 70000, and the rule loses its host instead.
  int port;
  // True for a CALLBACK line, whose other fields then stay Unknown, without a host, and 0.
  bool ask_library;
};

TEST(JsPluginRulesTest, ReadsStaticAndCallbackRulesAndSkipsTheRest) {
  // Blanks around fields are dropped and the scheme is read in either letter case. A scheme that
  // is not known, such as gopherish, still yields a rule with its host and port, but with Unknown
  // as the scheme.
  const RuleCase cases[] = {
      {" a.so : http , www.example.com , 80 ", "a.so", SchemeType::Http, "www.example.com", 80, false},
      {"b.so:HTTPS,[ALL].example.com,443", "b.so", SchemeType::Https, "[ALL].example.com", 443, false},
      {"c.so: CALLBACK", "c.so", SchemeType::Unknown, nullptr, 0, true},
      {"d.so: gopherish, example.com, 1", "d.so", SchemeType::Unknown, "example.com", 1, false},
      {"e.so: http, example.com, 70000", "e.so", SchemeType::Http, nullptr, 70000, false},
  };
  for (const RuleCase& test : cases) {
    SCOPED_TRACE(test.line);
    const std::vector<JsPluginAccessRule> rules = JsPluginManager::ReadRules(test.line);
    // Must stop the test on failure, as the lines below index the first rule.
    ASSERT_EQ(rules.size(), 1u);
    EXPECT_EQ(rules[0].library, test.library);
    EXPECT_EQ(rules[0].scheme, test.scheme);
    EXPECT_EQ(rules[0].host.has_value(), test.host != nullptr);
    // Presence was compared just above; this guard keeps a null expected host out of the string
    // comparison.
    if (test.host) {
      EXPECT_EQ(*rules[0].host, test.host);
    }
    EXPECT_EQ(rules[0].port, test.port);
    EXPECT_EQ(rules[0].ask_library, test.ask_library);
  }
  // None of these gives a rule: a # as the first character after blanks makes a comment, and the
  // others lack the port, the library name, the colon or everything.
  for (const char* ignored : {"# a.so: http, example.com, 80", "   #a.so: CALLBACK", "a.so: http, example.com",
                              ": http, example.com, 80", "a.so http example.com 80", ""}) {
    EXPECT_TRUE(JsPluginManager::ReadRules(ignored).empty()) << ignored;
  }
  // Three lines give two rules: the carriage return does not spoil CALLBACK, and the comment
  // between them counts for nothing.
  EXPECT_EQ(JsPluginManager::ReadRules("a.so: CALLBACK\r\n#x\nb.so: http, h, 80\n").size(), 2u);
}

// Lives outside the test because the callback is a plain function whose parameters offer no way
// back to the test's locals.
int asked = 0;
int AskHostBeginningWithAsk(const char*, const char* host, int, const JspCapabilities*) {
  ++asked;
  return std::string_view(host).starts_with("ask.");
}

TEST(JsPluginRulesTest, AllowsByScheme_PortAndHostPatternOrByTheLibrarysOwnAnswer) {
  // The second line names the first library in capitals, so a.so has two rules here.
  const std::vector<JsPluginAccessRule> rules = JsPluginManager::ReadRules(
      "a.so: http, www.example.com, 80\n"
      "A.SO: https, [ALL].example.org, 443\n"
      "b.so: CALLBACK\n"
      "c.so: http, example.com, 99999\n");
  JspCapabilities capabilities{};
  capabilities.allow_access = AskHostBeginningWithAsk;
  const auto allows = [&](std::string_view library, SchemeType scheme, WideView host, int port) {
    return JsPluginRulesAllow(rules, library, capabilities, {"x", scheme, WideString(host), port});
  };
  EXPECT_TRUE(allows("a.so", SchemeType::Http, u"www.example.com", 80));
  EXPECT_TRUE(allows("a.so", SchemeType::Http, u"WWW.Example.COM", 80));
  // The next three each change one part of the matching query: the port, the scheme, then the
  // host.
  EXPECT_FALSE(allows("a.so", SchemeType::Http, u"www.example.com", 8080));
  EXPECT_FALSE(allows("a.so", SchemeType::Https, u"www.example.com", 80));
  EXPECT_FALSE(allows("a.so", SchemeType::Http, u"example.com", 80));
  // Every subdomain, but not the domain itself; a rule of the same library in other case counts.
  EXPECT_TRUE(allows("a.so", SchemeType::Https, u"a.b.example.org", 443));
  EXPECT_FALSE(allows("a.so", SchemeType::Https, u"example.org", 443));
  // As bare text this ends in example.org too, but the dot after [ALL] has to match as well.
  EXPECT_FALSE(allows("a.so", SchemeType::Https, u"badexample.org", 443));
  // A host that only narrowing to 8 bits would turn into the listed one.
  EXPECT_FALSE(allows("a.so", SchemeType::Http, u"www.example.\u0163om", 80));
  EXPECT_FALSE(allows("z.so", SchemeType::Http, u"www.example.com", 80));
  // A port outside the range leaves a rule that matches nothing.
  EXPECT_FALSE(allows("c.so", SchemeType::Http, u"example.com", 99999));

  // Reset here so that the count covers just the two b.so queries.
  asked = 0;
  EXPECT_TRUE(allows("b.so", SchemeType::Http, u"ask.example.com", 80));
  // Ftp and port 21 stand in no rule, yet the library is still asked; its answer of 0 refuses.
  EXPECT_FALSE(allows("b.so", SchemeType::Ftp, u"other.example.com", 21));
  EXPECT_EQ(asked, 2);
}

// The test library in pages.

std::string ReadHostFile(const std::string& path) {
  // Binary mode keeps the library's bytes unchanged. A file that cannot be opened gives an empty
  // string, with no error raised here.
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

class JsPluginPageTest : public PageTest {
 protected:
  /// Installs the test library under `library_name` with these rules, and starts the engine again to load it.
  void Install(const std::string& rules, const char* library_name = "test_jsplugin.so") {
    CloseTab();
    RestartEngine([&] {
      // The stored file name is what a rule has to name: the same library saved as other_name.so
      // is not covered by a rule for test_jsplugin.so.
      device_.WriteFile(FromUtf8(library_name), ReadHostFile(TEST_JSPLUGIN_PATH), Folder::JsPlugins);
      device_.WriteFile(u"jsplugins.ini", rules, Folder::JsPlugins);
    });
    OpenNewTab();
  }
  // Built at run time because the rule must carry the port that the loopback server listens on.
  std::string Rule(const std::string& host) const {
    return "test_jsplugin.so: http, " + host + ", " + std::to_string(server_.Port()) + "\n";
  }
  /// Runs a script in the shown page to its end; its completion value as text.
  std::string run(std::string_view script) { return RunPageScript(Doc(), script); }
  std::string Show(const std::string& path = "/") {
    LoadUrl(server_.Address(path));
    return Title();
  }

  LoopbackServer server_{[](const LoopbackServer::Exchange& exchange) {
    const std::string path = exchange.Path();
    if (path == "/shadowed")
      return exchange.Respond(
          "<title></title><div id=testplugin></div><script>"
          "document.title = testplugin === document.getElementById('testplugin') ? 'element' : 'library';</script>",
          "Content-Type: text/html\r\n");
    // The title joins five answers. The first two are read before mood is set; attributeCount is 4
    // for o, from id, type, greeting and Mood. The last comes from the OBJECT marked refuse.
    if (path == "/object")
      return exchange.Respond(
          "<title></title><object id=o type='application/x-torvi-test' greeting=hi Mood=calm></object>"
          "<object id=r type='application/x-torvi-test' refuse></object>"
          "<script>var o = document.getElementById('o'), seen = [o.greeting, o.attributeCount];"
          "o.mood = 'glad';"
          "document.title = seen.concat([o.mood, testplugin.describe(o),"
          " String(document.getElementById('r').attributeCount)]).join('|');</script>",
          "Content-Type: text/html\r\n");
    // Any other path gets this page. Its typeof test lets the script report a missing global as
    // 'absent', where a plain read would throw.
    exchange.Respond(
        "<title></title><script>document.title = typeof testplugin == 'undefined' ? 'absent' :"
        " [testplugin.version, testplugin.greet('you'), testplugin.add(2, 3), testplugin.globals].join('|');"
        "</script>",
        "Content-Type: text/html\r\n");
  }};
};

TEST_F(JsPluginPageTest, AListedLibraryServesPagesOfItsHostOnly) {
  Install(Rule("127.0.0.1"));
  EXPECT_EQ(Show(), "1.0|hello you|5|1");
  // The same server under another name is another host.
  LoadUrl("http://localhost:" + std::to_string(server_.Port()) + "/");
  EXPECT_EQ(Title(), "absent");
}

TEST_F(JsPluginPageTest, MemoryRunningOutWhileTheLibrariesLoadIsNotedAndStopsNothing) {
  Install(Rule("127.0.0.1"));
  size_t noted = 0;
  // The engine's own manager is stopped meanwhile: there is one at a time.
  CloseTab();
  RestartEngine([&] {
    // Each round makes a later allocation fail, starting with the first, until a round passes in
    // which none failed.
    for (size_t nth = 1;; ++nth) {
      // Drops conditions left from before, so that an OutOfMemory found below belongs to this
      // round.
      IgnoreStatus(TrapFrame::Run([] { TakeConditions(); }));
      bool failed = false;
      const Status status = TrapFrame::Run([&] {
        // Declared before the manager, so it is destroyed after it and also spans the manager's
        // destruction.
        const AllocationFailure failure(nth);
        const JsPluginManager manager;
        failed = failure.HasFailed();
      });
      // Within a lambda a failed assertion leaves the lambda alone; the test goes on after
      // RestartEngine.
      ASSERT_EQ(status, STATUS_OK) << nth;
      if (!failed) break;
      if (TakeConditions().Has(Condition::OutOfMemory)) ++noted;
    }
  });
  OpenNewTab();
  // Not every failed allocation has to be noted, but at least one must be, or the loop would have
  // proved nothing about the report.
  EXPECT_GT(noted, 0u);
}

TEST_F(JsPluginPageTest, NoPageSeesALibraryThatIsNotListedOrWhilePluginsAreOff) {
  Install(Rule("127.0.0.1"), "other_name.so");
  EXPECT_EQ(Show(), "absent");

  Install(Rule("127.0.0.1"));
  // The preference takes effect at the next page load, without another engine restart.
  ASSERT_EQ(DisplayPrefs::Get().Write(DisplayPref::Plugins, 0), STATUS_OK);
  EXPECT_EQ(Show(), "absent");
  ASSERT_EQ(DisplayPrefs::Get().Write(DisplayPref::Plugins, 1), STATUS_OK);
  EXPECT_EQ(Show(), "1.0|hello you|5|1");
}

TEST_F(JsPluginPageTest, ScriptsReadWriteCallAndConstructThroughTheLibrary) {
  Install(Rule("127.0.0.1"));
  ASSERT_EQ(Show(), "1.0|hello you|5|1");
  EXPECT_EQ(run("(testplugin.stored = 7, testplugin.stored)"), "7");
  EXPECT_EQ(run("new testplugin.Thing(4).value"), "4");
  // A function with only a construct hook runs it when called.
  EXPECT_EQ(run("testplugin.Thing(6).value"), "6");
  // The script catches the exception itself, so a refusal comes back as ordinary text.
  EXPECT_EQ(
      run("(function () { try { new testplugin.greet('x'); return 'made'; } catch (e) { return 'refused'; } })()"),
      "refused");
  // The library's own objects come back to it as themselves, any other object as a null record.
  EXPECT_EQ(run("testplugin.describe(testplugin) + ',' + testplugin.describe(document) + ',' + testplugin.describe(1)"),
            "object,foreign,1");
  EXPECT_EQ(run("(function () { try { return testplugin.secret; } catch (e) { return 'denied'; } })()"), "denied");
  // Repeated reads must give the same function object, not a fresh wrapper each time.
  EXPECT_EQ(run("testplugin.greet === testplugin.greet"), "true");
}

TEST_F(JsPluginPageTest, AnElementOfThePageThatCarriesTheNameComesBeforeTheLibrarysGlobal) {
  Install(Rule("127.0.0.1"));
  EXPECT_EQ(Show("/shadowed"), "element");
}

TEST_F(JsPluginPageTest, OBJECTElementsOfTheLibrarysTypeGetItsObjectWithTheirAttributes) {
  Install(Rule("127.0.0.1"));
  // The library answers what the element does not; a library that declines leaves the element as it is.
  EXPECT_EQ(Show("/object"), "plugin saw hi|4|plugin saw glad|object|undefined");
}

TEST_F(JsPluginPageTest, TheLibraryHearsOfEachInsertionAndRemovalOnce) {
  Install(Rule("127.0.0.1"));
  ASSERT_EQ(Show("/object"), "plugin saw hi|4|plugin saw glad|object|undefined");
  EXPECT_EQ(run("var o = document.getElementById('o'), p = o.parentNode; o.insertions"), "+");
  // The variables o and p come from the script run before and stay in use to the end of the test.
  EXPECT_EQ(run("p.removeChild(o); o.insertions"), "+-");
  // Out of the document, it cannot leave again.
  EXPECT_EQ(run("var d = document.createElement('div'); d.appendChild(o); d.removeChild(o); o.insertions"), "+-");
  EXPECT_EQ(run("p.appendChild(o); o.insertions"), "+-+");
  // An OBJECT deeper in a subtree that enters or leaves the document hears of it too.
  EXPECT_EQ(run("var w = document.createElement('div'); w.appendChild(o); o.insertions"), "+-+-");
  EXPECT_EQ(run("p.appendChild(w); o.insertions"), "+-+-+");
  // Wrapping it where it stands keeps it in the document all along.
  EXPECT_EQ(run("var v = document.createElement('div'); p.insertBefore(v, w); v.appendChild(w); o.insertions"),
            "+-+-+");
  // Here o sits two levels down, in w within v, and still hears of the one removal.
  EXPECT_EQ(run("p.removeChild(v); o.insertions"), "+-+-+-");
  // The parent w is out of the document while innerHTML fills it, so the new OBJECT's single +
  // comes from the append.
  EXPECT_EQ(run("w.innerHTML = '<span><object id=n type=application/x-torvi-test></object></span>';"
                "p.appendChild(w); document.getElementById('n').insertions"),
            "+");
}

TEST_F(JsPluginPageTest, ALibraryEvaluatesScriptInThePageAndHearsTheResult) {
  Install(Rule("127.0.0.1"));
  ASSERT_EQ(Show(), "1.0|hello you|5|1");
  // The value returned at once is not the script's result: 6 * 7 = 42 is read after Settle, from
  // window.seen and from lastResult.
  EXPECT_EQ(run("testplugin.evaluate('window.seen = 6 * 7')"), "28");
  Settle();
  EXPECT_EQ(run("window.seen + ' ' + testplugin.lastResult"), "42 done:42");
}

}  // namespace
}  // namespace torvi
