/*
 * Evaluates one XPath expression against a local XML file and prints the type and value of the
 * result. The file is decoded, parsed into a LogicalDocument and reached through a tree accessor,
 * whose start node becomes the context node. The expression is compiled into an evaluation, whose
 * runner is asked first for the type of the result and then for its value, through the getter that
 * fits that type.
 */
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "document/logical_document.h"
#include "document/tree/logical_tree_accessor.h"
#include "driver/command.h"
#include "driver/running_engine.h"
#include "driver/xml_file.h"
#include "foundation/core/message_loop.h"
#include "url/url_api.h"
#include "xslt/xpath/xpath.h"

namespace torvi::driver {
namespace {

std::string Describe(const XPathNode& node) {
  // An empty name leaves the kind alone: a namespace node with prefix x gives "NAMESPACE x", one
  // without a prefix just "NAMESPACE".
  const auto named = [&](std::string_view kind, WideView name) {
    return name.empty() ? std::string(kind) : std::string(kind) + " " + ToUtf8(name);
  };
  switch (node.GetType()) {
    case XPathNodeType::Root: return "DOCUMENT";
    case XPathNodeType::Element: return named("ELEMENT", node.tree_node().GetQualifiedName());
    case XPathNodeType::Attribute: return named("ATTRIBUTE", node.tree_node().GetQualifiedName());
    case XPathNodeType::Text: return "TEXT";
    case XPathNodeType::Comment: return "COMMENT";
    case XPathNodeType::ProcessingInstruction: return named("PI", node.GetExpandedName().local_part);
    case XPathNodeType::Namespace: return named("NAMESPACE", node.GetNamespacePrefix().value_or(u""));
    case XPathNodeType::Doctype: return "DOCTYPE";
  }
  return {};
}

// A call can end short of XPATH_DONE with no message to show. The pointer is then null, and a
// fixed text takes its place.
ExitCode Failed(const XPathRunner& runner) {
  const WideString* message = runner.GetErrorMessage();
  return Refuse(message ? ToUtf8(*message) : "the evaluation did not finish");
}

/// Prints the value of the expression, with the document as context node.
ExitCode EvaluateXPath(Arguments arguments) {
  if (arguments.size() != 2) return ExitCode::BadUsage;
  const RunningEngine engine(EngineScope::Documents);
  const std::optional<WideString> text = ReadXmlFile(arguments[0]);
  if (!text) return Refuse("cannot read " + arguments[0]);
  LogicalDocument document(nullptr);
  document.ForceSyntax(DocumentSyntax::Xml);
  document.LoadData(UrlApi::GetFileUrl(FromUtf8(std::filesystem::absolute(arguments[0]).string())), *text, false);
  // The parse goes on in messages, so they are run until it is done, for at most 10000 ms.
  RunMessagesUntil([&] { return document.IsParsed(); }, 10000);
  // The offer to parse the document again as HTML serves as the sign that it failed as XML.
  if (document.CanReparseAsHtml()) return Refuse(arguments[0] + " is not well-formed");

  std::unique_ptr<LogicalTreeAccessor> tree;
  XmlTreeNode start{};
  if (IsError(document.CreateTreeAccessor(nullptr, nullptr, nullptr, tree, start))) return Refuse("out of memory");
  const WideString source = FromUtf8(arguments[1]);
  const XPathExpression expression(source);
  WideString error;
  Ref<XPathEvaluation> evaluation;
  if (IsError(XPathEvaluation::Create(evaluation, {source, &expression, nullptr, &error})))
    return Refuse(error.empty() ? "the expression does not compile" : ToUtf8(error));

  // Declared after the evaluation, the tree and the document, so it is released before them.
  const std::unique_ptr<XPathRunner> runner = evaluation->AcquireRunner();
  runner->SetContext(XPathNode::Create(*tree, start));
  // Numbers, booleans and strings keep their own type, so count(//a) prints a number. A node-set
  // such as //a comes as a snapshot in document order, which can give its length before its items
  // are fetched by index.
  runner->SetWantedTypes(XPathResultType::Number, XPathResultType::Boolean, XPathResultType::String,
                         {XPathResultType::Snapshot, XPathResultType::InDocumentOrder});
  XPathResultTypes type;
  if (runner->GetResultType(type) != XPATH_DONE) return Failed(*runner);
  if (type == XPathResultType::Number) {
    double number = 0;
    if (runner->GetNumber(number) != XPATH_DONE) return Failed(*runner);
    std::cout << "number " << ToUtf8(XPathNumberToString(number)) << "\n";
  } else if (type == XPathResultType::Boolean) {
    bool boolean = false;
    if (runner->GetBoolean(boolean) != XPATH_DONE) return Failed(*runner);
    std::cout << "boolean " << (boolean ? "true" : "false") << "\n";
  } else if (type == XPathResultType::String) {
    WideView value;
    if (runner->GetString(value) != XPATH_DONE) return Failed(*runner);
    std::cout << "string " << ToUtf8(value) << "\n";
  } else {
    // What is left is a node-set. One of two nodes prints "node-set 2" and two lines; an empty one
    // prints only "node-set 0".
    size_t length = 0;
    if (runner->GetSnapshotLength(length) != XPATH_DONE) return Failed(*runner);
    std::cout << "node-set " << length << "\n";
    for (size_t index = 0; index < length; ++index) {
      Ref<XPathNode> node;
      if (IsError(runner->GetSnapshotItem(node, index))) return Failed(*runner);
      std::cout << Describe(*node) << "\n";
    }
  }
  return ExitCode::Success;
}

const Command kXPath("xpath", "FILE EXPRESSION", EvaluateXPath);

}  // namespace
}  // namespace torvi::driver
