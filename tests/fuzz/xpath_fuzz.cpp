// An XPath expression, compiled and evaluated over a small fixed document as every kind of result.
#include "document/logical_document.h"
#include "document/tree/logical_tree_accessor.h"
#include "fuzz_support.h"
#include "url/url_api.h"
#include "xslt/xpath/xpath.h"

using namespace torvi;

namespace {

// Nested predicates cost the size of the document to the power of their depth, so the expressions are kept short
// and the document small.
constexpr size_t kLongestExpression = 80;

// Built once and then shared by all runs, so an evaluation is expected to leave the tree as it
// was.
struct Document {
  Document() : document(nullptr) {
    document.ForceSyntax(DocumentSyntax::Xml);
    document.LoadData(UrlApi::GetUrl(u"http://xpath.test/doc.xml"),
                      u"<!DOCTYPE r [<!ATTLIST e id ID #IMPLIED>]><r xmlns:p='urn:p' xml:lang='en'>"
                      u"<e id='a' n='1'>x<![CDATA[y]]><!--c--></e><p:e n='2'><?t d?></p:e></r>",
                      false);
    if (IsError(document.CreateTreeAccessor(nullptr, nullptr, nullptr, tree, root))) __builtin_trap();
  }

  LogicalDocument document;
  // Declared after the document it was made from, so that it is destroyed first.
  std::unique_ptr<LogicalTreeAccessor> tree;
  XmlTreeNode root{};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartEngineOnce();
  if (size > kLongestExpression) return 0;
  // Being a local static, it is built on the first run that gets here, after the engine has
  // started.
  static Document document;
  const WideString text = FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  XPathExpression expression(text);
  // Each prefix is bound to the document's one declared namespace, whatever its spelling, so that
  // prefixed names can match `p:e`.
  for (int index = 0; index < expression.GetPrefixCount(); ++index) expression.SetNamespaceAt(index, u"urn:p");
  WideString error;
  Ref<XPathEvaluation> evaluation;
  if (IsError(XPathEvaluation::Create(evaluation, {text, &expression, nullptr, &error}))) return 0;
  for (const XPathResultType type :
       {XPathResultType::Number, XPathResultType::String, XPathResultType::Boolean, XPathResultType::Iterator}) {
    // One compiled evaluation serves all four result types, with a runner of its own for each.
    const std::unique_ptr<XPathRunner> runner = evaluation->AcquireRunner();
    runner->SetContext(XPathNode::Create(*document.tree, document.root));
    runner->SetWantedType(type);
    double number = 0;
    bool boolean = false;
    WideView string;
    Ref<XPathNode> node;
    // All the getters are called whatever type was asked for, so mismatched calls are tried too;
    // their statuses do not matter.
    IgnoreStatus(runner->GetNumber(number));
    IgnoreStatus(runner->GetBoolean(boolean));
    IgnoreStatus(runner->GetString(string));
    // The loop needs both a done status and a node, so an empty node ends it.
    while (runner->IterateNext(node) == XPATH_DONE && node) {
      WideString value;
      IgnoreStatus(node->GetStringValue(value));
    }
  }
  return 0;
}
