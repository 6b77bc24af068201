/*
 * Runs scripts against a document type node and compares what they read from it, what they may
 * change and where the node may be put. SetUp fills in the parser's document info by hand, so no
 * XML is parsed, and publishes the resulting node to script as the global dt. Globals that one
 * script declares stay for the later scripts of the same test, so the order of the checks matters.
 * Code's result is compared with the number of the DOM exception as text.
 */
#include "document/dom_access/dom_nodes.h"
#include "dom/nodes/dom_document_type.h"
#include "dom/nodes/node_test.h"
#include "xml/xml_document_info.h"

namespace torvi {
namespace {

class DocumentTypeTest : public NodeTest {
 protected:
  void SetUp() override {
    XmlDocumentInfo info;
    info.has_doctype = true;
    info.doctype_name = u"root";
    info.external_id.system_id = u"root.dtd";
    info.dtd = MakeRef<XmlDtd>();
    // The three general entities are the ones that ents.length counts below. The parameter entity
    // goes into a table of its own, which is why the lookup of 'param' in dt.entities gives null.
    info.dtd->general_entities.Add({.name = u"one", .replacement_text = u"1"});
    info.dtd->general_entities.Add(
        {.name = u"pic", .kind = XmlEntityDecl::Kind::Unparsed, .external_id = {{}, u"pic.gif"}, .notation = u"gif"});
    info.dtd->general_entities.Add(
        {.name = u"ext", .kind = XmlEntityDecl::Kind::External, .external_id = {{}, u"ext.txt"}});
    info.dtd->parameter_entities.Add({.name = u"param", .is_parameter = true, .replacement_text = u"p"});
    info.dtd->notations.Add({.name = u"gif", .external_id = {u"-//GIF", {}}});
    std::unique_ptr<HtmlElement> element = DomCreateDoctype({}, info);
    DomNode* node = nullptr;
    ASSERT_EQ(environment_->GetNodeObjectWithOwner(*element, nullptr, node), STATUS_OK);
    // Gives up ownership without deleting, so the element outlives this function. It comes after
    // the assertion because a failed ASSERT returns at once, and the unique_ptr then still deletes
    // the element.
    static_cast<void>(element.release());
    ASSERT_EQ(runtime_->GetEngineRuntime().PutName(u"dt", node->GetEngineObject()), STATUS_OK);
  }
};

TEST_F(DocumentTypeTest, ShowsTheDtdsDeclarations) {
  // Each case may use what an earlier one declared: ents comes from the second, one from the
  // third. In the last, both assignments leave the values alone, so 'root' and 10 join to root10.
  const ScriptCase cases[] = {
      {u"[dt.name, dt.nodeName, dt.publicId, dt.systemId, dt.nodeType].join()", "root,root,,root.dtd,10"},
      {u"var ents = dt.entities; [ents === dt.entities, ents.length, ents.item(0).nodeName].join()", "true,3,one"},
      {u"var one = ents.getNamedItem('one'); [one == ents.getNamedItem('one'), one.publicId, one.nodeType].join()",
       "true,,6"},
      {u"var pic = ents.getNamedItem('pic'); [pic.notationName, pic.systemId].join()", "gif,pic.gif"},
      // Only an internal entity has no identifiers and no notation; an external one has empty texts.
      {u"var ext = ents.getNamedItem('ext'); [typeof ext.notationName, typeof ext.publicId, ext.systemId,"
       u" String(one.notationName), String(one.publicId)].join()",
       "string,string,ext.txt,null,null"},
      {u"[String(ents.getNamedItem('param')), String(ents.getNamedItem('lt')), String(ents.getNamedItemNS('', 'one'))]",
       "null,null,null"},
      {u"var gif = dt.notations.getNamedItem('gif'); [dt.notations.length, gif.publicId, gif.systemId].join()",
       "1,-//GIF,"},
      {u"dt.name = 'other'; dt.nodeType = 1; dt.name + dt.nodeType", "root10"},
  };
  for (const ScriptCase& c : cases) EXPECT_EQ(Run(c.script), c.expected) << ToUtf8(c.script);
  EXPECT_EQ(Code(u"ents.removeNamedItem('one')"), "7");
  EXPECT_EQ(Code(u"ents.setNamedItem(one)"), "7");
}

TEST_F(DocumentTypeTest, GoesIntoADocumentOnce) {
  EXPECT_EQ(Run(u"var d = document.implementation.createDocument(null, 'root', dt);"
                u"[d.doctype == dt, d.firstChild == dt, d.lastChild.nodeName].join()"),
            "true,true,root");
  EXPECT_EQ(Code(u"document.implementation.createDocument(null, 'root', dt)"), "9");
  // Code 3 is the hierarchy error: d, left by the first script, already has its root element.
  EXPECT_EQ(Code(u"d.appendChild(document.createElement('second'))"), "3");
}

TEST_F(DocumentTypeTest, ANewDocumentTypeNeedsAQualifiedName) {
  EXPECT_EQ(Run(u"var made = document.implementation.createDocumentType('svg:svg', 'pub', 'sys');"
                u"[made.name, made.publicId, made.systemId].join()"),
            "svg:svg,pub,sys");
  // A misplaced or second colon gives the namespace error, 14; a character that the name can't
  // have there, or an empty name, gives the invalid character error, 5.
  const std::pair<std::u16string_view, const char*> refused[] = {{u"a:", "14"}, {u":a", "14"}, {u"a:b:c", "14"},
                                                                 {u"a b", "5"}, {u"1a", "5"},  {u"", "5"}};
  for (const auto& [name, code] : refused)
    EXPECT_EQ(Code(u"document.implementation.createDocumentType('" + std::u16string(name) + u"', '', '')"), code)
        << ToUtf8(name);
}

}  // namespace
}  // namespace torvi
