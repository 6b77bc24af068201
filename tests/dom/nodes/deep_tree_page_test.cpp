// Scripts can build trees of any depth. Each insertion, each read of a collection and each node that the collector
// traces must cost the same however deep the node lies, or a deep tree takes time that grows with the square of its
// depth; and nothing may recurse once per level.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

#include "script/es_engine.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

// How deep the chains of the tests that bound time by a building lie. Under the sanitizers, which make each step a
// hundred times as slow, a fifth as deep, where quadratic work still takes many times the bound.
#ifdef TORVI_SANITIZE
constexpr int kLevels = 20'000;
#else
constexpr int kLevels = 100'000;
#endif

class DeepTreePageTest : public PageTest {
 protected:
  /// Script that builds a chain of `levels` (kLevels) divs under the body, `node` the deepest, from the time `then`.
  static std::string BuildChain() {
    return "var levels = " + std::to_string(kLevels) +
           ", then = new Date(), node = document.body;"
           "for (var i = 0; i < levels; i++) { var d = document.createElement('div'); node.appendChild(d); node = d; }";
  }
  /// Loads a page whose script reports in its title, and waits for the report: the script may outlast the load under
  /// the sanitizers.
  std::string RunPage(const std::string& body) {
    const auto start = std::chrono::steady_clock::now();
    LoadHtml("<title>-</title><body>" + body);
    while (Title() == "-" && std::chrono::steady_clock::now() - start < std::chrono::seconds(120)) RunDueMessages();
    return Title();
  }
  /// Collects what the script left and closes the page, so that a deep tree is traced and freed.
  void FreeEverything() {
    EsEngine::Get().RunCollection();
    Settle();
    CloseTab();
  }
};

TEST_F(DeepTreePageTest, ATreeFiftyThousandLevelsDeepIsBuiltMovedAndFreedInLinearTime) {
  const auto start = std::chrono::steady_clock::now();
  // In the page, then outside it and put in, with a collection of the page kept alive throughout.
  const std::string report = RunPage(
      "<script>"
      "var levels = 50000, divs = document.getElementsByTagName('div'), node = document.body;"
      "for (var i = 0; i < levels; i++) {"
      "  var d = document.createElement('div'); node.appendChild(d); node = d; if (!i) var first = d;"
      "}"
      "node.appendChild(document.createTextNode('deepest'));"
      "var found = [divs.length, divs[levels - 1] == node];"
      "document.body.removeChild(first);"
      "var outer = document.createElement('div'); node = outer;"
      "for (i = 0; i < levels; i++) { d = document.createElement('div'); node.appendChild(d); node = d; }"
      "found.push(divs.length); document.body.appendChild(outer);"
      "found.push(divs.length, divs[levels] == node);"
      "document.title = found.join();</script>");
  FreeEverything();
  EXPECT_EQ(report, "50000,true,0,50001,true");
  // Quadratic work over this depth takes minutes; linear work takes a second, and half a minute under the sanitizers.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

// Wrapping puts the whole tree below each new node, so every insertion moves a subtree as deep as all that was built.
// A parsed element at the bottom leaves the parser's mark that such a move clears.
TEST_F(DeepTreePageTest, ATreeAHundredThousandLevelsDeepIsBuiltByWrappingInLinearTime) {
  const auto start = std::chrono::steady_clock::now();
  const std::string report = RunPage(
      "<p id=deepest>deepest</p><script>"
      "var levels = 100000, divs = document.getElementsByTagName('div'), deepest = document.getElementById('deepest');"
      "var node = deepest, outside = document.createElement('div');"
      "for (var i = 0; i < levels; i++) { var d = document.createElement('div'); d.appendChild(node); node = d; }"
      "var found = [divs.length, document.getElementById('deepest') == null];"
      "outside.appendChild(node); document.body.appendChild(outside);"
      "found.push(divs.length, divs[levels] == deepest.parentNode, document.getElementById('deepest') == deepest);"
      "for (var up = deepest, depth = 0; up != document.body; up = up.parentNode) depth++;"
      "found.push(depth); document.title = found.join();</script>");
  FreeEverything();
  EXPECT_EQ(report, "0,true,100001,true,true,100002");
  // Quadratic work takes minutes here even without the sanitizers.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

// Reading a deep tree, taking it apart from the bottom, building one by moving the tree into a new node at each step,
// in the page and outside it, and building one at the bottom while a large subtree comes and goes, walk each level
// once. Each may take a little longer than the building did, but not a hundred times as long, as it does when every
// step looks at all the ancestors or at all that the moved node holds. The bound is relative, so that a loaded machine
// or the sanitizers slow both alike, and the tree lies kLevels deep.
TEST_F(DeepTreePageTest, ADeepTreeIsReadTakenApartAndWrappedInLinearTime) {
  const std::string report = RunPage(
      "<script>" + BuildChain() +
      "var laps = [];"
      "function lap() { var now = new Date(); laps.push(now - then); then = now; }"
      "lap();"
      "for (var up = node, children = 0; up != document.body; up = up.parentNode) children += up.childNodes.length;"
      "lap();"
      "var divs = document.body.getElementsByTagName('div'), backwards = 0;"
      "for (var j = divs.length; j--;) if (divs[j].firstChild == divs[j + 1]) backwards++;"
      "lap();"
      "while (node != document.body) { var above = node.parentNode; above.removeChild(node); node = above; }"
      "lap();"
      "function wrap(top) {"
      "  var inner = top.appendChild(document.createElement('div'));"
      "  inner.appendChild(document.createTextNode('deepest'));"
      "  for (var i = 0; i < levels; i++) {"
      "    var d = document.createElement('div'); inner.parentNode.insertBefore(d, inner); d.appendChild(inner);"
      "    inner = d;"
      "  }"
      "  lap(); return inner;"
      "}"
      "var wrapped = [wrap(document.body), wrap(document.createElement('div'))];"
      // An id at the bottom: the document keeps it registered throughout, and each move must not look for it.
      "var named = document.createElement('span'); named.id = 'named';"
      "var outermost = document.body.appendChild(document.createElement('div')); outermost.appendChild(named);"
      "for (i = 0; i < levels; i++) {"
      "  d = document.createElement('div'); outermost.parentNode.insertBefore(d, outermost);"
      "  d.appendChild(outermost); outermost = d;"
      "}"
      "lap(); var kept = document.getElementById('named') == named;"
      "document.body.removeChild(outermost); kept = kept && !document.getElementById('named'); outermost = null;"
      // A picture, a form, a drawing and a script that has run hold nothing of the document that a move must look
      // for.
      "function wrapHolding(parts, levels) {"
      "  var outermost = document.body.appendChild(document.createElement('div'));"
      "  for (var p = 0; p < parts.length; p++) outermost.appendChild(parts[p]);"
      "  for (var i = 0; i < levels; i++) {"
      "    var d = document.createElement('div'); outermost.parentNode.insertBefore(d, outermost);"
      "    d.appendChild(outermost); outermost = d;"
      "  }"
      "  lap(); document.body.removeChild(outermost);"
      // What the script still holds must not keep the deep tree alive.
      "  for (p = 0; p < parts.length; p++) parts[p].parentNode.removeChild(parts[p]);"
      "}"
      "var image = document.createElement('img'), script = document.createElement('script'), ran = 0;"
      "image.name = 'deepimage'; script.text = 'ran++';"
      "wrapHolding([image, document.createElement('form'),"
      "             document.createElementNS('http://www.w3.org/2000/svg', 'svg'), script], levels);"
      "kept = kept && ran == 1;"
      // Listeners of removals run before each move, and hear of every one; one at the document that waits for events
      // that bubble hears nothing of the removals from the document, which do not. Each event costs as much as many
      // moves, so the tree is a fifth as deep, where quadratic work still takes many times the bound.
      "var heard = [0, 0, 0], seen = 0, listeners = ["
      "  function () { heard[0]++; if (document.getElementById('named') == named) seen++; },"
      "  function () { heard[1]++; }, function () { heard[2]++; }];"
      "var types = ['DOMNodeRemoved', 'DOMNodeRemovedFromDocument', 'DOMSubtreeModified'];"
      "for (var t = 0; t < 3; t++) document.addEventListener(types[t], listeners[t], false);"
      "var fifth = levels / 5; wrapHolding([named], fifth);"
      "for (t = 0; t < 3; t++) document.removeEventListener(types[t], listeners[t], false);"
      "kept = kept && heard.join() == [fifth + 1, 0, 3 * fifth + 3].join() && seen == fifth + 1;"
      "var found = [children, backwards, divs.length, kept];"
      "for (var k = 0; k < 2; k++) {"
      "  for (var at = wrapped[k], depth = 0; at.firstChild.nodeType == 1; at = at.firstChild) depth++;"
      "  found.push(depth);"
      "}"
      "var large = document.createElement('div');"
      "for (var b = 0, at = large; b < 100; b++) at = at.appendChild(document.createElement('div'));"
      "then = new Date();"
      "for (var bottom = document.body, i = 0; i < levels; i++) {"
      "  document.body.appendChild(large); document.body.removeChild(large);"
      "  bottom = bottom.appendChild(document.createElement('div'));"
      "}"
      "lap();"
      // In a document made by script, which has no page to say where addresses resolve.
      "var made = document.implementation.createHTMLDocument(''), plain = made.createElement('div');"
      "var held = made.body.appendChild(made.createElement('img')); held.src = 'deep.png';"
      "for (i = 0; i < levels; i++) {"
      "  d = plain.cloneNode(false); held.parentNode.insertBefore(d, held); d.appendChild(held); held = d;"
      "}"
      "lap(); document.title = found.join() + ' ' + laps.join(' ');</script>");
  std::istringstream title(report);
  std::string counts;
  int build = 0;
  title >> counts >> build;
  const std::string levels = std::to_string(kLevels);
  EXPECT_EQ(counts, std::to_string(kLevels - 1) + "," + levels + "," + std::to_string(kLevels + 1) + ",true," + levels +
                        "," + levels);
  for (const char* walk :
       {"the child lists up from the bottom", "a collection backwards", "removals from the bottom",
        "wrapping in the page", "wrapping outside the page", "wrapping an id in the page",
        "wrapping a picture, a form, a drawing and a script in the page",
        "wrapping an id with removal listeners in the page", "insertions at the bottom after large removals",
        "wrapping a picture in a document made by script"}) {
    int took = -1;
    title >> took;
    EXPECT_GE(took, 0) << walk;
    EXPECT_LT(took, 20 * build + 1000) << walk << " took " << took << " ms, the building " << build << " ms";
  }
  CloseTab();
}

// Style sheets, frames, controls and the other kinds that the document reacts to keep what it registered of them as
// a node above them is wrapped in a new parent at each step, for the order of the tree stays as it was: a move costs
// the same however deep they lie. Each kind is wrapped as deep as a fifth of the tree that is built first, with boxes
// made before, and must take no more than a small multiple of that building; quadratic work takes many times the
// bound. After the wrapping, each still does what it did. Outside the page, where the document registers none of them,
// wrapping costs as little.
TEST_F(DeepTreePageTest, WrappingWhatTheDocumentReactsToKeepsItAndTakesLinearTime) {
  const std::string report = RunPage(
      "<a id=link href=x.html>x</a><p id=probe>probe</p><script>" + BuildChain() +
      "var build = new Date() - then; document.body.removeChild(document.body.lastChild); node = null;"
      "function $(id) { return document.getElementById(id); }"
      "var svg = 'http://www.w3.org/2000/svg', sheets = document.styleSheets.length, ran = 0, framed;"
      // Each kind: what the wrapped box holds, what is done once it is in, and what must hold after the wrapping.
      "var kinds = ["
      "  ['style', '<style>#probe { width: 37px }</style>', null,"
      "   function () { return $('probe').offsetWidth == 37; }],"
      "  ['link', '<link rel=stylesheet href=\"data:text/css,p{}\">', null,"
      "   function () { return document.styleSheets.length == sheets + 1; }],"
      "  ['iframe', '<iframe id=frame></iframe>', function () { framed = $('frame').contentWindow; framed.kept = 1; },"
      "   function () { return $('frame').contentWindow == framed && framed.kept == 1; }],"
      "  ['frame', '<frame>'],"
      "  ['object', '<object></object><embed>'],"
      "  ['input', '<form id=owner><div><input id=input></div></form>', function () { $('input').value = 'typed'; },"
      "   function () { return $('input').value == 'typed' && $('input').form == $('owner'); }],"
      "  ['select', '<select id=select><option>a<option>b<option>c</select>',"
      "   function () { $('select').selectedIndex = 2; },"
      "   function () { return $('select').selectedIndex == 2 && $('select').options.length == 3; }],"
      "  ['textarea', '<textarea id=area>x</textarea><button>b</button>', function () { $('area').value = 'typed'; },"
      "   function () { return $('area').value == 'typed'; }],"
      "  ['base', '<base href=\"http://example.com/deep/\">', null,"
      "   function () { return $('link').href == 'http://example.com/deep/x.html'; }],"
      "  ['title and meta', '<title>deep</title><meta name=deep content=x>'],"
      "  ['form with an id', '<form id=radios><input type=radio name=r id=r1><input type=radio name=r id=r2></form>',"
      "   function () { $('r1').checked = true; },"
      "   function () { $('r2').checked = true; return !$('r1').checked; }],"
      "  ['form with a data address', '<form data=\"data:text/xml,<formdata/>\"></form>'],"
      "  ['drawing with style', function (box) {"
      "     box.appendChild(document.createElementNS(svg, 'svg')).appendChild(document.createElementNS(svg, 'style'));"
      "   }],"
      "  ['card', function (box) {"
      "     box.appendChild(document.createElementNS('http://www.wapforum.org/2001/wml', 'card'));"
      "   }],"
      // One that does not run for its type, and runs once it has one that does, at the next move.
      "  ['script of no language', function (box) {"
      "     var s = box.appendChild(document.createElement('script')); s.type = 'text/plain'; s.text = 'ran++';"
      "   }, null, function () {"
      "     var s = document.getElementsByTagName('script')[1], d = document.createElement('div');"
      "     s.type = 'text/javascript'; s.parentNode.insertBefore(d, s); d.appendChild(s);"
      "     return ran == 1;"
      "   }]"
      "];"
      "var report = [];"
      "for (var k = 0; k < kinds.length; k++) {"
      "  var box = document.body.appendChild(document.createElement('div'));"
      "  if (typeof kinds[k][1] == 'string') box.innerHTML = kinds[k][1]; else kinds[k][1](box);"
      "  if (kinds[k][2]) kinds[k][2]();"
      "  document.body.offsetWidth; then = new Date();"
      "  for (i = 0; i < levels / 5; i++) {"
      "    d = document.createElement('div'); box.parentNode.insertBefore(d, box); d.appendChild(box); box = d;"
      "  }"
      "  var took = new Date() - then, kept = !kinds[k][3] || kinds[k][3]();"
      // Then outside the page, where it holds nothing of the document.
      "  var holder = document.createElement('div'); holder.appendChild(box); then = new Date();"
      "  for (i = 0; i < levels / 5; i++) {"
      "    d = document.createElement('div'); holder.insertBefore(d, box); d.appendChild(box); box = d;"
      "  }"
      "  report.push([kinds[k][0], kept, took, new Date() - then].join(':'));"
      "}"
      "document.title = build + ';' + report.join(';');</script>");
  std::istringstream title(report);
  std::string part;
  std::getline(title, part, ';');
  const int build = std::stoi(part);
  int kinds = 0;
  for (; std::getline(title, part, ';'); ++kinds) {
    std::istringstream fields(part);
    std::string kind, kept, took;
    std::getline(fields, kind, ':');
    std::getline(fields, kept, ':');
    EXPECT_EQ(kept, "true") << kind << " was not kept";
    for (const char* where : {"in the page", "outside it"}) {
      ASSERT_TRUE(std::getline(fields, took, ':')) << report;
      EXPECT_LT(std::stoi(took), 4 * build + 500)
          << kind << " " << where << " took " << took << " ms, the building " << build << " ms";
    }
  }
  EXPECT_EQ(kinds, 15) << report;
  CloseTab();
}

// A subtree that moves elsewhere in the order of the tree takes its style sheets there, and the sheets apply in
// their new order; one that is wrapped keeps the order it had.
TEST_F(DeepTreePageTest, StyleSheetsOfAMovedSubtreeApplyInTheOrderOfTheTree) {
  const std::string report = RunPage(
      "<p id=probe>probe</p><div id=box><style>#probe { width: 37px }</style></div>"
      "<style>#probe { width: 50px }</style><script>"
      "var probe = document.getElementById('probe'), box = document.getElementById('box'), widths = [];"
      "for (var i = 0; i < 3; i++) {"
      "  var d = document.createElement('div'); box.parentNode.insertBefore(d, box); d.appendChild(box); box = d;"
      "}"
      "widths.push(probe.offsetWidth); document.body.appendChild(box); widths.push(probe.offsetWidth);"
      "document.body.insertBefore(box, probe); widths.push(probe.offsetWidth);"
      "document.title = widths.join();</script>");
  EXPECT_EQ(report, "50,37,50");
  CloseTab();
}

// A script that has not run, or has not ended, is told of every move: one that was not of a language that runs does
// when it is moved after its type has changed, and one that moves itself goes on to its end.
TEST_F(DeepTreePageTest, AScriptThatHasNotRunIsToldOfEachMove) {
  const std::string report = RunPage(
      "<div id=home><script>var moves = 0, outer = document.getElementById('home');"
      "for (var i = 0; i < 3; i++) {"
      "  var d = document.createElement('div'); outer.parentNode.insertBefore(d, outer); d.appendChild(outer);"
      "  outer = d; moves++;"
      "}</script></div><script>"
      "var later = document.createElement('script'), ran = [];"
      "later.type = 'text/plain'; later.text = 'ran.push(\"later\")';"
      "var box = document.body.appendChild(document.createElement('div'));"
      "box.appendChild(document.createElement('p')).appendChild(later);"
      "var wrapper = document.createElement('div'); document.body.insertBefore(wrapper, box);"
      "wrapper.appendChild(box); ran.push('moved');"
      "later.type = 'text/javascript'; var again = document.createElement('div');"
      "document.body.insertBefore(again, wrapper); again.appendChild(wrapper);"
      "document.title = [moves, ran.join(' ')].join();</script>");
  EXPECT_EQ(report, "3,moved later");
  CloseTab();
}

// Insertions and removals pass over nodes that the document keeps nothing of, and must still reach every node that it
// registers, however deep below such nodes it lies: each one here is registered, forgotten as its subtree leaves the
// page, registered again where the subtree is put back in, kept as the subtree moves to be wrapped, and forgotten
// when the subtree leaves once more.
TEST_F(DeepTreePageTest, WhatLiesBelowPlainNodesIsRegisteredAndForgottenWithTheirSubtree) {
  const std::string report = RunPage(
      "<a id=link href=x.html>x</a><p id=probe>probe</p><script>"
      "function make(tag, html) { var e = document.createElement(tag); e.innerHTML = html || ''; return e; }"
      "var cases = ["
      "  ['id', function () { var e = make('span'); e.id = 'deep'; return e; },"
      "   function () { return document.getElementById('deep') != null; }],"
      "  ['name', function () { var e = make('img'); e.name = 'deepimage'; return e; },"
      "   function () { return document.deepimage != null; }],"
      "  ['plain name', function () { var e = make('span'); e.setAttribute('name', 'plain'); return e; },"
      "   function () { return document.getElementsByName('plain').length == 1; }],"
      "  ['form', function () { var e = make('form'); e.name = 'deepform'; return e; },"
      "   function () { return document.deepform != null; }],"
      "  ['drawing', function () {"
      "     var e = document.createElementNS('http://www.w3.org/2000/svg', 'svg'); e.id = 'deepsvg'; return e; },"
      "   function () { return document.getElementById('deepsvg') != null; }],"
      "  ['style', function () { return make('span', 'x<style>#probe { width: 37px }</style>'); },"
      "   function () { return document.getElementById('probe').offsetWidth == 37; }],"
      "  ['base', function () { var e = make('base'); e.href = 'http://example.com/deep/'; return e; },"
      "   function () { return document.getElementById('link').href == 'http://example.com/deep/x.html'; }]"
      "];"
      "var report = [];"
      "for (var c = 0; c < cases.length; c++) {"
      "  var outer = make('div'), inner = outer;"
      "  for (var i = 0; i < 3; i++) inner = inner.appendChild(make('div'));"
      "  inner.appendChild(cases[c][1]());"
      "  document.body.appendChild(outer); document.body.offsetWidth;"
      "  var seen = [cases[c][0], cases[c][2]()];"
      "  document.body.removeChild(outer); seen.push(cases[c][2]());"
      "  var around = document.body.appendChild(make('div')); around.appendChild(outer); seen.push(cases[c][2]());"
      "  var wrapper = make('div'); around.insertBefore(wrapper, outer); wrapper.appendChild(outer);"
      "  seen.push(cases[c][2]());"
      "  document.body.removeChild(around); seen.push(cases[c][2]()); report.push(seen.join(' '));"
      "}"
      "document.title = report.join();</script>");
  EXPECT_EQ(report,
            "id true false true true false,name true false true true false,plain name true false true true false,"
            "form true false true true false,drawing true false true true false,style true false true true false,"
            "base true false true true false");
  CloseTab();
}

}  // namespace
}  // namespace torvi
