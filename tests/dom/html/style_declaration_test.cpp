/*
 * Checks the style object of an element from scripts: how property writes, the style attribute and
 * the read-only currentStyle relate. Most tests share one div in e and its style in s, and the
 * scripts of a test run in order on the declarations left so far. The page test at the end starts
 * from parsed markup instead, where the attribute's own spelling can be compared with the values
 * read from it.
 */
#include "dom/nodes/node_test.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

class StyleDeclarationTest : public NodeTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(Run(u"var e = document.appendChild(document.createElement('div')); var s = e.style; 'ok'"), "ok");
  }
};

TEST_F(StyleDeclarationTest, WritesReachTheStyleAttributeAndReadBack) {
  // A value that does not parse leaves the old one standing, and an unknown property name adds
  // nothing, so the length stays 2. The priority is matched without regard to case and reads back
  // in lower case. Writing cssText replaces all earlier declarations.
  const ScriptCase cases[] = {
      {u"s === e.style", "true"},
      {u"s.color = 'red'; s.color + '|' + s.getPropertyValue('COLOR') + '|' + e.getAttribute('style')",
       "red|red|color: red"},
      {u"s.marginLeft = '3px'; s.length + s[1] + '[' + s[99] + ']'", "2margin-left[]"},
      {u"s.color = 'no such colour'; s.color", "red"},
      {u"s.setProperty('bogus-name', '1', ''); s.length", "2"},
      {u"s.setProperty('width', '5px', 'ImPoRtAnT'); s.getPropertyPriority('width')", "important"},
      {u"s.removeProperty('color') + '|' + s.color + '|' + s.removeProperty('color')", "red||"},
      {u"s.cssText = 'top: 1px'; e.getAttribute('style')", "top: 1px"},
      {u"s.cssText = ''; s.length", "0"},
      {u"s.expando = 4; s.expando", "4"},
      {u"e.currentStyle === e.currentStyle", "true"},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(Run(c.script), c.expected) << ToUtf8(c.script);
}

TEST_F(StyleDeclarationTest, ReadOnlyFormsAndWrongUsesAreRefused) {
  EXPECT_EQ(Code(u"s.length = 3"), "7");
  EXPECT_EQ(Code(u"e.currentStyle.color = 'red'"), "7");
  EXPECT_EQ(Code(u"e.currentStyle.setProperty('color', 'red', '')"), "7");
  // No declarations can be listed through currentStyle here: the length is 0, and index 0 and
  // cssText are both empty.
  EXPECT_EQ(Run(u"var c = e.currentStyle; c.length + '[' + c[0] + c.cssText + ']'"), "0[]");
}

TEST_F(StyleDeclarationTest, PixelAndPositionNamesReadAndWriteNumbers) {
  // A pos write keeps the unit of the present value where it is em, % or px, but 2ex becomes 4pt,
  // and with no value the unit is px. A pixel write rounds down to a whole number: 100.7 gives
  // 100px and -2.5 gives -3px.
  const ScriptCase cases[] = {
      {u"[typeof s.pixelTop, s.pixelTop, typeof s.posTop, s.posTop].join()", "number,0,number,0"},
      {u"s.width = '3em'; s.posWidth = 2; [s.width, s.posWidth, typeof s.posWidth].join()", "2em,2,number"},
      {u"s.pixelWidth = 100.7; [s.width, s.pixelWidth, s.posWidth].join()", "100px,100,100"},
      {u"s.height = '50%'; s.posHeight = 12.5; s.height", "12.5%"},
      {u"s.top = '2ex'; s.posTop = 4; s.top", "4pt"},
      {u"s.posLeft = 1.5; s.left", "1.5px"},
      {u"s.pixelRight = '7'; [s.right, s.pixelRight].join()", "7px,7"},
      {u"s.pixelBottom = -2.5; s.bottom", "-3px"},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(Run(c.script), c.expected) << ToUtf8(c.script);
  EXPECT_EQ(Code(u"e.currentStyle.pixelWidth = 3"), "7");
}

TEST_F(StyleDeclarationTest, ItemNamesTheDeclarationsAndValueObjectsAreNotOffered) {
  // Indexes 2, 1.5 and -1 name no declaration and yield empty text, hence the bare brackets.
  EXPECT_EQ(Run(u"s.color = 'red'; s.marginTop = '1px';"
                u"[s.item(0), s.item(1), '[' + s.item(2) + s.item(1.5) + s.item(-1) + ']', e.currentStyle.item(0)]"
                u".join()"),
            "color,margin-top,[],");
  EXPECT_EQ(Code(u"s.item(Infinity)"), "9");
  // The refusal comes before the arguments and the this object are looked at, so these three calls
  // fail alike.
  EXPECT_EQ(Code(u"s.getPropertyCSSValue('color')"), "9");
  EXPECT_EQ(Code(u"s.getPropertyCSSValue()"), "9");
  EXPECT_EQ(Code(u"s.getPropertyCSSValue.call({})"), "9");
  // Unlike getPropertyCSSValue, item looks at `this` first.
  EXPECT_EQ(Run(u"try { s.item.call({}, 0) } catch (x) { x.code != 9 }"), "true");
}

TEST_F(StyleDeclarationTest, PropertyWritesTellAttributeListenersOfTheStyleAttribute) {
  // Three events are expected from six calls. Writing the same colour again and removing an absent
  // property report nothing. The pixelWidth write has no entry of its own, but its 5px shows up in
  // the previous value of the next event.
  RunAsThread(
      u"var seen = [];"
      u"e.addEventListener('DOMAttrModified', function (m) {"
      u"  seen.push(m.attrName + ' ' + m.attrChange + ' [' + m.prevValue + '] [' + m.newValue + ']') }, false);"
      u"s.color = 'red'; s.pixelWidth = 5; s.color = 'red'; s.setProperty('top', '1px', '');"
      u"s.removeProperty('top'); s.removeProperty('top');");
  EXPECT_EQ(Run(u"seen.join('; ')"),
            "style 2 [] [color: red]; style 1 [color: red; width: 5px] [color: red; width: 5px; top: 1px]; "
            "style 1 [color: red; width: 5px; top: 1px] [color: red; width: 5px]");
}

class StyleOnAPageTest : public PageTest {};

// An element's own style text is its attribute as the author wrote it, and follows later writes of the attribute,
// among them a text written to the element's style.
TEST_F(StyleOnAPageTest, InlineCssTextIsTheStyleAttribute) {
  // The raw text keeps its capitals and double semicolon while s.color reads "blue". Replacing the
  // attribute drops the colour, and assigning text to p.style writes through to the same object,
  // so p.style === s still holds.
  LoadHtml(
      "<p id=p style='COLOR:Blue;;'>x</p><script>var p = document.getElementById('p'), s = p.style;"
      "var seen = [s.cssText, s.color];"
      "p.setAttribute('style', 'top:2px'); seen.push(s.cssText, s.top, s.color);"
      "p.removeAttribute('style'); seen.push('[' + s.cssText + ']', s.length);"
      "p.style = 'left:3px'; seen.push(p.getAttribute('style'), s.left, p.style === s);"
      "status = seen.join('|')</script>");
  EXPECT_EQ(ScriptStatus(), "COLOR:Blue;;|blue|top:2px|2px||[]|0|left:3px|3px|true");
}

}  // namespace
}  // namespace torvi
