/*
 * Checks what scripts see of documents that were parsed from markup instead of built by calls.
 * Show parses a string into a LogicalDocument, puts a DOM document over it and publishes that as
 * the global `page`, beside the `document` that NodeTest provides. The tests then query names,
 * namespaces, attributes and the class of the document object. Each call of Show replaces the tree
 * before it, which the last test uses to obtain references to nodes whose tree has gone.
 */
#include "document/logical_document.h"
#include "dom/nodes/node_test.h"
#include "url/url_api.h"

namespace torvi {
namespace {

// Holds one parsed tree at a time. Scripts can hold node objects longer than the tree exists, so
// DetachNodes has to cut their ties before the tree is destroyed, both when Show replaces it and
// at the end of the test.
class ShownDocumentTest : public NodeTest {
 protected:
  DomDocument& Show(std::u16string_view markup, DocumentSyntax syntax, std::string_view mime_type = {}) {
    if (logical_) DomNode::DetachNodes(*logical_->root());
    logical_ = std::make_unique<LogicalDocument>(nullptr);
    // The caller chooses the syntax, so the MIME type can vary while the markup is parsed in the
    // same way.
    logical_->ForceSyntax(syntax);
    const Url url = UrlApi::GetUrl(u"http://example.com/page");
    // Set before loading, because the class of the document object depends on the served type. An
    // empty argument leaves the URL's type alone.
    if (!mime_type.empty()) url.SetMimeType(mime_type);
    logical_->LoadData(url, markup, false);
    DomDocument* document = nullptr;
    RaiseIfError(DomDocument::MakeForLogicalDocument(*runtime_, *logical_, document));
    RaiseIfError(runtime_->KeepAlive(*document));
    RaiseIfError(runtime_->GetEngineRuntime().PutName(u"page", document->GetEngineObject()));
    return *document;
  }
  // Derived destructors run first, so the nodes are detached and logical_ is released before
  // ~NodeTest shuts the engine down.
  ~ShownDocumentTest() override {
    // The tree goes before the runtime, as a document's does when it is unloaded.
    if (logical_) DomNode::DetachNodes(*logical_->root());
  }

  std::unique_ptr<LogicalDocument> logical_;
};

TEST_F(ShownDocumentTest, HtmlPagesGetADocumentOverTheirTree) {
  // The markup has no html, head or body tags; the HTML parser supplies these elements. Tag names
  // are matched without regard to case here, so 'P' finds both paragraphs.
  Show(u"<!DOCTYPE html><title>t</title><p id=a class='x y'>one</p><p>two</p>", DocumentSyntax::Html);
  EXPECT_EQ(Run(u"[page.nodeName, page.documentElement.tagName, page.getElementById('a').textContent,"
                u" page.getElementsByTagName('P').length, page.getElementsByClassName('y').length,"
                u" page.implementation.hasFeature('HTML', '1.0'), page.createElement('DIV').tagName].join()"),
            "#document,HTML,one,2,1,true,DIV");
  // The new document comes with a head and a body, which are the two children counted.
  EXPECT_EQ(Run(u"var made = page.implementation.createHTMLDocument('T');"
                u"[made.title, made.documentElement.childNodes.length, made.body.nodeName, made.cookie,"
                u" made.createElement('p').ownerDocument == made].join()"),
            "T,2,BODY,,true");
  // Removal takes the element out of lookups by id and by tag at once, 2 becoming 1, but the
  // script still holds it and its owner stays the page.
  EXPECT_EQ(Run(u"var p = page.getElementById('a'); p.parentNode.removeChild(p);"
                u"[page.getElementById('a'), page.getElementsByTagName('p').length, p.ownerDocument == page].join()"),
            ",1,true");
}

TEST_F(ShownDocumentTest, XmlPagesKeepTheirNamesAndNamespaces) {
  Show(u"<?xml version='1.0'?><r:root xmlns:r='urn:r' xmlns='urn:d'><Item a='1'/><r:Item/></r:root>",
       DocumentSyntax::Xml);
  // Without a namespace the lookup compares the name as written, prefix included, so 'Item' and
  // 'r:Item' find one element each. Case counts in XML: the attribute 'a' is not found as 'A',
  // which gives the empty last field.
  EXPECT_EQ(Run(u"var root = page.documentElement;"
                u"[page + '', root.tagName, root.namespaceURI, page.getElementsByTagName('Item').length, "
                u"page.getElementsByTagName('r:Item').length,"
                u" page.getElementsByTagNameNS('urn:r', 'Item').length, root.firstChild.namespaceURI,"
                u" root.lookupNamespaceURI('r'), root.lookupPrefix('urn:r'), root.isDefaultNamespace('urn:d'),"
                u" root.firstChild.getAttribute('A')].join()"),
            "[object XMLDocument],r:root,urn:r,1,1,1,urn:d,urn:r,r,true,");
  // A null namespace is no namespace, on the document as below an element, and never the text "null".
  Show(u"<?xml version='1.0'?><root><Item/><Item xmlns='urn:d'/><Item xmlns='null'/></root>", DocumentSyntax::Xml);
  // The three Items are in no namespace, in 'urn:d' and in one that is literally called 'null'.
  // Both null and '' select the first, and the string 'null' selects the third.
  EXPECT_EQ(Run(u"[page.getElementsByTagNameNS(null, 'Item').length, page.getElementsByTagNameNS('', 'Item').length,"
                u" page.documentElement.getElementsByTagNameNS(null, 'Item').length,"
                u" page.getElementsByTagNameNS('null', 'Item').length].join()"),
            "1,1,1,1");
}

// An XHTML tree has the HTML document object only when it was served as XHTML.
TEST_F(ShownDocumentTest, TheDocumentClassFollowsTheServedTypeOfAnXhtmlTree) {
  constexpr std::u16string_view kXhtml = u"<html xmlns='http://www.w3.org/1999/xhtml'><body><p>x</p></body></html>";
  // Markup and syntax are the same in all rows, so only the served type can make the difference.
  // An XMLDocument yields no body, which leaves the second field empty.
  const struct {
    std::string_view mime_type;
    std::string_view expected;
  } cases[] = {{"application/xhtml+xml", "[object HTMLDocument],body"},
               {"application/xml", "[object XMLDocument],"},
               {"text/xml", "[object XMLDocument],"}};
  for (const auto& [mime_type, expected] : cases) {
    Show(kXhtml, DocumentSyntax::Xml, mime_type);
    EXPECT_EQ(Run(u"[page + '', page.body && page.body.nodeName].join()"), expected) << mime_type;
  }
}

TEST_F(ShownDocumentTest, PrefixedAttributesAndOwnNamespacesAreFound) {
  Show(u"<?xml version='1.0'?><root xmlns:p='urn:p'><e p:a='1' xmlns:q='urn:q'/></root>", DocumentSyntax::Xml);
  // A prefixed attribute is found by its full written name and not by 'a' alone, and a namespace
  // declaration can be read like any other attribute.
  EXPECT_EQ(Run(u"var e = page.documentElement.firstChild;"
                u"[e.getAttribute('p:a'), e.hasAttribute('p:a'), e.getAttributeNode('p:a').value,"
                u" e.getAttribute('xmlns:q'), e.getAttribute('a'), e.getAttribute('q:a')].join()"),
            "1,true,1,urn:q,1,");
  // An element made with a namespace binds its prefix, or the default namespace, without any xmlns attribute; the
  // empty prefix is bound to nothing, not to the default namespace.
  EXPECT_EQ(Run(u"var made = page.createElementNS('urn:m', 'm:x'), plain = page.createElementNS('urn:d', 'y');"
                u"made.appendChild(page.createTextNode('t'));"
                u"[made.lookupPrefix('urn:m'), made.firstChild.lookupPrefix('urn:m'), made.lookupNamespaceURI('m'),"
                u" plain.isDefaultNamespace('urn:d'), plain.lookupNamespaceURI(''), made.isDefaultNamespace('urn:m'),"
                u" plain.lookupNamespaceURI(null), page.createElementNS('urn:n', 'null:z').lookupNamespaceURI(null)]"
                u".join()"),
            "m,m,urn:m,true,,false,,urn:n");
  // The prefix 'xml' is not resolved by lookupNamespaceURI, even though the attribute in that
  // namespace is stored and found by its local name.
  EXPECT_EQ(Run(u"var x = page.createElementNS('urn:m', 'x'); x.setAttributeNS('http://www.w3.org/XML/1998/namespace',"
                u" 'xml:lang', 'en'); [x.lookupNamespaceURI('xml'), x.getAttributeNS("
                u"'http://www.w3.org/XML/1998/namespace', 'lang')].join()"),
            ",en");
}

// Nodes of a page that has gone stand for nothing: an edit or a copy through them fails rather than seeming to
// succeed.
TEST_F(ShownDocumentTest, EditsOfNodesWhoseTreeHasGoneFail) {
  Show(u"<p id=a title=t>text</p>", DocumentSyntax::Html);
  // `element` and `text` are globals, so they outlast the tree that the next call of Show detaches
  // and destroys.
  ASSERT_EQ(Run(u"var element = page.getElementById('a'), text = element.firstChild; text.data"), "text");
  Show(u"<p>next</p>", DocumentSyntax::Html);
  // deleteData(0, 0) would change nothing even on a living node and the attribute getters only
  // read, yet they have to fail too: what counts is that the tree is missing, not the size of the
  // edit.
  const char16_t* const edits[] = {u"text.appendData('x')",
                                   u"text.insertData(0, 'x')",
                                   u"text.deleteData(0, 0)",
                                   u"text.replaceData(0, 0, 'x')",
                                   u"text.cloneNode(false)",
                                   u"element.setAttribute('title', 'u')",
                                   u"element.removeAttribute('title')",
                                   u"element.getAttribute('title')",
                                   u"element.hasAttributeNS(null, 'title')",
                                   u"page.importNode(text, false)"};
  // Only the kind of exception is compared, not its code or message; a call that succeeds returns
  // 'no error' and fails the test.
  for (const char16_t* edit : edits)
    EXPECT_EQ(Run(u"try { " + std::u16string(edit) + u"; 'no error' } catch (e) { e instanceof Error }"), "true")
        << ToUtf8(edit);
}

}  // namespace
}  // namespace torvi
