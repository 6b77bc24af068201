#include <gtest/gtest.h>

#include "support/engine/page_test.h"

namespace torvi {
namespace {

using SvgElementPageTest = PageTest;

// A click on what a use element shows reaches the listeners of the element it copies, with an SVGElementInstance
// as target that names both; a listener added on the instance goes to that element as well.
TEST_F(SvgElementPageTest, AClickOnAUseCopyNamesTheUseAndTheElementItCopies) {
  LoadHtml(
      "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='200' height='200'>"
      "<defs><rect id='r' width='50' height='50' fill='red'/></defs><use id='u' xlink:href='#r' x='20' y='20'/>"
      "<script><![CDATA["
      "var seen = [], r = document.getElementById('r');"
      "r.addEventListener('click', function (e) {"
      "  var t = e.target; seen.push(String(t), t.correspondingElement == r, t.correspondingUseElement.id);"
      "  if (seen.length > 3) return;"
      "  t.addEventListener('click', function () { seen.push('instance'); window.status = seen.join() }, false);"
      "  try { t.correspondingElement = null } catch (x) { seen.push(x.code) }"
      "  window.status = seen.join();"
      "}, false);"
      "]]></script></svg>",
      "svg");
  Click(Point{40, 40});
  Settle();
  EXPECT_EQ(ScriptStatus(), "[object SVGElementInstance],true,u,7");
  Click(Point{40, 40});
  Settle();
  EXPECT_EQ(ScriptStatus(), "[object SVGElementInstance],true,u,7,[object SVGElementInstance],true,u,instance");
}

// Writing the "#text" trait replaces the children even when mutation listeners hear of it on the way.
TEST_F(SvgElementPageTest, ATextTraitWriteThatListenersHearOfFinishes) {
  LoadHtml(
      "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'><text id='t'>old</text><script><![CDATA["
      "var t = document.getElementById('t'), heard = [];"
      "t.addEventListener('DOMNodeRemoved', function () { heard.push('removed') }, false);"
      "t.addEventListener('DOMNodeInserted', function () { heard.push('inserted') }, false);"
      "var answer = t.setTrait('#text', 'new');"
      "window.status = [String(answer), t.textContent, t.childNodes.length, heard].join('|');"
      "]]></script></svg>",
      "svg");
  EXPECT_EQ(ScriptStatus(), "undefined|new|1|removed,inserted");
}

// The rectangles of a shape are where the drawing drew it in the document, whatever the scrolling.
TEST_F(SvgElementPageTest, AShapesRectanglesDoNotMoveWhenTheDocumentScrolls) {
  LoadHtml(
      "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='3000'>"
      "<rect id='r' x='10' y='300' width='30' height='40'/><script><![CDATA["
      "function place() { var b = document.getElementById('r').getBoundingClientRect(),"
      "  l = document.getElementById('r').getClientRects()[0];"
      "  return [Math.round(b.left), Math.round(b.top), Math.round(l.top)].join(); }"
      "document.documentElement.addEventListener('click', function () {"
      "  var before = place(); window.scrollTo(0, 200); window.status = before + '|' + place() + '|' + pageYOffset;"
      "}, false);"
      "]]></script></svg>",
      "svg");
  Click(Point{100, 100});
  Settle();
  EXPECT_EQ(ScriptStatus(), "10,300,300|10,300,300|200");
}

// An SVG element's own style works as an HTML element's: a script that hides the drawing through it or paints a
// shape through it changes what is shown, and the style and the computed style read back what it set.
TEST_F(SvgElementPageTest, AScriptChangesAnSvgElementThroughItsStyle) {
  LoadHtml(
      "<html xmlns='http://www.w3.org/1999/xhtml'><body style='margin: 0'>"
      "<svg xmlns='http://www.w3.org/2000/svg' id='hidden' width='50' height='50'>"
      "<rect width='50' height='50' fill='red'/></svg><br/>"
      "<svg xmlns='http://www.w3.org/2000/svg' width='50' height='50'><rect id='r' width='50' height='50' fill='red'/>"
      "</svg><script><![CDATA["
      "var s = document.getElementById('hidden'), r = document.getElementById('r');"
      "s.style.display = 'none'; r.style.fill = 'blue';"
      "window.status = [s.style == s.style, s.style.display, r.getAttribute('style'),"
      "  getComputedStyle(s, '').display].join('|');"
      "]]></script></body></html>",
      "xhtml");
  EXPECT_EQ(ScriptStatus(), "true|none|fill: blue|none");
  EXPECT_EQ(CountPixels(Rect{0, 0, 200, 200}, 0xFF0000u), 0);
  EXPECT_GT(CountPixels(Rect{0, 0, 200, 200}, 0x0000FFu), 2000);
}

}  // namespace
}  // namespace torvi
