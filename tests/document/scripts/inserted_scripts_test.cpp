/*
 * Checks when scripts and frames that a script inserts take effect, judged by the order of the
 * marks that the page records. A case pushes marks onto the global `order`, which inserted scripts
 * share, and finally writes them to the status. Run returns that status once it holds the word
 * "end", so a case must write "end" last, and only when its work is over.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/engine/page_test.h"

namespace torvi {
namespace {

/// Scripts that put SCRIPT elements and frames into the tree through the DOM, and use them at once.
class InsertedScriptsTest : public PageTest {
 protected:
  /// Runs `script` in a page, then the timers it sets, and gives what it left in window.status.
  std::string Run(const std::string& script) {
    // The status outlives the page that set it, so it is cleared, and seen cleared, before the case's page loads.
    LoadHtml("<script>status = ''</script>");
    // Without this wait, an "end" left by an earlier Run would satisfy the second wait at once,
    // and the old text would be returned.
    RunMessagesUntil([&] { return ScriptStatus().empty(); });
    LoadHtml("<body><div id=d></div><script>var order = [];" + script + "</script>");
    // Running messages also gives timers and external scripts their turn, so a case may write its
    // status from either.
    RunMessagesUntil([&] { return ScriptStatus().find("end") != std::string::npos; });
    return ScriptStatus();
  }
};

// The second case inserts an empty element, so nothing runs until its text node arrives: 'a' is
// pushed, then 'in', then 'b'. In the timer case, reading `made` right after the insertion would
// throw if the script had not run yet, and no "end" would be written.
TEST_F(InsertedScriptsTest, AnInlineScriptRunsBeforeTheScriptThatInsertedItGoesOn) {
  const struct {
    const char* name;
    const char* script;
    const char* expected;
  } cases[] = {
      {"appended with its text",
       "var s = document.createElement('script'); s.appendChild(document.createTextNode(\"order.push('in')\"));"
       "order.push('a'); document.body.appendChild(s); order.push('b'); status = order + ',end';",
       "a,in,b,end"},
      {"given its text once in the tree",
       "var s = document.createElement('script'); document.body.appendChild(s); order.push('a');"
       "s.appendChild(document.createTextNode(\"order.push('in')\")); order.push('b'); status = order + ',end';",
       "a,in,b,end"},
      {"inserted by a timer, its variables seen at once",
       "setTimeout(function () { var s = document.createElement('script'); s.text = 'var made = 5';"
       "document.getElementsByTagName('head')[0].insertBefore(s, null); status = made + ',end'; }, 1);",
       "5,end"},
      {"inside a subtree that enters the tree",
       "var div = document.createElement('div'); var s = document.createElement('script');"
       "s.text = \"order.push('in')\"; div.appendChild(s); order.push('detached');"
       "document.body.appendChild(div); order.push('b'); status = order + ',end';",
       "detached,in,b,end"},
      {"nested: an inserted script inserts another",
       "var s = document.createElement('script');"
       "s.text = \"order.push('outer'); var t = document.createElement('script'); t.text = 'order.push(1)';"
       "document.body.appendChild(t); order.push('outer-end');\";"
       "document.body.appendChild(s); status = order + ',end';",
       "outer,1,outer-end,end"},
  };
  // Each case loads its own page, so `order` starts empty.
  for (const auto& each : cases) EXPECT_EQ(Run(each.script), each.expected) << each.name;
}

// Only later.js writes the status, so the wait in Run also covers its load. Were the inserter held
// up by the load, the result would be "loaded,after,end".
TEST_F(InsertedScriptsTest, AnInsertedExternalScriptLoadsWithoutHoldingItsInserter) {
  AddFile("later.js", "order.push('loaded'); status = order + ',end';");
  EXPECT_EQ(Run("var s = document.createElement('script'); s.src = 'later.js'; document.body.appendChild(s);"
                "order.push('after');"),
            "after,loaded,end");
}

// The first frame is written to right after its insertion, and the timer then checks that
// contentDocument is still the same object, so a later load that replaced the blank document would
// show as false. The second frame enters through innerHTML and must have a body too. The array
// assigned to the status is joined with commas.
TEST_F(InsertedScriptsTest, AFrameInsertedByAScriptHasItsBlankDocumentAtOnce) {
  EXPECT_EQ(
      Run("var f = document.createElement('iframe'); document.body.appendChild(f);"
          "var d = f.contentDocument; d.open(); d.write('<p>in</p>'); d.close();"
          "document.getElementById('d').innerHTML = '<iframe id=g></iframe>';"
          "var g = document.getElementById('g').contentWindow.document;"
          "setTimeout(function () { status = [d.body.textContent, g.body.nodeName, f.contentDocument == d, 'end'];"
          "}, 50);"),
      "in,BODY,true,end");
}

}  // namespace
}  // namespace torvi
