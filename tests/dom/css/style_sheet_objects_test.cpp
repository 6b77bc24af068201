/*
 * Drives the script objects for style sheets, rules, media lists and computed styles, and checks
 * their values, their identity and the exception codes they throw. LoadChecks puts a head and a
 * piece of script into a page, the script pushes results into out, and Out reads the joined text
 * back for one comparison. Some tests then look at a pixel of the box to see that the change also
 * reached the painting. The tests on origins serve their sheets and scripts from loopback servers.
 */
#include <gtest/gtest.h>

#include "support/engine/loopback_server.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

/// Each page runs its checks and writes what they gave into the element "out", one "|" between two.
class StyleSheetObjectsTest : public PageTest {
 protected:
  std::string Out() { return ToUtf8(ById("out").GetTextContent()); }
  // The checks run inside the page, after the box and the output element exist. The script
  // function code turns an exception into its number and gives "none" when nothing was thrown.
  // Joining writes null and undefined as empty text, which explains the empty places in the
  // expected strings.
  void LoadChecks(const std::string& head, const std::string& checks) {
    LoadHtml("<head>" + head + "</head><body><div id=box class=x style='width: 20px; height: 20px'></div><p id=out>" +
             "</p><script>function code(f) { try { f(); return 'none'; } catch (e) { return e.code; } }" +
             "var out = []; " + checks + "; document.getElementById('out').textContent = out.join('|');</script>");
  }
};

// The icon link makes no sheet, so the list has two. Item 0.5 is not rounded to 0: like -1 it
// gives nothing. A type of 4 is a media rule, and the two 7s are the code for a modification that
// is not allowed, thrown by writing read-only properties.
TEST_F(StyleSheetObjectsTest, TheListAndTheRulesOfASheet) {
  LoadChecks(
      "<style title=main>.x { color: red } @media print { p { color: blue } }</style>"
      "<link rel=stylesheet href='data:text/css,p{}'><link rel=icon href=i.png>",
      "var list = document.styleSheets, sheet = list[0], rules = sheet.cssRules;"
      "out.push(list.length, list.item(0.5), list.item(-1), list.item(0) === sheet);"
      "out.push(typeof rules.item, rules.item(0) === rules[0], rules[0] === rules[0]);"
      "out.push(sheet.href, sheet.title, sheet.ownerNode.tagName, rules.length, rules[0] === rules.item(0));"
      "out.push(rules[0].type == CSSRule.STYLE_RULE, rules[0].selectorText, rules[0].style.color);"
      "out.push(rules[0].parentRule, rules[0].parentStyleSheet === sheet, rules[1].type, rules[1].media.mediaText);"
      "out.push(rules[1].cssRules[0].parentRule === rules[1], rules[1].cssRules[0].selectorText);"
      "out.push(code(function () { rules[0].type = 3; }), code(function () { sheet.title = 'x'; }))");
  EXPECT_EQ(Out(), "2|||true|function|true|true||main|STYLE|2|true|true|.x|red||true|4|print|true|p|7|7");
}

TEST_F(StyleSheetObjectsTest, InsertingAndDeletingRulesRestylesThePage) {
  // The new rule goes in at index 1 and makes two. After that, 12 is the syntax error for text
  // that is no rule, and 1 the index error for inserting at 3 or deleting at -1 or 2. The last
  // code, 3, is the hierarchy error for a charset rule that would not come first.
  LoadChecks(
      "<style>p { margin: 0 }</style>",
      "var sheet = document.styleSheets[0];"
      "out.push(sheet.insertRule('.x { background: #00ff00 }', 1), sheet.cssRules.length);"
      "out.push(code(function () { sheet.insertRule('color: red', 0); }));"
      "out.push(code(function () { sheet.insertRule('p {}', 3); }), code(function () { sheet.deleteRule(-1); }));"
      "out.push(code(function () { sheet.deleteRule(2); }));"
      "out.push(code(function () { sheet.insertRule('@charset \"utf-8\";', 1); }))");
  EXPECT_EQ(Out(), "1|2|12|1|1|1|3");
  // The failed calls must leave the inserted rule in place, since it is what paints the box green.
  EXPECT_EQ(PixelAt(CenterOf("box")), 0x00FF00u);
}

TEST_F(StyleSheetObjectsTest, MediaListsAndDisablingASheet) {
  // The codes are 5 for a medium with invalid characters, 8 for deleting one that is not in the
  // list and 12 for a malformed query. The text read after the failed assignment shows that the
  // list keeps its two media.
  LoadChecks(
      "<style media='screen'>.x { background: #0000ff }</style>",
      "var sheet = document.styleSheets[0], media = sheet.media;"
      "out.push(media.length, media.item(0), media === sheet.media);"
      "media.appendMedium('print'); out.push(media.mediaText);"
      "out.push(code(function () { media.appendMedium('!!'); }), code(function () { media.deleteMedium('tv'); }));"
      "out.push(code(function () { media.mediaText = 'screen and ('; }), media.mediaText);"
      "sheet.disabled = true; out.push(sheet.disabled)");
  EXPECT_EQ(Out(), "1|screen|true|screen, print|5|8|12|screen, print|true");
  // The sheet applies to the screen, so only disabling it keeps the box from being blue.
  EXPECT_NE(PixelAt(CenterOf("box")), 0x0000FFu);
}

// The rules of a sheet from another origin are not for the page, nor are they to be changed by it.
TEST_F(StyleSheetObjectsTest, ASheetFromAnotherOriginKeepsItsRules) {
  const LoopbackServer server([](const LoopbackServer::Exchange& exchange) {
    exchange.Respond(".x { color: red }", "Content-Type: text/css\r\n");
  });
  // Only the fact that something is thrown is checked, not its code. The address of the sheet
  // stays readable.
  LoadChecks("<link rel=stylesheet href='" + server.Address("/a.css") + "'>",
             "var sheet = document.styleSheets[0];"
             "out.push(code(function () { return sheet.cssRules; }) != 'none');"
             "out.push(code(function () { sheet.insertRule('p {}', 0); }) != 'none', sheet.href != null)");
  EXPECT_EQ(Out(), "true|true|true");
}

// What comes from an address of the page's own server that redirects to another origin is that origin's: a script
// neither reads the rules of such a sheet nor the text of such a script, whether the page or a script asked for them.
TEST_F(StyleSheetObjectsTest, ASheetOrScriptRedirectedToAnotherOriginIsNotRead) {
  const LoopbackServer other([](const LoopbackServer::Exchange& exchange) {
    exchange.Respond(exchange.Path().ends_with(".css") ? ".x { color: red }" : "var taken = 1;", {});
  });
  // Its handler uses the other server to build addresses. Declared second, it is destroyed first,
  // so that server is there as long as this one may need it.
  const LoopbackServer own([&](const LoopbackServer::Exchange& exchange) {
    const std::string path = exchange.Path();
    // The prefix covers the sheet and script in the markup as well as the two that the script
    // adds. Their path is kept, so the other server can choose its answer by the ending.
    if (path.starts_with("/moved"))
      return exchange.Respond("", "Location: " + other.Address(path) + "\r\n", "302 Found");
    if (path == "/own.css") return exchange.Respond(".y { color: blue }", "Content-Type: text/css\r\n");
    if (path == "/own.js") return exchange.Respond("var own = 1;", "Content-Type: text/javascript\r\n");
    // Every other path gets the page, whose sheets end up in the order moved, own, moved by
    // script.
    exchange.Respond(
        "<link rel=stylesheet href=/moved.css><link rel=stylesheet href=/own.css>"
        "<script id=m src=/moved.js></script><script id=o src=/own.js></script>"
        "<script>var l = document.createElement('link'); l.rel = 'stylesheet'; l.href = '/moved-by-script.css';"
        " document.getElementsByTagName('head')[0].appendChild(l);"
        " var s = document.createElement('script'); s.id = 'ms'; s.src = '/moved-by-script.js';"
        " document.getElementsByTagName('head')[0].appendChild(s);</script><p id=out>-</p>"
        "<script>function rules(i) { try { return document.styleSheets[i].cssRules.length } catch (e) { return 'E' } }"
        " function text(id) { return '[' + document.getElementById(id).text + ']' }"
        " window.onload = function () { document.getElementById('out').textContent = [rules(0), rules(1), rules(2),"
        " text('m'), text('o'), text('ms'), typeof taken].join('|') }</script>",
        "Content-Type: text/html\r\n");
  });
  LoadUrl(own.Address("/page.html"));
  // The dash stands until the load handler has written its results. If that never happens, the
  // wait ends and the comparison below fails on the dash.
  RunMessagesUntil([&] { return Out() != "-"; }, 10'000);
  // The redirected sheets throw and the redirected scripts read as empty, while the page's own
  // give one rule and their full text. The final "number" shows that a redirected script still
  // ran, although its text is withheld.
  EXPECT_EQ(Out(), "E|1|E|[]|[var own = 1;]|[]|number");
}

// A computed style is read anew at each access, so it follows later changes; each call gives a new object.
TEST_F(StyleSheetObjectsTest, TheComputedStyleFollowsTheDocument) {
  // One computed object is kept throughout. It goes from 20px to 40px after an inline change and
  // from red to blue after a change to the rule, and writing to it throws 7.
  LoadChecks("<style>.x { color: red }</style>",
             "var box = document.getElementById('box'), computed = getComputedStyle(box, null);"
             "out.push(computed.width, computed.color, computed === getComputedStyle(box, null));"
             "box.style.width = '40px'; document.styleSheets[0].cssRules[0].style.color = 'blue';"
             "out.push(computed.width, computed.color, code(function () { computed.color = 'red'; }));"
             "out.push(code(function () { getComputedStyle(document, null); }))");
  EXPECT_EQ(Out(), "20px|rgb(255, 0, 0)|false|40px|rgb(0, 0, 255)|7|7");
}

// The computed and current styles tell only whether the face is slanted: an oblique one reads as italic.
TEST_F(StyleSheetObjectsTest, AnObliqueFaceReadsAsItalicOnceComputed) {
  LoadChecks("<style>.x { font-style: oblique }</style>",
             "var box = document.getElementById('box');"
             "out.push(document.styleSheets[0].cssRules[0].style.fontStyle, getComputedStyle(box, null).fontStyle,"
             " box.currentStyle.fontStyle)");
  EXPECT_EQ(Out(), "oblique|italic|italic");
}

}  // namespace
}  // namespace torvi
