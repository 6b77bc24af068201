#include <gtest/gtest.h>

#include "support/engine/page_test.h"

namespace torvi {
namespace {

/// Each page works on the paragraph "p", which holds the text ab, a B holding cd, and the text ef, and writes what
/// it found into the element "out", one "|" between two. show() writes a subtree compactly: B(cd) for an element.
class RangeTest : public PageTest {
 protected:
  std::string Run(const std::string& checks) {
    LoadHtml(
        "<p id=p>ab<b>cd</b>ef</p><div id=out></div>"
        "<script>function code(f) { try { f(); return 'none'; } catch (e) { return e.code || e.message; } }"
        "function show(n) { if (n.nodeType == 3) return n.data; if (n.nodeType == 8) return '!' + n.data;"
        " var s = ''; for (var c = n.firstChild; c; c = c.nextSibling) s += show(c);"
        " return n.nodeType == 11 ? '[' + s + ']' : n.nodeName + '(' + s + ')'; }"
        "function at(r) { return show(r.startContainer) + ' ' + r.startOffset + ' ' + show(r.endContainer) + ' ' +"
        " r.endOffset; }"
        "var p = document.getElementById('p'), t1 = p.firstChild, b = t1.nextSibling, t2 = b.firstChild,"
        " t3 = p.lastChild, out = [], r = document.createRange();" +
        checks + "; document.getElementById('out').textContent = out.join('|');</script>");
    return ToUtf8(ById("out").GetTextContent());
  }
};

TEST_F(RangeTest, BoundaryPointsAndTheirErrors) {
  const struct {
    const char* checks;
    const char* expected;
  } cases[] = {
      {"out.push(r.collapsed, r.startContainer === document, r.commonAncestorContainer === document, r.endOffset)",
       "true|true|true|0"},
      // An end before the start collapses onto the end, a start after the end onto the start.
      {"r.setStart(t3, 1); r.setEnd(t2, 1); out.push(at(r)); r.setEnd(t3, 2); r.setStart(p, 3); out.push(at(r))",
       "cd 1 cd 1|P(abB(cd)ef) 3 P(abB(cd)ef) 3"},
      {"out.push(code(function () { r.setStart(t1, 3); }), code(function () { r.setStart(t1, NaN); }));"
       "r.setStart(t1, 1.9); out.push(r.startOffset, code(function () { r.selectNode(document); }));"
       "r.selectNodeContents(document); out.push(r.startContainer === document, r.endOffset)",
       "1|9|1|2|true|1"},
      {"var f = document.createDocumentFragment(); f.appendChild(document.createTextNode('xyz'));"
       "r.selectNodeContents(p); r.setStart(f.firstChild, 2); out.push(at(r), r.commonAncestorContainer === "
       "f.firstChild)",
       "xyz 2 xyz 2|true"},
      {"r.setStart(t1, 1); r.setEnd(t3, 1); var s = document.createRange(); s.selectNode(b);"
       "out.push(r.compareBoundaryPoints(Range.START_TO_END, s), r.compareBoundaryPoints(Range.END_TO_START, s));"
       "out.push(s.compareBoundaryPoints(Range.START_TO_START, r), code(function () { r.compareBoundaryPoints(4, s); "
       "}));"
       "out.push(r.comparePoint(t2, 1), r.comparePoint(p, 0), r.comparePoint(t3, 2), r.intersectsNode(b))",
       "1|-1|1|9|0|-1|1|true"},
      {"p.insertBefore(document.createComment('no'), b); r.setStart(t1, 1); r.setEnd(t3, 1);"
       "out.push(r.toString(), String(r.cloneRange(1)), r.cloneRange().toString(), "
       "RangeException.INVALID_NODE_TYPE_ERR);"
       "r.detach(); out.push(code(function () { return r.startContainer; }), code(function () { r.toString(); }))",
       "bnocde|undefined|bnocde|2|11|11"},
      // The exception itself carries the codes, so a script can tell which one it caught.
      {"try { r.setEndBefore(document); } catch (e) { out.push(e.code == e.INVALID_NODE_TYPE_ERR, e.code,"
       " e.BAD_BOUNDARYPOINTS_ERR, e.message, e.name, e instanceof RangeException, e instanceof Error); }",
       "true|2|1|INVALID_NODE_TYPE_ERR|RangeException|true|true"},
  };
  for (const auto& each : cases) EXPECT_EQ(Run(each.checks), each.expected) << each.checks;
}

TEST_F(RangeTest, BoundaryPointsFollowTheTree) {
  const struct {
    const char* checks;
    const char* expected;
  } cases[] = {
      // A child inserted exactly at the end lies after the range, so deleteContents leaves it.
      {"r.selectNodeContents(p); p.appendChild(document.createTextNode('gh')); r.deleteContents(); out.push(show(p))",
       "P(gh)"},
      // At the start it lies inside; before the start it moves the start.
      {"r.setStart(p, 1); r.setEnd(p, 2); p.insertBefore(document.createTextNode('x'), b);"
       "p.insertBefore(document.createTextNode('y'), t1); out.push(r.startOffset, r.endOffset, r.toString())",
       "2|4|xcd"},
      // Removing the node that holds a point moves it to the parent, at the removed node's place.
      {"r.setStart(t2, 1); r.setEnd(t3, 1); p.removeChild(b); out.push(at(r), r.commonAncestorContainer === p)",
       "P(abef) 1 ef 1|true"},
      {"r.setStart(t2, 1); r.setEnd(t2, 2); document.body.removeChild(p);"
       "out.push(r.startContainer === document.body, r.startOffset, r.collapsed)",
       "true|0|true"},
      {"r.setStart(t1, 1); r.setEnd(t1, 2); t1.appendData('zz'); out.push(r.endOffset); t1.deleteData(0, 2);"
       "out.push(r.startOffset, r.endOffset); r.setEnd(t1, 2); t1.insertData(0, 'q'); t1.insertData(1, 'w');"
       "out.push(r.startOffset, r.endOffset)",
       "2|0|0|0|4"},
  };
  for (const auto& each : cases) EXPECT_EQ(Run(each.checks), each.expected) << each.checks;
}

TEST_F(RangeTest, ContentOperations) {
  const struct {
    const char* checks;
    const char* expected;
  } cases[] = {
      {"r.setStart(t1, 1); r.setEnd(t2, 1); out.push(String(r.deleteContents()), show(p), at(r), r.collapsed)",
       "null|P(aB(d)ef)|P(aB(d)ef) 1 P(aB(d)ef) 1|true"},
      {"r.setStart(t1, 1); r.setEnd(t2, 1); out.push(show(r.extractContents()), show(p))", "[bB(c)]|P(aB(d)ef)"},
      {"r.setStart(t1, 1); r.setEnd(t3, 1); out.push(show(r.extractContents()), show(p))", "[bB(cd)e]|P(af)"},
      {"r.setStart(t2, 1); r.setEnd(t3, 1); out.push(show(r.cloneContents()), show(p), at(r))",
       "[B(d)e]|P(abB(cd)ef)|cd 1 ef 1"},
      {"r.setStart(t1, 1); r.setEnd(t1, 2); out.push(show(r.extractContents()), show(p), String(r.deleteContents(1)))",
       "[b]|P(aB(cd)ef)|undefined"},
      {"r.setStart(t3, 1); r.insertNode(document.createElement('i')); out.push(show(p), p.childNodes.length)",
       "P(abB(cd)eI()f)|5"},
      {"r.setStart(p, 1); r.insertNode(document.createComment('c')); out.push(show(p))", "P(ab!cB(cd)ef)"},
      // insertNode does nothing but for exactly one argument, which it only then checks.
      {"r.setStart(p, 1); out.push(String(r.insertNode()), String(r.insertNode('x', 1)), show(p),"
       " code(function () { r.insertNode('x'); }))",
       "undefined|undefined|P(abB(cd)ef)|6"},
      // Inserted into text, the node lies inside the range, which keeps the text that the split moved on.
      {"r.setStart(t3, 1); r.setEnd(t3, 2); var x = document.createElement('i'); x.textContent = 'x';"
       "r.insertNode(x); out.push(show(p), at(r), r.toString(), r.collapsed);"
       "r.setStart(t1, 1); r.setEnd(t2, 1); r.insertNode(document.createTextNode('y')); out.push(r.toString())",
       "P(abB(cd)eI(x)f)|e 1 f 1|xf|false|ybc"},
      {"r.setStart(t1, 1); r.setEnd(t3, 1); var u = document.createElement('u'); r.surroundContents(u);"
       "out.push(show(p)); r.setStart(t1, 0); r.setEnd(t2, 1);"
       "out.push(code(function () { r.surroundContents(document.createElement('s')); }))",
       "P(aU(bB(cd)e)f)|1"},
  };
  for (const auto& each : cases) EXPECT_EQ(Run(each.checks), each.expected) << each.checks;
}

TEST_F(RangeTest, ContextualFragments) {
  // HTML is parsed as if inside the start's element; an XML document reads well-formed markup with the prefixes in
  // scope at the start, and nothing from malformed markup.
  EXPECT_EQ(Run("r.setStart(t2, 1); var f = r.createContextualFragment('<i>x</i>y<script>out.push(1)<\\/script>');"
                "out.push(show(f), f.firstChild.ownerDocument === document);"
                "var x = new DOMParser().parseFromString('<a:r xmlns:a=\"urn:a\"/>', 'text/xml'), xr = x.createRange();"
                "xr.selectNodeContents(x.documentElement); var g = xr.createContextualFragment('<a:i>1</a:i>2');"
                "out.push(show(g), g.firstChild.namespaceURI, xr.createContextualFragment('<a:i>').childNodes.length);"
                "xr.detach(); out.push(code(function () { xr.createContextualFragment('z'); }))"),
            "[I(x)ySCRIPT(out.push(1))]|true|[a:i(1)2]|urn:a|0|11");
}

TEST_F(RangeTest, TheWindowSelectionThroughRanges) {
  EXPECT_EQ(Run("var s = getSelection(); out.push(s.rangeCount, s.anchorNode, s.isCollapsed, s.getRangeAt(0).collapsed,"
                " s.getRangeAt(1), '[' + s + ']');"
                "r.setStart(t1, 1); r.setEnd(t3, 1); s.addRange(r);"
                "out.push(s.rangeCount, s.toString(), s.anchorNode === t1, s.anchorOffset, s.focusNode === t3, "
                "s.focusOffset);"
                "var other = document.createRange(); other.selectNodeContents(t2); s.addRange(other); out.push(s + '');"
                "var g = s.getRangeAt(0); out.push(g.startContainer === t1, g.endOffset, s.containsNode(b, true));"
                "s.collapseToEnd(); out.push(s.isCollapsed); s.collapse(t1, 100);"
                "var q = document.createRange(); q.setStart(t1, 0); q.setEnd(t1, 1); s.addRange(q); s.extend(t2, 1);"
                "out.push(s.toString()); s.removeAllRanges(); out.push(s.rangeCount, s.focusOffset)"),
            "0||true|true||[]|1|bcde|true|1|true|1|bcde|true|1|false|true|abc|0|0");
}

TEST_F(RangeTest, ListenersThatChangeTheTreeDuringAnOperation) {
  // The removal's listener runs while deleteContents waits; it changes the tree under the range, which the
  // operation notices when it resumes. A listener that only looks lets it finish.
  EXPECT_EQ(Run("var seen = 0, busy; p.addEventListener('DOMNodeRemoved', function () { seen++;"
                " busy = code(function () { r.setStart(p, 0); }); }, false);"
                "function message(f) { try { f(); return 'none'; } catch (e) { return e.message; } }"
                "r.selectNodeContents(p); r.deleteContents(); out.push(show(p), seen, busy);"
                "var q = document.createElement('q'); q.appendChild(document.createTextNode('1'));"
                "q.appendChild(document.createTextNode('2')); document.body.appendChild(q);"
                "q.addEventListener('DOMNodeRemoved', function () { q.appendChild(document.createTextNode('3')); },"
                " false); r.selectNodeContents(q); out.push(message(function () { r.deleteContents(); }), show(q))"),
            "P()|3|2|UNEXPECTED_MUTATION_ERR|Q(123)");
}

}  // namespace
}  // namespace torvi
