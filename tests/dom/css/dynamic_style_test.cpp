/*
 * Checks that a change to the tree, to text, to a form control or to a frame's size reaches the
 * styles that depend on it. Each page script makes its changes and reads computed values in
 * between, so a style left stale shows as a wrong entry at a known place in the output. Most tests
 * go through Run, which sets up the page and its short helpers; the frame test builds its own page
 * because it needs a second document.
 */
#include <gtest/gtest.h>

#include "support/engine/page_test.h"

namespace torvi {
namespace {

/// The page gives every rule its own z-index, changes the tree and writes what the computed z-index of an element
/// became, one check after the other.
class DynamicStyleTest : public PageTest {
 protected:
  // Rules go into the sheet and changes into the script, where box, out, add and z are at hand.
  // The changes push their values into out, which ends up as one line with spaces between the
  // values.
  std::string Run(const std::string& rules, const std::string& changes) {
    // The universal rule has no specificity, so an element that none of the given rules match
    // reads 0 and any matching rule wins over it.
    LoadHtml("<style>* { position: absolute; z-index: 0 } " + rules +
             "</style><div id=box></div><p id=out></p><script>"
             "var box = document.getElementById('box'), out = [];"
             "function add(tag) { return box.appendChild(document.createElement(tag)); }"
             "function z(e) { return getComputedStyle(e, null).zIndex; }" +
             changes + "; document.getElementById('out').textContent = out.join(' ');</script>");
    return ToUtf8(ById("out").GetTextContent());
  }
};

TEST_F(DynamicStyleTest, ASiblingThatComesOrGoesRestylesTheOthers) {
  // With a and b present only b is last, giving 0 1. Alone, a matches both rules, and the later of
  // two equally specific ones wins, giving 2. Moving b to the front makes a the last child again,
  // giving 0 1.
  EXPECT_EQ(Run("p:last-child { z-index: 1 } p:only-child { z-index: 2 }",
                "var a = add('p'), b = add('p'); out.push(z(a), z(b));"
                "box.removeChild(b); out.push(z(a));"
                "box.appendChild(b); out.push(z(a), z(b));"
                "box.insertBefore(b, a); out.push(z(b), z(a))"),
            "0 1 2 0 1 0 1");
  // At first a is both first child and second span from the end, and the later rule gives 4. A
  // third span makes b the second from the end, so it turns to 3. The em then takes the first
  // place from a, which is now the third span from the end and falls to 0.
  EXPECT_EQ(Run("span:nth-last-of-type(2) { z-index: 3 } span:first-child { z-index: 4 }",
                "var a = add('span'), b = add('span'); out.push(z(a), z(b));"
                "add('i'); add('span'); out.push(z(a), z(b));"
                "box.insertBefore(document.createElement('em'), a); out.push(z(a))"),
            "4 0 4 3 0");
}

// Elements deep inside the siblings that follow a change are cascaded again, also when many changes come before the
// next restyle, when marked subtrees lie inside each other and when a node leaves a marked subtree before it.
TEST_F(DynamicStyleTest, ChangesBeforeOneRestyleReachTheDescendantsOfLaterSiblings) {
  // The second rule is more specific than the first, and the third more than both. So b starts at
  // 3 in the first div, drops to 2 once a p precedes that div, and stays at 2 after moving into e,
  // which also follows a p. Near the end moved reads 3, since d is the first child again, and f
  // reads 1 by the adjacent p. Removing that p leaves no p before e, so b and f read 0.
  EXPECT_EQ(Run("#box > p + div b { z-index: 1 } #box > p ~ div i b { z-index: 2 } #box > div:first-child b { z-index: "
                "3 } i:empty { z-index: 4 }",
                "var d = add('div'), e = add('div'), b = d.appendChild(document.createElement('i'))"
                ".appendChild(document.createElement('b')), c = e.appendChild(document.createElement('b'));"
                "out.push(z(b), z(c));"
                "for (var i = 0; i < 3; i++) box.removeChild(box.insertBefore(document.createElement('p'), d));"
                "var p = box.insertBefore(document.createElement('p'), d); out.push(z(b), z(c));"
                "box.insertBefore(document.createElement('p'), e); d.appendChild(document.createElement('p'));"
                "e.insertBefore(b.parentNode, c); out.push(z(b), z(c));"
                "box.removeChild(p); box.appendChild(document.createElement('p'));"
                "var moved = e.removeChild(c), f = e.appendChild(document.createElement('b')); d.appendChild(moved);"
                "out.push(z(b), z(moved), z(f));"
                "box.removeChild(e.previousSibling); b.parentNode.appendChild(document.createElement('u'));"
                "out.push(z(b), z(f))"),
            "3 0 2 0 2 1 2 3 1 0 0");
}

TEST_F(DynamicStyleTest, ChildrenAndTextDecideWhetherAnElementIsEmpty) {
  // A text node counts only when it has characters: the empty one leaves box at 5, a single space
  // takes it to 0, and clearing the data brings 5 back.
  EXPECT_EQ(Run("#box:empty { z-index: 5 }",
                "out.push(z(box)); var s = add('span'); out.push(z(box));"
                "box.removeChild(s); out.push(z(box));"
                "var t = box.appendChild(document.createTextNode('')); out.push(z(box));"
                "t.data = ' '; out.push(z(box)); t.data = ''; out.push(z(box))"),
            "5 0 5 5 0 5");
}

TEST_F(DynamicStyleTest, ARadioThatAnotherOneUnchecksStopsMatchingChecked) {
  // The shared name puts both radios in one group. The script never unchecks b itself; checking a
  // does that, and b has to lose its style with it.
  EXPECT_EQ(Run(":checked { z-index: 6 }",
                "var a = add('input'), b = add('input'); a.type = b.type = 'radio'; a.name = b.name = 'r';"
                "b.checked = true; out.push(z(a), z(b)); a.checked = true; out.push(z(a), z(b), b.checked)"),
            "0 6 6 0 false");
}

TEST_F(DynamicStyleTest, AFrameAnswersItsMediaQueriesAtTheSizeThatItWasJustGiven) {
  // The width changes in the outer document and the style is read in the inner one within the same
  // script, so the read itself has to bring the frame's size up to date. Against the 50px limit
  // the widths 0, 100 and 10 give no match, a match and no match.
  LoadHtml(
      "<iframe id=f style='width: 0; height: 0'></iframe><p id=out></p><script>"
      "var frame = document.getElementById('f'), doc = frame.contentDocument, out = [];"
      "var style = doc.createElement('style'); doc.getElementsByTagName('head')[0].appendChild(style);"
      "style.appendChild(doc.createTextNode('@media (min-width: 50px) { p { text-transform: uppercase } }'));"
      "var p = doc.body.appendChild(doc.createElement('p'));"
      "function read() { out.push(doc.defaultView.getComputedStyle(p, null).textTransform); }"
      "read(); frame.style.width = '100px'; read(); frame.style.width = '10px'; read();"
      "document.getElementById('out').textContent = out.join(' ');</script>");
  EXPECT_EQ(ToUtf8(ById("out").GetTextContent()), "none uppercase none");
}

}  // namespace
}  // namespace torvi
