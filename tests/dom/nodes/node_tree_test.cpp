/*
 * Checks DOM tree operations as scripts see them: building, inserting, replacing, cloning,
 * normalizing and live lists. Most tests gather several answers in an array and compare the text
 * that join() makes of it, in which null and undefined become empty fields, so two commas in a row
 * are an expected value. NodeScriptTest starts each test with html > body > p > 'a', and changes
 * made by one Run call are still there for the next call in the same test. Refused operations are
 * compared by the code of the exception.
 */
#include "document/html_element.h"
#include "dom/nodes/dom_html_collection.h"
#include "dom/nodes/node_test.h"

namespace torvi {
namespace {

using NodeTreeTest = NodeTest;

class NodeScriptTest : public NodeTest {
 protected:
  // Top-level `var` makes globals of the runtime, so html, body and p can be used by later Run
  // calls although each call has a context of its own. If the assertion fails, GoogleTest skips
  // the test body.
  void SetUp() override {
    ASSERT_EQ(Run(u"var html = document.appendChild(document.createElement('html'));"
                  u"var body = html.appendChild(document.createElement('body'));"
                  u"var p = body.appendChild(document.createElement('p'));"
                  u"p.appendChild(document.createTextNode('a')); 'ok'"),
              "ok");
  }
  /// The code of the DOMException that `script` throws, or what it gives.
  std::string Code(std::u16string_view script) {
    // Hides NodeTest::Code, whose std::u16string parameter would not accept a string view
    // implicitly. The view is copied because it has to be joined with the wrapper text.
    return Run(u"try { " + std::u16string(script) + u"; 'no exception' } catch (e) { e.code }");
  }
};

// Builds its own tree from the empty document. The 8 is the node type of a comment, and comparing
// html.childNodes with itself checks that two reads give one and the same list object.
TEST_F(NodeTreeTest, BuildsATreeAndWalksIt) {
  EXPECT_EQ(Run(u"var html = document.createElement('html');"
                u"document.appendChild(html);"
                u"var body = html.appendChild(document.createElement('body'));"
                u"body.appendChild(document.createTextNode('a'));"
                u"body.appendChild(document.createComment('c'));"
                u"[document.documentElement == html, body.parentNode == html, body.firstChild.data,"
                u" body.lastChild.nodeType, body.childNodes.length, html.tagName, body.firstChild.nextSibling.nodeName,"
                u" html.childNodes === html.childNodes, document.firstChild == html].join()"),
            "true,true,a,8,2,HTML,#comment,true,true");
}

// Two dashes in a row and a dash at the end cannot be written in an XML comment, so any adjustment
// of the data would show here. All five characters have to survive creation, insertion and
// cloning.
TEST_F(NodeScriptTest, CommentsKeepTheirDataAsGiven) {
  EXPECT_EQ(Run(u"var c = body.appendChild(document.createComment('a--b-'));"
                u"[c.data, c.length, body.lastChild.data, c.cloneNode(false).data].join()"),
            "a--b-,5,a--b-,a--b-");
}

// Code 3 is HIERARCHY_REQUEST_ERR and 8 is NOT_FOUND_ERR. A document takes no second element and
// no text other than white space, a node cannot go below itself or its own descendant, and a
// reference child must be a child of the node called.
TEST_F(NodeScriptTest, InsertionsRefuseWhatTheTreeCannotHold) {
  const ScriptCase cases[] = {
      {u"document.appendChild(document.createElement('x'))", "3"},
      {u"p.appendChild(html)", "3"},
      {u"p.appendChild(p)", "3"},
      {u"document.appendChild(document.createTextNode('text'))", "3"},
      {u"body.removeChild(p.firstChild)", "8"},
      {u"body.insertBefore(document.createElement('i'), p.firstChild)", "8"},
      {u"p.firstChild.appendChild(document.createElement('i'))", "3"},
      {u"document.appendChild(document.createTextNode(' \\n'))", "no exception"},
      {u"p.insertBefore(p.firstChild, p.firstChild)", "no exception"},
  };
  // All rows share one tree, so a row that is accepted can influence the ones after it; the two
  // accepted ones stand last. The streamed script tells which row failed.
  for (const ScriptCase& c : cases) EXPECT_EQ(Code(c.script), c.expected) << ToUtf8(c.script);
}

// The arguments are checked in order before the method runs, and one that must be a node is one.
TEST_F(NodeScriptTest, MethodsRefuseArgumentsOfTheWrongKind) {
  // As a number 'x' becomes NaN, so both substringData rows pass two values that are not finite,
  // and they are refused with 9. A missing or unsuitable node gives 6, and a string as `this`
  // gives 7.
  const ScriptCase cases[] = {
      {u"p.appendChild()", "6"},
      {u"p.appendChild({})", "6"},
      {u"p.insertBefore(document.createElement('i'), 5)", "6"},
      {u"p.insertBefore(document.createElement('i'), {})", "6"},
      {u"p.replaceChild(document.createElement('i'))", "6"},
      {u"p.compareDocumentPosition(p.firstChild.data)", "6"},
      {u"p.appendChild.call(p.firstChild.data, p)", "7"},
      {u"p.firstChild.substringData(Infinity, 'x')", "9"},
      {u"p.firstChild.substringData('x', NaN)", "9"},
      {u"p.firstChild.splitText()", "6"},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(Code(c.script), c.expected) << ToUtf8(c.script);
  // After all the refusals p still has its single text child, so none of the calls did half of its
  // work.
  EXPECT_EQ(Run(u"[p.childNodes.length, p.firstChild.data].join()"), "1,a");
}

// Since body contains p, the first call has to fail with 3, and the text must still be in place
// afterwards. The valid call returns the old child, whose parentNode is then null and forms the
// empty last field.
TEST_F(NodeScriptTest, ReplaceChildChecksTheNewChildBeforeTheOldOneLeaves) {
  EXPECT_EQ(Code(u"p.replaceChild(body, p.firstChild)"), "3");
  EXPECT_EQ(Run(u"[p.childNodes.length, p.firstChild.data].join()"), "1,a");
  EXPECT_EQ(Run(u"var old = p.firstChild; var b = document.createElement('b');"
                u"[p.replaceChild(b, old) == old, p.firstChild == b, old.parentNode].join()"),
            "true,true,");
}

// p had 'a' and gains '1', an empty b and '2': four children, the text 'a12', and B at index 2.
// The call returns the fragment itself, now empty.
TEST_F(NodeScriptTest, FragmentsGiveUpTheirChildrenInOrder) {
  EXPECT_EQ(Run(u"var f = document.createDocumentFragment();"
                u"f.appendChild(document.createTextNode('1')); f.appendChild(document.createElement('b'));"
                u"f.appendChild(document.createTextNode('2'));"
                u"[p.appendChild(f) == f, f.childNodes.length, p.childNodes.length, p.textContent,"
                u" p.childNodes[2].nodeName].join()"),
            "true,0,4,a12,B");
}

TEST_F(NodeScriptTest, TextContentComesInPiecesAndNormalizeJoinsThem) {
  // Doubling takes s from 65,536 to 131,072 characters before it is cut to 70,000. The setter
  // stores at most 32,000 characters in one text node, which gives 32,000 + 32,000 + 6,000.
  EXPECT_EQ(Run(u"var s = 'x'; while (s.length < 70000) s += s; s = s.substring(0, 70000);"
                u"body.textContent = s; var n = body.childNodes;"
                u"[n.length, n[0].length, n[1].length, n[2].length].join()"),
            "3,32000,32000,6000");
  // The empty text node goes and 'a' and 'b' become one node, but the CDATA section, node type 4,
  // is not merged with the text before it. That leaves two children.
  EXPECT_EQ(Run(u"var e = document.createElement('e');"
                u"e.appendChild(document.createTextNode('a')); e.appendChild(document.createTextNode(''));"
                u"e.appendChild(document.createTextNode('b')); e.appendChild(document.createCDATASection('c'));"
                u"e.normalize(); [e.childNodes.length, e.firstChild.data, e.lastChild.nodeType].join()"),
            "2,ab,4");
}

TEST_F(NodeScriptTest, DocumentsOfNoPageAnswerForThemselves) {
  // Without a loaded page the document falls back to fixed answers, such as the start of 1970 for
  // lastModified. Only the type of referrer is compared.
  EXPECT_EQ(Run(u"[document.lastModified, document.dir, document.cookie, document.readyState, document.defaultView,"
                u" document.documentURI, document.ownerDocument, document.nodeType, typeof document.referrer].join()"),
            "January 1, 1970 GMT,,,complete,[object Window],,,9,string");
  // A document made by script has no window, so defaultView is null, and writing its cookie
  // neither throws nor stores anything.
  EXPECT_EQ(Run(u"var made = document.implementation.createDocument(null, 'r', null); made.cookie = 'a=1';"
                u"[made.defaultView, made.cookie, made.lastModified].join()"),
            ",,January 1, 1970 GMT");
  EXPECT_EQ(Code(u"document.documentElement = null"), "7");
  // The list of style sheets is no read-only property: a write is an ordinary one, as for charset.
  EXPECT_EQ(Code(u"document.styleSheets = null"), "no exception");
}

TEST_F(NodeScriptTest, ReadOnlyPropertiesRefuseWrites) {
  EXPECT_EQ(Code(u"p.nodeType = 5"), "7");
  EXPECT_EQ(Code(u"p.tagName = 'q'"), "7");
  // A write to an element's nodeValue is ignored instead of refused, and the value stays null.
  EXPECT_EQ(Run(u"p.nodeValue = 'x'; String(p.nodeValue)"), "null");
  EXPECT_EQ(Run(u"p.custom = 4; p.custom"), "4");
}

TEST_F(NodeScriptTest, ClonesAndPositions) {
  // The deep copy c brings the text along, while the shallow copy s has no children. A copy has no
  // parent until it is inserted, hence the empty field.
  EXPECT_EQ(Run(u"p.setAttribute('title', 't'); var c = p.cloneNode(true), s = p.cloneNode(false);"
                u"[c.textContent, c.getAttribute('title'), s.childNodes.length, c.parentNode,"
                u" c.ownerDocument == document].join()"),
            "a,t,0,,true");
  // Code 9 is NOT_SUPPORTED_ERR.
  EXPECT_EQ(Code(u"document.cloneNode(false)"), "9");
  // The result is a set of bits: body contains p and precedes it, 8 + 2 = 10, and seen from body p
  // is contained and follows, 16 + 4 = 20. Nodes of separate trees give 1 + 32 plus either 2 or 4,
  // so both 35 and 37 are accepted.
  EXPECT_EQ(Run(u"var other = document.implementation.createDocument(null, 'r', null);"
                u"[p.compareDocumentPosition(body), body.compareDocumentPosition(p),"
                u" p.compareDocumentPosition(p), (p.compareDocumentPosition(other.documentElement) | 2) == 35 ||"
                u" p.compareDocumentPosition(other.documentElement) == 37].join()"),
            "10,20,0,true");
}

TEST_F(NodeScriptTest, LiveListsFollowTheTree) {
  // `ps` is fetched once and read on both sides of the insertion, so the change from 1 to 2 shows
  // that it is live. An index given as the string '1' works, and one past the end gives null.
  EXPECT_EQ(
      Run(u"var ps = document.getElementsByTagName('P'); var before = ps.length;"
          u"body.appendChild(document.createElement('p'));"
          u"[before, ps.length, ps.item('1') == body.lastChild, ps.item(5), body.getElementsByTagName('*').length,"
          u" document.getElementsByTagName('html').length].join()"),
      "1,2,true,,2,1");
  // className and the 'class' attribute are the same value, so the second write replaces the
  // first. The order of the names asked for does not matter, and a request of white space alone
  // matches nothing.
  EXPECT_EQ(
      Run(u"p.className = 'ignored'; p.setAttribute('class', 'b a c');"
          u"[document.getElementsByClassName('a b').length, document.getElementsByClassName(' \\t').length].join()"),
      "1,0");
  // A no-break or ideographic space parts an element's class names, while a name asked for is parted at ASCII white
  // space only: such a name is found where its text stands in the attribute between separators.
  EXPECT_EQ(Run(u"p.setAttribute('class', 'a\\u00A0b c\\u3000');"
                u"var names = ['a', 'b', 'c', 'a\\u00A0b', 'c\\u3000', 'c\\u3000 a\\u00A0b'], found = [];"
                u"for (var i = 0; i < names.length; i++) found.push(document.getElementsByClassName(names[i]).length);"
                u"found.join()"),
            "1,1,1,1,1,1");
  EXPECT_EQ(Code(u"body.childNodes.length = 0"), "7");
  // The list can be called like a function, yet typeof reports an object. The final 4 is the
  // list's length, reached through item('length'): html, body and the two p elements present by
  // now.
  EXPECT_EQ(
      Run(u"var all = document.getElementsByTagName('*');"
          u"[typeof all, all + '', all('0') == html, all(0) == html, String(all('none')), all.item('length')].join()"),
      "object,[object NodeList],true,true,null,4");
}

TEST_F(NodeScriptTest, OptionsAreTheOptionsOfTheSelectOnly) {
  // The first option goes directly into the select and the other two into the group, each with a
  // nested option that must not be counted. The group was added first, so in tree order its
  // options have the indexes 0 and 1, and the direct one has index 2.
  ASSERT_EQ(Run(u"var select = body.appendChild(document.createElement('select'));"
                u"var group = select.appendChild(document.createElement('optgroup'));"
                u"for (var i = 0; i < 3; i++) {"
                u"  var o = (i ? group : select).appendChild(document.createElement('option'));"
                u"  o.setAttribute('name', 'n'); o.appendChild(document.createElement('option')); }"
                u"'ok'"),
            "ok");
  DomNode* select = nullptr;
  ASSERT_EQ(Run(u"select.nodeName"), "SELECT");
  // Finds the select from the native side: body is the last child of the root, and the select is
  // the last child of body.
  HtmlElement* body = environment_->GetDocument()->GetDocumentElement()->LastChildActual();
  ASSERT_EQ(environment_->GetNodeObject(*body->LastChildActual(), select), STATUS_OK);
  DomHTMLOptionsCollection* options = nullptr;
  // The collection is made directly over the select's node object and then given a global name so
  // that a script can examine it.
  ASSERT_EQ(DomHTMLOptionsCollection::Make(*runtime_, *select, options), STATUS_OK);
  ASSERT_EQ(runtime_->GetEngineRuntime().PutName(u"options", options->GetEngineObject()), STATUS_OK);
  // All three options have the name 'n', and a lookup by name returns the first in tree order.
  EXPECT_EQ(Run(u"[options + '', options.length, options[0] == group.firstChild, options[2] == select.lastChild,"
                u" options.namedItem('n') == options[0], options.n == options[0]].join()"),
            "[object HTMLOptionsCollection],3,true,true,true,true");
}

}  // namespace
}  // namespace torvi
