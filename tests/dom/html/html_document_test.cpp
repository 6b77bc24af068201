/*
 * Checks the members of an HTML document by running scripts against a small tree built without a
 * page. The fixture makes the document, publishes it to the engine and fills it by script. The
 * tests then compare the string that each script yields, or the code of the exception it raises.
 * Script globals outlive a single run, so later scripts use elements and variables that earlier
 * ones declared.
 */
#include "dom/html/dom_html_document.h"
#include "dom/nodes/node_test.h"

namespace torvi {
namespace {

/// An HTMLDocument that no frame shows, as the global "document", with a body of forms and images.
class HtmlDocumentTest : public NodeTest {
 protected:
  void SetUp() override {
    DomDOMImplementation* implementation = nullptr;
    RaiseIfError(DomDOMImplementation::MakeHtml(*runtime_, implementation));
    DomHTMLDocument* document = nullptr;
    RaiseIfError(DomHTMLDocument::Make(*runtime_, implementation, {.make_root = true}, document));
    // The local pointer holds nothing, so the document is kept alive before any script can run.
    RaiseIfError(runtime_->KeepAlive(*document));
    environment_->SetDocument(*document);
    RaiseIfError(runtime_->GetEngineRuntime().PutName(u"document", document->GetEngineObject()));
    // Every element here counts in the expected numbers: body gets seven children, and the ten
    // elements take the indices 0 to 9.
    ASSERT_EQ(Run(u"function add(parent, tag, attributes) { var e = document.createElement(tag);"
                  u"  for (var name in attributes) e.setAttribute(name, attributes[name]);"
                  u"  return parent.appendChild(e); }"
                  u"var html = add(document, 'html'); var head = add(html, 'head'); var body = add(html, 'body');"
                  u"add(body, 'form', {name: 'f'}); add(body, 'form', {name: 'f'}); add(body, 'form', {id: 'g'});"
                  u"add(body, 'img', {name: 'pic'}); add(body, 'img', {name: 'pic', id: 'second'});"
                  u"add(body, 'a', {href: 'x', name: 'n'}); add(body, 'input', {id: 'by-id'}); 'ok'"),
              "ok");
  }
};

// The indices follow tree order: html 0, head 1, body 2, the seven children of body 3 to 9, so the
// new b gets 10. An element outside the tree has -1.
TEST_F(HtmlDocumentTest, SourceIndexCountsInTheAllCollection) {
  EXPECT_EQ(Run(u"var b = add(body, 'b'); [html.sourceIndex, body.sourceIndex, b.sourceIndex,"
                u" document.createElement('i').sourceIndex, document.all[b.sourceIndex] == b].join()"),
            "0,2,10,-1,true");
  // Written, it becomes a property of the script's own.
  EXPECT_EQ(Run(u"b.sourceIndex = 'mine'; b.sourceIndex"), "mine");
}

TEST_F(HtmlDocumentTest, CollectionsAndNamedElements) {
  // A name that two forms share gives a collection of both, while images.pic gives the first
  // picture, whose id is empty. The one a element has both href and name, so it counts as link and
  // as anchor.
  const ScriptCase cases[] = {
      {u"String(document)", "[object HTMLDocument]"},
      {u"document.forms.length + ',' + document.images.length + ',' + document.links.length", "3,2,1"},
      {u"document.forms === document.forms", "true"},
      {u"document.forms.f.length + ',' + document.images.pic.id", "2,"},
      {u"document.f.length + ',' + document.g.tagName + ',' + document.pic.length", "2,FORM,2"},
      {u"document.getElementsByName('by-id')[0].tagName + document.getElementsByName('n').length", "INPUT1"},
      {u"document.body.tagName + ',' + document.anchors.length", "BODY,1"},
      {u"document.all = 1; document.all", "1"},
      {u"document.bgColor = 'red'; body.getAttribute('bgcolor') + document.bgColor", "redred"},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(Run(c.script), c.expected) << ToUtf8(c.script);
  EXPECT_EQ(Code(u"document.images = 1"), "7");
  EXPECT_EQ(Code(u"document.URL = 'x'"), "7");
  // Only a fitting element may become the body; a div is a hierarchy error, code 3.
  EXPECT_EQ(Code(u"document.body = document.createElement('div')"), "3");
  // The script's variable body still holds the old element, now without a parent; html keeps two
  // children, head and the new body.
  EXPECT_EQ(Run(u"var next = document.createElement('body'); document.body = next;"
                u"String(document.body == next) + body.parentNode + html.childNodes.length"),
            "truenull2");
}

TEST_F(HtmlDocumentTest, TitleIsTheTextOfTheFirstTitle) {
  // Without a title element the write is lost; none is created for it.
  EXPECT_EQ(Run(u"document.title = 'dropped'; document.title"), "");
  EXPECT_EQ(Run(u"var t = add(head, 'title'); t.appendChild(document.createTextNode('one'));"
                u"add(body, 'title').appendChild(document.createTextNode('two')); document.title"),
            "one");
  // The write replaces the text inside the existing element, which keeps a single child.
  EXPECT_EQ(Run(u"document.title = 'new'; t.firstChild.data + t.childNodes.length"), "new1");
}

// Writing needs the parser of a shown page: a document that no frame shows takes none of it.
TEST_F(HtmlDocumentTest, WritingIntoADocumentThatIsNotShownDoesNothing) {
  // Four undefined results join to three commas, and body still has its seven children.
  EXPECT_EQ(Run(u"[document.write('<p>'), document.writeln(), document.open(), document.close()].join() +"
                u"body.childNodes.length"),
            ",,,7");
  EXPECT_EQ(Run(u"String(document.compatMode) + document.URL + String(document.getSelection()) +"
                u" document.activeElement"),
            "undefinedundefinednull");
}

}  // namespace
}  // namespace torvi
