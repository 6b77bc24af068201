/*
 * Runs script in a loaded page to check node iterators and tree walkers: their order, masks,
 * filters, errors and behaviour when the tree changes. A test hands a fragment of script to the
 * fixture, which wraps it in a page with a fixed small tree and reads back one joined string. The
 * expected strings depend on that tree, whose document order is t, a, #x, b, #y, !c, d, e, #z. The
 * helpers name() and code() turn nodes and thrown errors into short words, so one comparison
 * covers a whole series of moves.
 */
#include <gtest/gtest.h>

#include "support/engine/page_test.h"

namespace torvi {
namespace {

/// Each page walks the tree of "t" and writes what it found into the element "out", one "|" between two.
class TraversalTest : public PageTest {
 protected:
  // The fragment is pasted into the page's last script, after t and out exist, and a semicolon is
  // added behind it. An error that it does not catch skips the final write, so "out" stays empty
  // and the comparison fails. Changing the markup changes the expected strings of the tests here.
  std::string Run(const std::string& checks) {
    LoadHtml(
        "<div id=t><p id=a>x<b id=b>y</b></p><!--c--><p id=d><i id=e>z</i></p></div><p id=out></p>"
        "<script>function code(f) { try { f(); return 'none'; } catch (e) { return e.code; } }"
        "function name(n) { return n === null ? 'null' : n === undefined ? 'undef' : n.nodeType == 1 ? n.id || "
        "n.nodeName :"
        " n.nodeType == 3 ? '#' + n.data : n.nodeType == 8 ? '!' + n.data : n.nodeName; }"
        "var t = document.getElementById('t'), out = [];" +
        checks + "; document.getElementById('out').textContent = out.join('|');</script>");
    return ToUtf8(ById("out").GetTextContent());
  }
};

TEST_F(TraversalTest, NodeIteratorOrderDirectionAndMasks) {
  // Turning round gives the same node again, since the iterator stands between nodes: after t
  // comes t, then t once more going forward. Elements and comments make the mask 1 + 128 = 129.
  // For an iterator, rejecting a hides a alone, so its child b still appears. A mask of -1 reads
  // back as the unsigned 4294967295.
  const struct {
    const char* checks;
    const char* expected;
  } cases[] = {
      {"var it = document.createNodeIterator(t, NodeFilter.SHOW_ALL, null, false);"
       "out.push(name(it.nextNode()), name(it.previousNode()), name(it.nextNode()), name(it.nextNode()));"
       "out.push(name(it.previousNode()), name(it.previousNode()))",
       "t|t|t|a|a|t"},
      {"var it = document.createNodeIterator(t, NodeFilter.SHOW_TEXT, null, false), n, s = '';"
       "while ((n = it.nextNode())) s += name(n); out.push(s, name(it.nextNode()))",
       "#x#y#z|null"},
      {"var it = document.createNodeIterator(t, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_COMMENT,"
       " function (n) { return n.id == 'a' ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT; }, false), n, s = '';"
       "while ((n = it.nextNode())) s += name(n) + ' '; out.push(s, it.whatToShow, it.root === t)",
       "t b !c d e |129|true"},
      {"out.push(NodeFilter.SHOW_ALL, NodeFilter.FILTER_SKIP, code(function () {"
       " document.createNodeIterator(null, 1, null, false); }), document.createTreeWalker(t, -1, null, "
       "false).whatToShow)",
       "4294967295|3|9|4294967295"},
      // The four arguments are required, and whatToShow must be a finite number.
      {"out.push(code(function () { document.createTreeWalker(t); }),"
       " code(function () { document.createNodeIterator(t, NaN, null, false); }))",
       "6|9"},
  };
  for (const auto& each : cases) EXPECT_EQ(Run(each.checks), each.expected) << each.checks;
}

// The iterator passes t and a, then its filter answers true for b; the fourth call asks about b
// again, which gives the second undef. A value thrown by a filter reaches the caller unchanged,
// and the walker still stands on t.
TEST_F(TraversalTest, FilterAnswersThatAreNoVerdict) {
  // An object's acceptNode is asked; true is no verdict, so the move gives undefined and stays where it was.
  EXPECT_EQ(Run("var it = document.createNodeIterator(t, 1, { acceptNode: function (n) { return n.id == 'b' ? true :"
                " 1; } }, false);"
                "out.push(name(it.nextNode()), name(it.nextNode()), name(it.nextNode()), name(it.nextNode()));"
                "var thrown = document.createTreeWalker(t, 1, function () { throw 'boom'; }, false);"
                "try { thrown.firstChild(); out.push('no'); } catch (e) { out.push(e); }"
                "out.push(name(thrown.currentNode))"),
            "t|a|undef|undef|boom|t");
}

TEST_F(TraversalTest, TreeWalkerMovesWithRejectAndSkip) {
  // Mask 129 hides text. In the first row the walk from t jumps over a to !c, and going back from
  // !c ends at t. In the second row b takes a's place, so the same step back ends at b, whose only
  // child is a text; that is why the last two moves give null there and d and e in the first row.
  const struct {
    const char* filter;
    const char* expected;
  } cases[] = {
      // Rejecting a hides its subtree from every move; skipping it shows its children in its place.
      {"n.id == 'a' ? 2 : 1", "!c|e|d|!c|d|!c|t|d|e"},
      {"n.id == 'a' ? 3 : 1", "b|e|d|!c|d|!c|b|null|null"},
  };
  for (const auto& each : cases) {
    EXPECT_EQ(Run(std::string("var w = document.createTreeWalker(t, 129, function (n) { return ") + each.filter +
                  "; }, false);"
                  "out.push(name(w.nextNode())); w.currentNode = document.getElementById('d');"
                  "out.push(name(w.lastChild()), name(w.parentNode()), name(w.previousSibling()));"
                  "w.currentNode = t; out.push(name(w.lastChild()), name(w.previousNode()), name(w.previousNode()));"
                  "out.push(name(w.lastChild()), name(w.firstChild()))"),
              each.expected)
        << each.filter;
  }
}

// The current node may be set outside the root, and the parent move then climbs from body to HTML.
// A number as current node gives code 9, and writing root gives 7. The filter calls its own walker
// just once, guarded by inner; that call fails with 11, while the outer move still ends at a.
TEST_F(TraversalTest, CurrentNodeWritesAndBusyWalkers) {
  EXPECT_EQ(Run("var w = document.createTreeWalker(t, 1, null, false);"
                "w.currentNode = document.body; out.push(name(w.currentNode), name(w.parentNode()));"
                "out.push(code(function () { w.currentNode = 3; }), code(function () { w.root = t; }));"
                "var inner, nested = document.createTreeWalker(t, 1, function (n) {"
                " if (!inner) inner = code(function () { nested.nextNode(); }); return 1; }, false);"
                "out.push(name(nested.nextNode()), inner)"),
            "BODY|HTML|9|7|a|11");
}

// Removing a, with the iterator just past b, puts it back at t, so the next node is d. The second
// iterator had turned round at d; with d gone nothing follows, hence null, and going back gives t.
// After detach even reading root fails with 11.
TEST_F(TraversalTest, IteratorFollowsRemovalsAndDetach) {
  // After a nextNode the reference moves back; before the next move it steps forward over the removed subtree.
  EXPECT_EQ(Run("var it = document.createNodeIterator(t, 1, null, false);"
                "it.nextNode(); it.nextNode(); out.push(name(it.nextNode()));"
                "var a = document.getElementById('a'); t.removeChild(a); out.push(name(it.nextNode()));"
                "out.push(name(it.previousNode()), name(it.previousNode()));"
                "var back = document.createNodeIterator(t, 1, null, false); back.nextNode(); back.nextNode();"
                "back.previousNode(); t.removeChild(document.getElementById('d'));"
                "out.push(name(back.nextNode()), name(back.previousNode()));"
                "it.detach(); out.push(code(function () { it.nextNode(); }), code(function () { return it.root; }))"),
            "b|d|d|t|null|t|11|11");
}

// The fourth move reaches d after t, a and b. Two children remain in t, the paragraph a and the
// comment.
TEST_F(TraversalTest, IteratorGivesTheNodeItsFilterAcceptsAndRemoves) {
  // The filter takes d out of the tree while it accepts it; the move still ends with d.
  EXPECT_EQ(Run("var it = document.createNodeIterator(t, 1, function (n) {"
                " if (n.id == 'd') t.removeChild(n); return 1; }, false);"
                "it.nextNode(); it.nextNode(); it.nextNode(); out.push(name(it.nextNode()), t.childNodes.length)"),
            "d|2");
}

}  // namespace
}  // namespace torvi
