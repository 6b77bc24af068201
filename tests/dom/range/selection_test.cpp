/*
 * Checks text selection as scripts see it: the window's selection, document.selection with its
 * text ranges, and the selection offsets of fields. SetUp loads one page whose script leaves its
 * variables as globals, and Run sends further scripts into that page. Variables, field values and
 * selections therefore last from one Run to the next within a test, and the order of the calls
 * matters. Drag makes a selection with the pointer instead of a script.
 */
#include <gtest/gtest.h>

#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/nodes/node_values.h"
#include "dom/range/dom_range.h"
#include "support/engine/page_test.h"

namespace torvi {
namespace {

/// A line of text "p" to select with the stylus, a text field "f" and a text area "a"; Run gives what a script
/// run in the page after the user's doing writes into "out".
class SelectionTest : public PageTest {
 protected:
  // The script's variables stay global for every later Run. code(g) gives the code of what g
  // throws, its message if the code is zero or absent, and 'none' if nothing is thrown. A test
  // that calls LoadHtml again loses all of this.
  void SetUp() override {
    LoadHtml(
        "<body style='margin: 0; font-size: 20px'><p id=p style='margin: 0'>abcdefghij</p>"
        "<input id=f value=hello><textarea id=a>one two</textarea><input type=checkbox id=c><div id=out></div>"
        "<script>var p = document.getElementById('p'), t = p.firstChild, f = document.getElementById('f'),"
        " a = document.getElementById('a'), s = getSelection(), out = [];"
        "function code(g) { try { g(); return 'none'; } catch (e) { return e.code || e.message; } }</script>");
  }
  // Empties out, runs the script and joins what it pushed with "|". The last statement is wrapped
  // in void so that the address yields undefined; a javascript: address that yields a string would
  // replace the page with it. Variables the script declares become globals of the page.
  std::string Run(const std::string& script) {
    LoadUrl("javascript:void(out = []);" + script +
            ";void(document.getElementById('out').textContent = out.join('|'))");
    Settle();
    return ToUtf8(ById("out").GetTextContent());
  }
  // Goes to the end in two moves, the first to half the horizontal distance at the starting
  // height: from x 100 to x 0 it passes x 50.
  void Drag(Point from, Point to) {
    PressPointer(from);
    MovePointer({(from.x + to.x) / 2, from.y});
    MovePointer(to);
    ReleasePointer(to);
    Settle();
  }
};

TEST_F(SelectionTest, ABackwardSelectionKeepsItsDirection) {
  const Rect line = RectOf("p");
  const int y = line.y + line.height / 2;
  // From one pixel inside the right edge to one pixel inside the left, so the press lies later in
  // the line than the release.
  Drag({line.x + line.width - 1, y}, {line.x + 1, y});
  // The anchor stays where the press was, so it exceeds the focus, while the range still runs from
  // the earlier point to the later. The length is only compared with 5, because the exact letters
  // hit depend on the font.
  EXPECT_EQ(Run("var g = s.getRangeAt(0); out.push(s.anchorOffset > s.focusOffset, s.anchorNode === t,"
                " g.startOffset < g.endOffset, g.toString() == s.toString(), s.toString().length > 5)"),
            "true|true|true|true|true");
  // Extending a backward selection moves its focus, the earlier point; collapsing to the start keeps that point.
  EXPECT_EQ(Run("var anchor = s.anchorOffset; s.extend(t, 2);"
                "out.push(s.anchorOffset == anchor, s.focusOffset, s.getRangeAt(0).startOffset);"
                "s.collapseToStart(); out.push(s.anchorOffset, s.focusOffset, s.isCollapsed, s.rangeCount)"),
            "true|2|2|2|2|true|1");
}

TEST_F(SelectionTest, ScriptsSelectForwardAndExtendACaret) {
  // From a caret at 2, extending to 6 selects cdef. Extending to 1, before the anchor, does not
  // turn the selection around: anchor and focus both end up at 1, as a caret.
  EXPECT_EQ(Run("s.collapse(t, 2); out.push(s.isCollapsed, s.rangeCount); s.extend(t, 6); out.push(s + '');"
                "s.extend(t, 1); out.push(s.anchorOffset, s.focusOffset, s.isCollapsed)"),
            "true|1|cdef|1|1|true");
  // Offsets 1 to 4 of the line give bcd, and body is created while that is selected. The next Run
  // uses body again, so the two must stay in this order; there body.text still reads bcd after the
  // whole paragraph has been selected through it.
  EXPECT_EQ(Run("s.removeAllRanges(); out.push(document.selection.type, s.rangeCount);"
                "var r = document.createRange(); r.setStart(t, 1); r.setEnd(t, 4); s.addRange(r);"
                "var body = document.selection.createRange();"
                "out.push(document.selection.type, document.selection === document.selection, body.text,"
                " body.parentElement() === p, String(body.move('character', 1)))"),
            "None|0|Text|true|bcd|true|undefined");
  // A body range takes an element's text and shows it as the selection.
  EXPECT_EQ(Run("s.removeAllRanges(); body.moveToElementText(p); body.select(); out.push(s + '', body.text);"
                "out.push(code(function () { body.moveToElementText(document.implementation.createHTMLDocument('x')"
                ".body) }), code(function () { body.moveToElementText(5) }))"),
            "abcdefghij|bcd|4|6");
}

TEST_F(SelectionTest, TextRangesOfControlsCoverTheirValue) {
  // The moves return how far they got: from the start of hello, moveStart by 10 stops at 5. Moving
  // by 2 leaves an empty range at 2, and moveEnd by 2 then covers ll. With both ends drawn in by
  // one, the range covers ell, and writing EYYY gives hEYYYo. A range made over the whole of hi
  // covers all of other once the value changes. In setSelectionRange(4, 1) the end wins and gives
  // 1 to 4 the right way round, and an end set to 0 stops at the start.
  const struct {
    const char* script;
    const char* expected;
  } cases[] = {
      {"var r = f.createTextRange(); out.push(r.text, r.move('character', 2), r.text == '', r.moveEnd('CHARACTER', 2),"
       " r.text)",
       "hello|2|true|2|ll"},
      {"var r = f.createTextRange(); out.push(r.moveStart('character', 10), r.text == '', r.moveEnd('textedit', -1),"
       " r.text)",
       "5|true|-1|"},
      {"var r = f.createTextRange(); r.moveStart('character', 1); r.moveEnd('character', -1); r.text = 'EYYY';"
       " out.push(f.value, r.text == '', code(function () { r.move('word', 1) }), r.duplicate().text == r.text)",
       "hEYYYo|true|9|true"},
      {"f.value = 'hello'; var r = f.createTextRange(); r.collapse(false); out.push(r.moveStart('character', -2), "
       "r.text,"
       " r.parentElement() === f, code(function () { r.moveToElementText(p) }))",
       "-2|lo|true|6"},
      {"f.value = 'hi'; var r = f.createTextRange(); f.value = 'other'; out.push(r.text)", "other"},
      {"var e = document.createElement('input'); out.push(e.createTextRange().moveEnd('textedit', -1),"
       " String(document.getElementById('c').createTextRange()), a.createTextRange().text)",
       "0|undefined|one two"},
      {"f.setSelectionRange(4, 1); out.push(f.selectionStart, f.selectionEnd); f.selectionEnd = 0;"
       " out.push(f.selectionStart, f.selectionEnd, document.selection.createRange().text)",
       "1|4|1|1|"},
  };
  // All cases run in the same page, so a field keeps the value an earlier case gave it; cases that
  // need a certain value set it first.
  for (const auto& c : cases) EXPECT_EQ(Run(c.script), c.expected) << c.script;
}

TEST_F(SelectionTest, AFocusedFieldMakesTheSelectionText) {
  // Offsets 1 to 3 of hello are el. Writing A in their place gives hAlo, and the caret stands at
  // 2, behind the new text.
  EXPECT_EQ(Run("f.focus(); f.setSelectionRange(1, 3); var r = document.selection.createRange();"
                "out.push(document.selection.type, r.parentElement() === f, r.text); r.text = 'A';"
                "out.push(f.value, f.selectionStart)"),
            "Text|true|el|hAlo|2");
  // Offsets beyond a value that shrank, or beyond any value, stop at its end.
  EXPECT_EQ(Run("f.value = 'hello'; var r = f.createTextRange(); f.value = 'h'; r.select();"
                "out.push(f.selectionStart, f.selectionEnd); f.setSelectionRange(100, 1e10); f.selectionStart = -5;"
                "out.push(f.selectionStart, f.selectionEnd)"),
            "0|1|0|1");
  // The text area is not focused by the script. Selecting the range, here two at offsets 4 to 7,
  // is enough to make document.selection refer to it.
  EXPECT_EQ(Run("var r = a.createTextRange(); r.moveStart('character', 4); r.select();"
                "out.push(a.selectionStart, a.selectionEnd, document.selection.createRange().parentElement() === a)"),
            "4|7|true");
}

// What a script selected in a field before the field was shown is still selected once it is.
TEST_F(SelectionTest, AFieldKeepsWhatAScriptSelectedBeforeItWasShown) {
  // Replaces the page of SetUp, since the script has to select while its page is still being
  // loaded.
  LoadHtml(
      "<input id=g value=abcdef><div id=out></div>"
      "<script>document.getElementById('g').setSelectionRange(1, 3)</script>");
  // Moving the start to 4, past the end at 3, takes the end along, which leaves a caret at 4.
  EXPECT_EQ(Run("var g = document.getElementById('g'); out.push(g.selectionStart, g.selectionEnd);"
                "g.selectionStart = 4; out.push(g.selectionStart, g.selectionEnd)"),
            "1|3|4|4");
}

TEST_F(SelectionTest, ARangeEndsWithTheTreeItStandsIn) {
  // r is assigned without var and so becomes a global, which GetName can find by its name below.
  Run("r = document.createRange(); r.selectNodeContents(p)");
  DomEnvironment& environment = *DomEnvironment::Of(Doc().GetScripts());
  const std::optional<EsExportedValue> kept = environment.GetRuntime().GetEngineRuntime().GetName(u"r");
  ASSERT_TRUE(kept);
  auto* range = static_cast<DomRange*>(DomObject::FromEngineObject(AsObject(*kept)));
  // The cast checks nothing by itself, so the pointer and then the kind are tested before the
  // range is used.
  ASSERT_TRUE(range && range->IsA(DomRange::kKind));
  EXPECT_FALSE(range->detached());
  // What a page's end does to its tree; the range must not go on pointing into it.
  environment.ReleaseNodes();
  EXPECT_TRUE(range->detached());
  // The range object still exists, as the script's r names it, but it has let go of its container.
  EXPECT_EQ(range->start().container, nullptr);
}

TEST_F(SelectionTest, OnlyAWindowHasASelectionToGive) {
  // Called on an element or a plain object it throws an exception with code 7. On the window it
  // gives the selection, which is empty and so equals '' when compared as a string.
  EXPECT_EQ(Run("out.push(code(function () { getSelection.call(p); }), code(function () { getSelection.call({}); }),"
                " getSelection.call(window) == '')"),
            "7|7|true");
}

TEST_F(SelectionTest, APageThatHasNotNamedItsDocumentYetHasASelection) {
  // The page of SetUp mentions document in its first statement, so this test loads one whose
  // script calls getSelection without doing so.
  LoadHtml("<p>x</p><script>var s = getSelection(); status = [typeof s, s.rangeCount, s.isCollapsed].join()</script>");
  EXPECT_EQ(ScriptStatus(), "object,0,true");
}

}  // namespace
}  // namespace torvi
