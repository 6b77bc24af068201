/*
 * Runs document.evaluate, compiled expressions, namespace resolvers and the selectNodes family as
 * page scripts and compares the text they leave behind. Run() loads a small page, evaluates one
 * case in it and reads back a single string, so that a value and an exception are checked the same
 * way. Four of the tests walk a table of scripts and answers, and two of those put a shared setup
 * in front of each case. The expected answers lean on how String() joins an array: commas between
 * the items, and nothing at all for null or undefined.
 */
#include "support/engine/page_test.h"
#include "support/engine/script_case.h"

namespace torvi {
namespace {

/// Each case runs on a fresh page; the answer is the script's value, or the message and code of what it threw.
class DomXPathTest : public PageTest {
 protected:
  // The case sits in a script element whose type is no script language, so loading the page does
  // not run it; the second script takes its text and evals it. The HTML parser ends that element
  // at the first closing script tag, so a case must not contain one. The paragraph starts as "-",
  // and an answer of just "-" means that the second script wrote nothing.
  std::string Run(std::u16string_view script) {
    LoadHtml(
        "<body><div id=list><p class=a>one</p><p>two</p><!--c--><p title='t'>three</p></div><p id=t>-</p>"
        "<script id=s type='text/x-case'>" +
        ToUtf8(script) +
        "</script><script>"
        "var answer; try { answer = String(eval(document.getElementById('s').text)) }"
        "catch (e) { answer = String(e.message).split(':')[0] + ' ' + e.code }"
        "document.getElementById('t').firstChild.data = answer;</script>");
    Settle();
    return ToUtf8(ById("t").GetTextContent());
  }
};

TEST_F(DomXPathTest, EvaluatesIntoTheResultTypeAskedFor) {
  // The bare numbers are XPathResult constants. With 0 the expression chooses, so count() reports
  // type 1, a number. In the node() case the div has four children: item 2 is the comment, of node
  // type 8, while items -1 and 4 are null and join as nothing, hence "4,8,,". The
  // preceding-sibling axis counts backwards from "three", so p[1] is "two". The last case hands r
  // back as the fifth argument and expects that same object, now holding 2.
  const ScriptCase cases[] = {
      {u"var r = document.evaluate('count(//div/p)', document, null, 0, null); [r.resultType, r.numberValue]", "1,3"},
      {u"document.evaluate('//div/p', document, null, XPathResult.STRING_TYPE, null).stringValue", "one"},
      {u"var r = document.evaluate('//div/p', document, null, 3, null); [r.resultType, r.booleanValue]", "3,true"},
      {u"var r = document.evaluate('//p[@title]/@title', document, null, 9, null).singleNodeValue;"
       u" [r.nodeName, r.value]",
       "title,t"},
      {u"var r = document.evaluate('//div/node()', document, null, 7, null);"
       u" [r.snapshotLength, r.snapshotItem(2).nodeType, r.snapshotItem(-1), r.snapshotItem(4)]",
       "4,8,,"},
      {u"var r = document.evaluate('//div/p', document, null, 5, null), n, s = [];"
       u" while ((n = r.iterateNext())) s.push(n.firstChild.data); s.push(r.iterateNext()); s",
       "one,two,three,"},
      {u"var p = document.getElementById('list').lastChild;"
       u" document.evaluate('preceding-sibling::p[1]', p, null, 2, null).stringValue",
       "two"},
      {u"var e = new XPathEvaluator().createExpression('string(.)', null);"
       u" [e.evaluate(document.getElementById('t'), 2, null).stringValue, "
       u"e.evaluate(document.body.firstChild.firstChild,"
       u" 2, null).stringValue]",
       "-,one"},
      {u"var r = document.evaluate('1', document, null, 1, null), s = document.evaluate('2', document, null, 1, r);"
       u" [r === s, r.numberValue]",
       "true,2"},
  };
  // Every case fails on this one line, so the script is printed to tell which one it was.
  for (const ScriptCase& c : cases) EXPECT_EQ(Run(c.script), c.expected) << ToUtf8(c.script);
}

TEST_F(DomXPathTest, RefusesWhatItCannotServe) {
  // TYPE_ERR stands for a result that does not fit the request: a number read through stringValue,
  // a number asked for as an iterator (4), a snapshot stepped with iterateNext(). Type 10 lies
  // past the last constant and 2.5 is no whole number, so these two give NOT_SUPPORTED_ERR
  // instead. The prefix x fails because the resolver is null.
  const ScriptCase cases[] = {
      {u"document.evaluate('count(//p)', document, null, 0, null).stringValue", "TYPE_ERR 52"},
      {u"document.evaluate('1', document, null, 4, null)", "TYPE_ERR 52"},
      {u"document.evaluate('//p', document, null, 10, null)", "NOT_SUPPORTED_ERR 9"},
      {u"document.evaluate('//p', document, null, 2.5, null)", "NOT_SUPPORTED_ERR 9"},
      {u"document.evaluate('//p[', document, null, 0, null)", "INVALID_EXPRESSION_ERR 51"},
      {u"document.evaluate('//x:p', document, null, 0, null)", "NAMESPACE_ERR 14"},
      {u"document.evaluate('//p', document, null, 0, null).resultType = 1", "NO_MODIFICATION_ALLOWED_ERR 7"},
      {u"var r = document.evaluate('//p', document, null, 7, null); r.iterateNext()", "TYPE_ERR 52"},
      // Borrowed by an object that is no node at all.
      {u"document.evaluate.call({}, '1', document, null, 0, null)", "WRONG_THIS_ERR 7"},
      {u"document.createExpression.call(5, '1', null)", "WRONG_THIS_ERR 7"},
      {u"document.createNSResolver.call({}, document)", "WRONG_THIS_ERR 7"},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(Run(c.script), c.expected) << ToUtf8(c.script);
}

TEST_F(DomXPathTest, AnIteratorIsSpoiledByAChangeButASnapshotIsNot) {
  // Snapshot item 1 is the paragraph "two". After its removal the snapshot still hands it out,
  // while the iterator reports itself invalid and its next step throws code 11. The types 4 and 6
  // are the unordered ones, yet the answer "one" and the choice of item 1 count on document order
  // from them too.
  EXPECT_EQ(Run(u"var i = document.evaluate('//div/p', document, null, 4, null),"
                u" s = document.evaluate('//div/p', document, null, 6, null);"
                u" var first = i.iterateNext().firstChild.data;"
                u" document.getElementById('list').removeChild(s.snapshotItem(1));"
                u" var state = i.invalidIteratorState, item = s.snapshotItem(1).firstChild.data;"
                u" try { i.iterateNext(); } catch (e) { item += ' ' + e.code; } [first, state, item]"),
            "one,true,two 11");
  // Changing a text's data or an attribute is a change of the document too.
  for (const std::u16string_view change : {u"document.getElementById('list').firstChild.firstChild.data = 'uno'",
                                           u"document.getElementById('list').lastChild.setAttribute('title', 'u')",
                                           u"document.getElementById('list').lastChild.removeAttribute('title')"}) {
    // The iterator takes one step before the change, so it is already under way when the document
    // alters. Should the second step not throw, the answer ends in " none" instead of the code.
    EXPECT_EQ(Run(u"var i = document.evaluate('//div/p', document, null, 5, null); i.iterateNext(); " +
                  std::u16string(change) +
                  u"; var state = i.invalidIteratorState; try { i.iterateNext(); state += ' none' }"
                  u" catch (e) { state += ' ' + e.code } state"),
              "true 11")
        << ToUtf8(change);
  }
}

TEST_F(DomXPathTest, ResolvesPrefixesThroughNodesAndScripts) {
  // Both x elements are in urn:a, one by its prefix and one by a default namespace of its own.
  // That is why count(//b:x) gives 2 once a script binds b to urn:a: the names match by namespace,
  // not by prefix.
  const std::u16string_view setup =
      u"var doc = new DOMParser().parseFromString(\"<r xmlns:a='urn:a'><a:x>1</a:x><x xmlns='urn:a'>2</x></r>\","
      u" 'text/xml'); ";
  // A resolver made from the root element finds the prefix declared there; one made from the
  // document node gives null for the same prefix. A resolver that answers null ends in
  // NAMESPACE_ERR, and whatever a resolver throws must come out of evaluate() unchanged. The last
  // case catches 'mine' itself, because a thrown string has no message or code for Run() to
  // report.
  const ScriptCase cases[] = {
      {u"var res = document.createNSResolver(doc.documentElement);"
       u" [res.lookupNamespaceURI('a'), res.lookupNamespaceURI(''), res.lookupNamespaceURI('b')]",
       "urn:a,,"},
      {u"document.createNSResolver(doc).lookupNamespaceURI('a')", "null"},
      {u"var r = new XPathEvaluator().evaluate('count(//b:x)', doc, function(p) { return 'urn:' + 'a' }, 1, null);"
       u" r.numberValue",
       "2"},
      {u"new XPathEvaluator().evaluate('//b:x', doc, { lookupNamespaceURI: function() { return null } }, 1, null)",
       "NAMESPACE_ERR 14"},
      {u"try { new XPathEvaluator().evaluate('//b:x', doc, function() { throw 'mine' }, 1, null) } catch (e) { e }",
       "mine"},
  };
  for (const ScriptCase& c : cases) {
    const std::u16string script = std::u16string(setup) + std::u16string(c.script);
    EXPECT_EQ(Run(script), c.expected) << ToUtf8(c.script);
  }
}

// A node selects with itself as the context, seeing the prefixes that it sees; its list is a snapshot.
TEST_F(DomXPathTest, NodesSelectWithThemselvesAsContext) {
  const std::u16string_view setup =
      u"var doc = new DOMParser().parseFromString(\"<r xmlns:a='urn:a'><a:x>1</a:x><a:x>2</a:x><y/></r>\","
      u" 'text/xml'), list = document.getElementById('list'); ";
  // The first case asks for indexes that hold nothing: item(1.5), item(3) and l[5] all join as
  // empty, but item(Infinity) throws. The second removes l[1] and writes to the list; its length
  // stays 3 and the removed node stays in it, while a new selection finds 2. The document node
  // resolves the prefix a here, although createNSResolver(doc) in the test above does not. A null
  // or undefined resolver counts as none given, but a string or a third argument is refused.
  const ScriptCase cases[] = {
      {u"var l = list.selectNodes('p'); [l.length, l[0].firstChild.data, l.item(2).firstChild.data, l.item(1.5),"
       u" l.item(3), l[5], 5 in l, String(l)]",
       "3,one,three,,,,false,[object NodeList]"},
      {u"var l = list.selectNodes('p'); list.removeChild(l[1]); l.length = 0; l[0] = 1;"
       u" [l.length, l[1].firstChild.data, list.selectNodes('p').length]",
       "3,two,2"},
      {u"[list.selectSingleNode('p[2]').firstChild.data, String(list.selectSingleNode('zz')),"
       u" list.selectNodes('zz').length]",
       "two,null,0"},
      {u"[doc.selectNodes('//a:x').length, doc.documentElement.firstChild.selectSingleNode('self::a:x') ==="
       u" doc.documentElement.firstChild]",
       "2,true"},
      {u"doc.selectNodes('//b:x', function () { return 'urn:a'; }).length", "2"},
      {u"list.selectNodes('//b:x')", "NAMESPACE_ERR 14"},
      {u"list.selectNodes('count(p)')", "TYPE_ERR 52"},
      {u"list.selectNodes()", "WRONG_ARGUMENTS_ERR 6"},
      {u"[list.selectNodes('p', null).length, list.selectSingleNode('p', undefined).firstChild.data]", "3,one"},
      {u"list.selectNodes('p', 'x')", "WRONG_ARGUMENTS_ERR 6"},
      {u"list.selectSingleNode('p', null, 1)", "WRONG_ARGUMENTS_ERR 6"},
      {u"list.selectNodes('p').item(Infinity)", "NOT_SUPPORTED_ERR 9"},
      {u"list.selectNodes.call({}, 'p')", "WRONG_THIS_ERR 7"},
  };
  for (const ScriptCase& c : cases) {
    const std::u16string script = std::u16string(setup) + std::u16string(c.script);
    EXPECT_EQ(Run(script), c.expected) << ToUtf8(c.script);
  }
}

TEST_F(DomXPathTest, NamespaceNodesNameTheirElement) {
  // A namespace node has no place among the children of an element, so ownerElement is the way
  // back from it to the root that declares the prefix.
  EXPECT_EQ(Run(u"var doc = new DOMParser().parseFromString(\"<r xmlns:a='urn:a'/>\", 'text/xml');"
                u" var n = new XPathEvaluator().evaluate('/r/namespace::a', doc, null, 9, null).singleNodeValue;"
                u" [n.nodeName, n.nodeType, n.prefix, n.namespaceURI, n.ownerElement === doc.documentElement]"),
            "#namespace,13,a,urn:a,true");
  // Two results that hold one namespace node give one object, and another namespace gives another.
  EXPECT_EQ(Run(u"var doc = new DOMParser().parseFromString(\"<r xmlns:a='urn:a' xmlns:b='urn:b'/>\", 'text/xml');"
                u" function ns(p) { return doc.evaluate('/r/namespace::' + p, doc, null, 9, null).singleNodeValue; }"
                u" var a = ns('a'); a.extra = 1; [a === ns('a'), ns('a').extra, a === ns('b')]"),
            "true,1,false");
}

}  // namespace
}  // namespace torvi
