/*
 * Checks the script side of HTML elements: their classes, reflected attributes, link parts,
 * geometry, markup and node removal. The tests run scripts in a document that has a root element
 * but no layout, and compare the resulting strings or exception codes. Most keep their cases in a
 * table whose scripts share globals, so a case may depend on those before it and the order
 * matters. The last tests repeat markup writes under garbage collection and with listeners that
 * change the tree midway.
 */
#include "dom/nodes/node_test.h"

namespace torvi {
namespace {

// Gives each test a document with an html root and a script function, build, that appends an
// element and returns it.
class HtmlElementTest : public NodeTest {
 protected:
  void SetUp() override {
    // The text goes into the new element before that element joins its parent, so a listener on
    // the parent hears one insertion, not two. An empty or omitted text adds no text node.
    ASSERT_EQ(Run(u"document.appendChild(document.createElement('html'));"
                  u"function build(parent, tag, text) { var e = document.createElement(tag);"
                  u"  if (text) e.appendChild(document.createTextNode(text)); parent.appendChild(e); return e; } 'ok'"),
              "ok");
  }
};

// Related names share a class, as h3 does with the other headings, and an unknown name still makes
// an element. A span has no align of its own, so the write makes a plain script property and sets
// no attribute.
TEST_F(HtmlElementTest, ElementsGetTheClassOfTheirName) {
  const ScriptCase cases[] = {
      {u"String(document.createElement('table'))", "[object HTMLTableElement]"},
      {u"String(document.createElement('h3'))", "[object HTMLHeadingElement]"},
      {u"String(document.createElement('blockquote'))", "[object HTMLQuoteElement]"},
      {u"String(document.createElement('span'))", "[object HTMLElement]"},
      {u"String(document.createElement('no-such'))", "[object HTMLUnknownElement]"},
      {u"var s = document.createElement('span'); s.align = 'left'; s.align + s.hasAttribute('align')", "leftfalse"},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(Run(c.script), c.expected) << ToUtf8(c.script);
}

// A missing attribute reads as a default that depends on the property: -1 for maxLength, 0 for
// size, 1 for colSpan. Numbers in attributes are read from their leading digits, so ' 12px' gives
// 12, and written fractions are cut towards zero, so -3.9 gives -3. A boolean property follows the
// truth of the value: 'yes' sets the attribute and 0 removes it.
TEST_F(HtmlElementTest, PropertiesReflectTheirAttributes) {
  const ScriptCase cases[] = {
      {u"var d = document.createElement('div'); d.className = 'a b'; d.getAttribute('class')", "a b"},
      {u"d.setAttribute('title', 't'); d.title + d.align", "t"},
      {u"var i = document.createElement('input'); i.maxLength + ',' + i.size", "-1,0"},
      {u"i.setAttribute('maxlength', ' 12px'); i.maxLength", "12"},
      {u"i.tabIndex = 3.9; i.getAttribute('tabindex')", "3"},
      {u"i.tabIndex = -3.9; i.tabIndex", "-3"},
      {u"i.defaultValue = 5; i.getAttribute('value')", "5"},
      {u"i.disabled = 'yes'; i.disabled + ',' + i.hasAttribute('disabled')", "true,true"},
      {u"i.disabled = 0; i.disabled + ',' + i.hasAttribute('disabled')", "false,false"},
      {u"var c = document.createElement('td'); c.colSpan + ',' + c.rowSpan + ',' + c.noWrap", "1,1,false"},
      {u"document.createElement('ol').start", "1"},
      {u"var l = document.createElement('label'); l.htmlFor = 'x'; l.getAttribute('for')", "x"},
      {u"var f = document.createElement('form'); f.encoding = 'text/plain'; f.enctype", "text/plain"},
      {u"var cv = document.createElement('canvas'); cv.width + 'x' + cv.height", "300x150"},
      {u"var h = document.createElement('html'); document.documentElement.appendChild(h);"
       u"String(h.parentElement == document.documentElement) + d.parentElement",
       "truenull"},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(Run(c.script), c.expected) << ToUtf8(c.script);
  // The d from the table is still a global here; writing its parentElement raises code 7, no
  // modification allowed.
  EXPECT_EQ(Code(u"d.parentElement = d"), "7");
}

// The pathname comes without its leading slash, and an address that names no port still reports 80
// while host leaves it out. Link parts belong to link elements only, so a div with an href has no
// hash. An embed gives back the width as a number.
TEST_F(HtmlElementTest, LinksImagesMapsAndScriptsShowTheirParts) {
  const ScriptCase cases[] = {
      {u"var a = document.createElement('a'); a.href = 'http://h.example:8080/p/q?x=1#top';"
       u"[a.host, a.hostname, a.pathname, a.port, a.protocol, a.search, a.hash].join()",
       "h.example:8080,h.example,p/q,8080,http:,?x=1,#top"},
      {u"a.href = 'http://h.example/p'; a.host + ',' + a.port + ',' + a.hash + ',' + String(a)",
       "h.example,80,,http://h.example/p"},
      {u"var d = document.createElement('div'); d.setAttribute('href', 'http://x/'); typeof d.hash", "undefined"},
      {u"a.text = 'go'; a.text + a.childNodes.length", "go1"},
      {u"var i = document.createElement('img'); i.complete + ',' + i.lowsrc", "true,"},
      {u"i.lowsrc = 'small.png'; i.getAttribute('lowsrc')", "small.png"},
      {u"var m = document.createElement('map'); m.appendChild(document.createElement('area'));"
       u"m.appendChild(document.createElement('area')); m.areas.length",
       "2"},
      {u"var s = document.createElement('script'); s.text = 'var x;'; s.text + s.childNodes.length", "var x;1"},
      {u"var f = document.createElement('iframe'); String(f.contentDocument) + String(f.contentWindow)", "nullnull"},
      {u"var o = document.createElement('object'); o.contentDocument = 1; String(o.contentDocument)", "null"},
      {u"o.contentWindow = 1; o.form = 1; String(o.contentWindow) + String(o.form)", "nullnull"},
      {u"var fo = document.createElement('form'); fo.appendChild(o); o.form === fo", "true"},
      {u"var e = document.createElement('embed'); e.width = 30; e.height = '12'; e.src = 'a.svg'; e.type = 't/s';"
       u"[e.getAttribute('width'), e.height, typeof e.width, e.getAttribute('src'), e.type].join()",
       "30,12,number,a.svg,t/s"},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(Run(c.script), c.expected) << ToUtf8(c.script);
  // These read-only members raise code 7, unlike contentDocument, contentWindow and form of an
  // object element, where the write is dropped in silence.
  EXPECT_EQ(Code(u"i.complete = false"), "7");
  EXPECT_EQ(Code(u"m.areas = null"), "7");
  // Neither shows a document yet, let alone an SVG one.
  EXPECT_EQ(Code(u"o.getSVGDocument()"), "9");
  EXPECT_EQ(Code(u"e.getSVGDocument()"), "9");
}

// The document here is no HTML document, so it has no "all" to count in.
TEST_F(HtmlElementTest, SourceIndexOutsideAnHtmlDocument) {
  EXPECT_EQ(Run(u"build(document.documentElement, 'p').sourceIndex"), "-1");
}

// Without a layout every box is empty; the rectangle objects keep their shape all the same.
TEST_F(HtmlElementTest, GeometryOfAnElementWithoutABox) {
  // The null offsetParent and the undefined result of scrollIntoView both join as empty strings,
  // hence the two trailing commas. Writes to left and scrollTop are ignored without an exception,
  // and the list holds one rectangle even though there is no box.
  const ScriptCase cases[] = {
      {u"var e = build(document.documentElement, 'p', 'x');"
       u"[e.offsetWidth, e.clientHeight, e.scrollTop, e.offsetParent, e.scrollIntoView()].join()",
       "0,0,0,,"},
      {u"var r = e.getBoundingClientRect(); r.left = 5; String(r) + r.left + r.right + r.bottom",
       "[object TextRectangle]000"},
      {u"var l = e.getClientRects(); String(l) + l.length + (l.item(0) === l[0]) + String(l[1])",
       "[object TextRectangleList]1trueundefined"},
      {u"e.scrollTop = 50; e.scrollTop", "0"},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(Run(c.script), c.expected) << ToUtf8(c.script);
  // item() is stricter than an index in brackets: l[1] is undefined, but item(1) raises the index
  // error, code 1, and 0.5 is refused rather than cut to 0.
  EXPECT_EQ(Code(u"l.item(0.5)"), "1");
  EXPECT_EQ(Code(u"l.item(1)"), "1");
}

// Tag names are lowercased before comparing, so their case in the markup does not matter. A br
// reads as a newline in innerText, and text written there is never parsed: '<i>' becomes one text
// node. Adjacent positions ignore case and an unknown one such as 'middle' does nothing. The '0'
// goes before em, so em is still the last child when '!' is put after it.
TEST_F(HtmlElementTest, MarkupIsReadAndReplaced) {
  const ScriptCase cases[] = {
      {u"var d = document.createElement('div'); build(d, 'b', 'x'); d.appendChild(document.createTextNode('y'));"
       u"build(d, 'br'); d.innerHTML.toLowerCase()",
       "<b>x</b>y<br>"},
      {u"d.innerText + '|' + d.outerHTML.toLowerCase()", "xy\n|<div><b>x</b>y<br></div>"},
      {u"d.innerText = '<i>'; d.childNodes.length + d.firstChild.data", "1<i>"},
      {u"var p = document.createElement('p'); p.appendChild(d); d.outerText = 'out';"
       u"p.innerHTML + String(d.parentNode)",
       "outnull"},
      {u"build(p, 'em', '1'); p.lastChild.insertAdjacentText('beforeBegin', '0');"
       u"p.lastChild.insertAdjacentText('AFTEREND', '!'); p.insertAdjacentText('afterbegin', '[');"
       u"p.insertAdjacentText('middle', 'x'); p.innerHTML.toLowerCase()",
       "[out0<em>1</em>!"},
      {u"var q = document.createElement('q'); q.insertAdjacentElement('beforeend', document.createTextNode('t'));"
       u"q.innerHTML",
       "t"},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(Run(c.script), c.expected) << ToUtf8(c.script);
  // A lone element has no place for its outer markup, and a document that is not shown parses none.
  EXPECT_EQ(Run(u"var lone = document.createElement('div'); lone.outerHTML = 'x'; lone.outerHTML"), "x");
  EXPECT_EQ(Run(u"lone.innerHTML = '<b></b>'; lone.childNodes.length"), "0");
  // A place beside the element needs a parent, which lone does not have, so this raises code 7.
  EXPECT_EQ(Code(u"lone.insertAdjacentElement('beforebegin', document.createElement('i'))"), "7");
  // An unknown position raises nothing; the call just returns undefined.
  EXPECT_EQ(Run(u"String(lone.insertAdjacentElement('inside', document.createElement('i')))"), "undefined");
}

TEST_F(HtmlElementTest, RemoveNodeKeepsOrMovesTheChildren) {
  // Without an argument the children take the place of the removed element: 'b' and i move up
  // between 'a' and 'd'.
  EXPECT_EQ(Run(u"var p = document.createElement('p'); p.appendChild(document.createTextNode('a'));"
                u"var b = build(p, 'b', 'b'); build(b, 'i', 'c'); p.appendChild(document.createTextNode('d'));"
                u"b.removeNode(); p.innerHTML.toLowerCase()"),
            "ab<i>c</i>d");
  // Neighbouring texts are not merged, so the children are 'a', 'b', i, 'd' and index 2 is i. A
  // true argument removes the element with its children, so 'c' goes too.
  EXPECT_EQ(Run(u"var i = p.childNodes[2]; String(i.removeNode(1) === i) + p.innerHTML.toLowerCase()"), "trueabd");
  EXPECT_EQ(Run(u"var s = build(p, 's', 'e'); String(s.removeNode() === s) + p.innerHTML.toLowerCase()"), "trueabde");
  // An element without a parent has nothing to be removed from, and the call returns undefined
  // instead of the element.
  EXPECT_EQ(Run(u"var x = document.createElement('b'); String(x.removeNode())"), "undefined");
}

// Writes made of several node operations keep the tree whole with a collection after every step.
TEST_F(HtmlElementTest, MarkupWritesUnderCollectionStress) {
  // Setting innerText drops both i elements, and '4' follows as a second text. The u then holds a
  // b, and removing u without its children leaves that b in its place.
  const char16_t* script =
      u"var d = build(document.documentElement, 'div'); build(d, 'i', '1'); build(d, 'i', '2');"
      u"d.innerText = '3'; d.insertAdjacentText('beforeend', '4'); build(build(d, 'u'), 'b', '5');"
      u"d.lastChild.removeNode(false); d.innerHTML.toLowerCase()";
  // The plain run sets the result that the run under collection must match.
  const std::string plain = Run(script);
  EXPECT_EQ(plain, "34<b>5</b>");
  // Takes the first result out of the document, so that the second run starts from the same tree.
  ASSERT_EQ(Run(u"document.documentElement.removeChild(d); 'ok'"), "ok");
  EXPECT_EQ(Run(script, true), plain);
}

// Listeners that edit the tree run while a write waits; the write then finishes where it stood.
TEST_F(HtmlElementTest, MarkupWritesResumeAfterListenersThatEditTheTree) {
  // The comment is appended from inside the insertion of 'new', so innerText ends with two
  // children. Removing b first moves its text 'x' out and then drops b, which gives one removal
  // and one insertion before 'removed B'. The listener tests for 'new' so that moving 'x' adds no
  // second comment, and 'x' stays the last child.
  RunAsThread(
      u"var d = build(document.documentElement, 'div'); build(d, 'i', '1'); var log = [];"
      u"d.addEventListener('DOMNodeRemoved', function (e) { log.push('removed ' + e.target.nodeName); }, false);"
      u"d.addEventListener('DOMNodeInserted', function (e) {"
      u"  log.push('inserted ' + e.target.nodeName);"
      u"  if (e.target.nodeType == 3 && e.target.data == 'new') d.appendChild(document.createComment('c'));"
      u"}, false);"
      u"d.innerText = 'new'; log.push('then ' + d.childNodes.length);"
      u"build(d, 'b', 'x').removeNode(); log.push('moved ' + d.lastChild.nodeName);");
  // The log is a global, so a separate script can read it after the thread has run.
  EXPECT_EQ(Run(u"log.join()"),
            "removed I,inserted #text,inserted #comment,then 2,inserted B,removed #text,inserted #text,removed B,"
            "moved #text");
}

}  // namespace
}  // namespace torvi
