/*
 * Runs scripts on attributes, attribute nodes, the attribute map, character data and the
 * implementation object, and compares the text of each result or the number of the DOM exception.
 * SetUp gives every test a new div as the global e, which has no parent. Scripts within a test
 * share their globals and the state of e, so a check often relies on what the ones before it left.
 * Many results are arrays joined to text, where null and undefined both show as nothing between
 * two commas.
 */
#include <chrono>

#include "dom/nodes/node_test.h"

namespace torvi {
namespace {

class ElementAttributesTest : public NodeTest {
 protected:
  void SetUp() override { ASSERT_EQ(Run(u"var e = document.createElement('div'); 'ok'"), "ok"); }
};

TEST_F(ElementAttributesTest, AttributeMethodsFollowTheNamespaceRules) {
  // The namespace methods look up by local name: asking for 'b:k' finds what 'a:k' set, since the
  // prefix plays no part. Without a namespace, 'ID' finds 'id' on this HTML element, and
  // setAttribute takes even '1 x' as a name. removeAttribute also takes away script's own
  // properties such as _mark and 0, but leaves tagName.
  const ScriptCase cases[] = {
      {u"String(e.getAttribute('title'))", "null"},
      {u"e.setAttribute('title', ''); e.getAttribute('title')", ""},
      {u"e.setAttribute('id', 'x'); e.getAttribute('ID')", "x"},
      {u"e.setAttribute('1 x', 'y'); e.getAttribute('1 x')", "y"},
      {u"e.setAttributeNS(null, 'plain', 'p'); e.getAttributeNS(null, 'plain') + e.hasAttributeNS('', 'plain')",
       "ptrue"},
      {u"e.setAttributeNS('urn:a', 'a:k', 'v'); [e.getAttributeNS('urn:a', 'k'), e.getAttributeNS('urn:a', 'b:k'),"
       u" e.getAttributeNodeNS('urn:a', 'k').prefix].join()",
       "v,v,a"},
      {u"e.setAttribute('gone', '1'); e.removeAttribute('gone'); e.hasAttribute('gone')", "false"},
      {u"e.setAttribute('title', 't'); delete e.title; e.hasAttribute('title')", "false"},
      {u"e._mark = 1; e[0] = 2; e.kept = 3; e.removeAttribute('_mark'); e.removeAttribute('0');"
       u" e.removeAttribute('tagName'); [typeof e._mark, typeof e[0], e.kept, e.tagName].join()",
       "undefined,undefined,3,DIV"},
      {u"e.tagName + String(e.namespaceURI) + e.localName", "DIVnulldiv"},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(Run(c.script), c.expected) << ToUtf8(c.script);
  // A prefix without a namespace is refused both in setting and in reading, and the empty string
  // counts as no namespace just as null does.
  EXPECT_EQ(Code(u"e.setAttributeNS(null, 'a:b', 'v')"), "14");
  EXPECT_EQ(Code(u"e.getAttributeNS('', 'a:b')"), "14");
}

// The element methods answer for elements only: a text node or the document is refused as their this.
TEST_F(ElementAttributesTest, ElementMethodsRefuseAnotherNodeAsThis) {
  ASSERT_EQ(Run(u"var text = document.createTextNode('t'); 'ok'"), "ok");
  for (const char16_t* script :
       {u"e.getAttribute.call(text, 'x')", u"e.setAttribute.call(text, 'x', 'y')",
        u"e.hasAttributeNS.call(document, null, 'x')", u"e.getElementsByTagName.call(text, 'p')",
        u"e.contains.call(document, e)", u"e.getAttributeNode.call(text, 'x')"})
    EXPECT_EQ(Code(script), "7") << ToUtf8(script);
}

TEST_F(ElementAttributesTest, NamesKeepTheirCaseInXmlDocuments) {
  MakeDocument(true);
  // Case counts here: the attribute set as 'id' isn't found as 'ID', unlike on the HTML element of
  // the first test.
  EXPECT_EQ(Run(u"var x = document.createElementNS('urn:x', 'p:Item'); x.setAttribute('id', '1');"
                u"[x.tagName, x.localName, x.prefix, x.namespaceURI, String(x.getAttribute('ID'))].join()"),
            "p:Item,Item,p,urn:x,null");
  // Without a namespace the whole name stays the element's name, colon and all.
  EXPECT_EQ(Run(u"var y = document.createElement('p:x');"
                u"[y.tagName, y.localName, String(y.prefix), String(y.namespaceURI)].join()"),
            "p:x,p:x,null,null");
}

TEST_F(ElementAttributesTest, AttrNodesAreKeptAndLetGoOfTheirElement) {
  // The second and last fields are null: once removed, the attribute has no owner and the element
  // no longer finds it. The node that script holds keeps the value 'old'.
  EXPECT_EQ(Run(u"e.setAttribute('title', 'old'); var a = e.getAttributeNode('title');"
                u"var same = a == e.getAttributeNode('title'); e.removeAttribute('title');"
                u"[same, a.ownerElement, a.value, a.specified, e.getAttributeNode('title')].join()"),
            "true,,old,true,");
  // setAttributeNode answers the node it replaces, here null because e had no lang yet. The last
  // field is empty too, as createAttribute gives no local name.
  EXPECT_EQ(Run(u"var n = document.createAttribute('lang'); n.value = 'fi';"
                u"[e.setAttributeNode(n), e.getAttribute('lang'), n.ownerElement == e, n.localName].join()"),
            ",fi,true,");
  // Now n is the replaced node: it comes back without an owner but still with 'fi', while lang on
  // e reads as empty because r has had no value set.
  EXPECT_EQ(Run(u"var r = document.createAttribute('lang'); var old = e.setAttributeNode(r);"
                u"[old == n, old.ownerElement, old.value, e.getAttribute('lang')].join()"),
            "true,,fi,");
  // r still belongs to e, so another element can't take it (10, attribute in use) and can't remove
  // it either (8, not found).
  EXPECT_EQ(Code(u"document.createElement('i').setAttributeNode(r)"), "10");
  EXPECT_EQ(Code(u"document.createElement('i').removeAttributeNode(r)"), "8");
  // The refusals above left r on e, so writing its value changes the attribute that e reports.
  EXPECT_EQ(Run(u"r.value = 'en'; e.getAttribute('lang')"), "en");
}

TEST_F(ElementAttributesTest, AttributesMapShowsTheElementsAttributes) {
  // Index 3 is one past the end: m[3] and item(3) both join as empty. Removing a name that isn't
  // there also gives an empty field and throws nothing.
  EXPECT_EQ(Run(u"e.setAttribute('a', '1'); e.setAttribute('b', '2'); e.setAttribute('c', '3');"
                u"var m = e.attributes;"
                u"[m === e.attributes, m.length, m[3], m.item(3), m.getNamedItem('b').value,"
                u" m.removeNamedItem('none'), m.item(0).name].join()"),
            "true,3,,,2,,a");
  EXPECT_EQ(Code(u"e.attributes.setNamedItem(document.createTextNode('t'))"), "8");
  EXPECT_EQ(Code(u"e.attributes.length = 1"), "7");
  // A null namespace is no namespace, so attributes set without one are found.
  EXPECT_EQ(Run(u"e.attributes.getNamedItemNS(null, 'a').value"), "1");
  // An attribute named 'length' hides the map's count, so this check has to stay last: after it,
  // e.attributes.length is an attribute node and no number.
  EXPECT_EQ(Run(u"e.setAttribute('length', 'L'); e.attributes.length.value"), "L");
}

// An element with very many attributes: setting each again, taking each by its place or as a node, and removing
// each took time in proportion to all of them, and a setAttribute of a present name made a node that nobody asked
// for. The nodes taken are the element's own, found again by name in any case, and let go as their attributes go.
TEST_F(ElementAttributesTest, VeryManyAttributesAndTheirNodesTakeLinearTime) {
  const auto started = std::chrono::steady_clock::now();
  // Setting a name again keeps its place, so nodes[i] is the node of 'a' + i. Removing the even
  // ones leaves 25000. For i = 0 the owner is null, so !null is true and equals i % 2 == 0, which
  // adds nothing to bad; nodes[0] still reads 'w0' after its removal.
  EXPECT_EQ(Run(u"var n = 50000, m = e.attributes, i, bad = 0;"
                u"for (i = 0; i < n; i++) e.setAttribute('a' + i, 'v');"
                u"for (i = 0; i < n; i++) e.setAttribute('a' + i, 'w' + i);"
                u"var nodes = [];"
                u"for (i = 0; i < m.length; i++) nodes.push(m.item(i));"
                u"for (i = 0; i < n; i++) if (e.getAttributeNode('A' + i) !== nodes[i] || nodes[i].value != 'w' + i)"
                u"  bad++;"
                u"for (i = 0; i < n; i += 2) e.removeAttribute('a' + i);"
                u"for (i = 0; i < n; i++) if (!nodes[i].ownerElement != (i % 2 == 0)) bad++;"
                u"[m.length, bad, nodes[0].value, e.getAttributeNode('a1') === nodes[1]].join()"),
            "25000,0,w0,true");
  // Quadratic work took minutes even optimised; unoptimised and under the sanitizers the linear work takes tens of
  // seconds.
#ifdef TORVI_SANITIZE
  constexpr auto kBound = std::chrono::seconds(90);
#else
  constexpr auto kBound = std::chrono::seconds(20);
#endif
  // This is elapsed time, not processor time, so other load on the machine counts against the
  // bound as well.
  EXPECT_LT(std::chrono::steady_clock::now() - started, kBound);
}

TEST_F(ElementAttributesTest, CharacterDataEditsByUnits) {
  // One text node goes through the cases in turn. A count past the end is cut to what is there,
  // and fractions are dropped: (1.9, 2.9) acts as (1, 2) and gives 'bc'. After deleteData leaves
  // 'a', inserting 'xyz' makes 'axyz' and replacing one unit at 1 makes 'a-yz'. Null is stored as
  // the word 'null', and a surrogate pair counts as two units.
  const ScriptCase cases[] = {
      {u"var t = document.createTextNode('abcdef'); t.substringData(2, 100)", "cdef"},
      {u"t.substringData(6, 1)", ""},
      {u"t.substringData(1.9, 2.9)", "bc"},
      {u"t.deleteData(1, 1000); t.data", "a"},
      {u"t.insertData(1, 'xyz'); t.replaceData(1, 1, '-'); t.data", "a-yz"},
      {u"t.appendData('!'); [t.data, t.length, t.nodeName].join()", "a-yz!,5,#text"},
      {u"t.data = null; t.data", "null"},
      {u"document.createTextNode('\\ud83d\\ude00').length", "2"},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(Run(c.script), c.expected) << ToUtf8(c.script);
  // t now holds 'null', four units, so offset 7 lies past the end and gives the index error. An
  // offset equal to the length is allowed, as (6, 1) on 'abcdef' showed.
  EXPECT_EQ(Code(u"t.substringData(7, 0)"), "1");
  // NaN is refused with 9 and not taken as offset 0.
  EXPECT_EQ(Code(u"t.substringData(NaN, 1)"), "9");
  EXPECT_EQ(Code(u"t.length = 1"), "7");
}

TEST_F(ElementAttributesTest, SplitAndWholeText) {
  EXPECT_EQ(Run(u"var a = e.appendChild(document.createTextNode('hello'));"
                u"var b = a.splitText(2); [a.data, b.data, a.nextSibling == b, e.childNodes.length].join()"),
            "he,llo,true,2");
  // Splitting a CDATA section yields a plain text node, type 3. At offset 0 the section stays
  // behind empty, and wholeText still reads across it: 'he', 'llo', '' and 'CD' give helloCD.
  EXPECT_EQ(Run(u"var c = e.appendChild(document.createCDATASection('CD')).splitText(0);"
                u"[c.nodeType, c.previousSibling.data, c.data, a.wholeText].join()"),
            "3,,CD,helloCD");
  // Splitting at the very end is allowed and gives an empty text. As lone has no parent, the new
  // node gets none either.
  EXPECT_EQ(Run(u"var lone = document.createTextNode('xy'); var rest = lone.splitText(2);"
                u"[lone.data, rest.data, rest.parentNode].join()"),
            "xy,,");
  // A range in the text that stays keeps its place; one in the text that moves out ends where the text now does.
  EXPECT_EQ(Run(u"var t = document.createDocumentFragment().appendChild(document.createTextNode('hello'));"
                u"var r = document.createRange(); r.setStart(t, 1); r.setEnd(t, 4); t.splitText(2);"
                u"[r.startOffset, r.endOffset].join()"),
            "1,2");
  // The whole run of adjacent texts, CDATA section included, is replaced: b alone stays, though it
  // was the second of four children.
  EXPECT_EQ(Run(u"[b.replaceWholeText('new') == b, e.childNodes.length, e.firstChild.data].join()"), "true,1,new");
  // An empty replacement removes the whole run, b and 'z' alike, and answers null; the next check
  // relies on e being empty afterwards.
  EXPECT_EQ(Run(u"e.appendChild(document.createTextNode('z')); String(b.replaceWholeText(''))"), "null");
  EXPECT_EQ(Run(u"e.childNodes.length"), "0");
  EXPECT_EQ(Run(u"String(document.createTextNode('alone').replaceWholeText(''))"), "null");
}

TEST_F(ElementAttributesTest, ProcessingInstructionsAreNoCharacterData) {
  EXPECT_EQ(Run(u"var pi = document.createProcessingInstruction('t', 'd'); pi.data = 'e';"
                u"[pi.target, pi.nodeName, pi.data, typeof pi.length, pi.nodeType].join()"),
            "t,t,e,undefined,7");
  EXPECT_EQ(Code(u"pi.target = 'x'"), "7");
  // The text method refuses the instruction as its this, even though both kinds of node have data.
  EXPECT_EQ(Code(u"document.createTextNode('').substringData.call(pi, 0, 1)"), "7");
}

TEST_F(ElementAttributesTest, ImplementationAnswersItsFeatures) {
  // Feature names match in any case, while the version has to be one that the feature supports:
  // Core passes with 2.0 and fails with 1.1. A null or empty version asks about the name alone. An
  // empty root name with no document type makes a document without a root element. The last case
  // leaves t inside x for the check after the loop.
  const ScriptCase cases[] = {
      {u"document.implementation.hasFeature('core', '2.0')", "true"},
      {u"document.implementation.hasFeature('HTML', '3.0')", "false"},
      {u"document.implementation.hasFeature('xPath', null)", "true"},
      {u"document.implementation.hasFeature('LS', '2.0')", "false"},
      {u"document.implementation.hasFeature('org.w3c.svg', '1.0')", "true"},
      {u"document.implementation.hasFeature('org.w3c.dom.svg.static', '')", "true"},
      {u"document.implementation.hasFeature('org.w3c.svg', '2.0')", "false"},
      {u"document.implementation.hasFeature('CORE', '1.1')", "false"},
      {u"document.implementation.getFeature('org.w3c.svg.static', '1.1') == document.implementation", "true"},
      {u"document.implementation.getFeature('RANGE', '2.0') == document.implementation", "true"},
      {u"String(document.implementation.getFeature('nothing', ''))", "null"},
      {u"e.isSupported('Core', '2.0')", "true"},
      {u"var d = document.implementation.createDocument(null, '', null); [d.nodeName, d.documentElement, d.async]",
       "#document,,true"},
      {u"var t = document.implementation.createDocumentType('r', 'pub', 'sys');"
       u"var x = document.implementation.createDocument('urn:r', 'r', t);"
       u"[x.doctype == t, t.ownerDocument == x, x.documentElement.namespaceURI, t.name, t.publicId].join()",
       "true,true,urn:r,r,pub"},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(Run(c.script), c.expected) << ToUtf8(c.script);
  EXPECT_EQ(Code(u"document.implementation.createDocument(null, 'again', t)"), "9");
  // createElement checks its name, unlike setAttribute, which took '1 x' in the first test.
  EXPECT_EQ(Code(u"document.createElement('1a')"), "5");
  EXPECT_EQ(Code(u"document.createElementNS(null, 'a:b')"), "14");
  // The xmlns namespace is reserved for names that are xmlns or have it as prefix, so 'b' can't be
  // in it.
  EXPECT_EQ(Code(u"document.createElementNS('http://www.w3.org/2000/xmlns/', 'b')"), "14");
  // The event group name is taken in the plural and in lower case, but the singular 'mouseevent'
  // below is refused. A newly created event has an empty type.
  EXPECT_EQ(Run(u"[document.createEvent('mouseevents') + '', document.createEvent('Event').type].join()"),
            "[object MouseEvent],");
  EXPECT_EQ(Code(u"document.createEvent('mouseevent')"), "9");
}

}  // namespace
}  // namespace torvi
