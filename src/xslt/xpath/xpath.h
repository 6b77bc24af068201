// The door through which the rest of the engine compiles and runs XPath expressions.
#pragma once

#include <memory>
#include <optional>
#include <span>

#include "xslt/xpath/xpath_expr.h"
#include "xslt/xpath/xpath_namespace_resolver.h"

namespace torvi {

/// The node types that callers outside XPath see.
enum class XPathNodeType : uint8_t {
  Root = 0,
  Element = 1,
  Text = 2,  ///< CDATA sections included.
  Attribute = 3,
  Namespace = 4,
  ProcessingInstruction = 5,
  Comment = 6,
  Doctype = 7,
};

/// A counted handle on one XPath node, for the DOM and the XSLT engine.
class XPathNode : public RefCounted<XPathNode> {
 public:
  explicit XPathNode(XPathTreeNode node) : node_(std::move(node)) {}
  /// A text node stands for its whole run, so the handle names the run's first node.
  static Ref<XPathNode> Create(XmlTreeAccessor& tree, XmlTreeNode node);
  static Ref<XPathNode> CreateAttribute(XmlTreeAccessor& tree, XmlTreeNode element, const XmlNameRef& name);
  static Ref<XPathNode> CreateNamespace(XmlTreeAccessor& tree, XmlTreeNode element, WideView prefix, WideView uri);

  XPathNodeType GetType() const;
  XmlTreeAccessor& GetTree() const { return *node_.tree; }
  /// The element for an attribute or namespace node.
  XmlTreeNode GetTreeNode() const { return node_.handle; }
  /// Of an element or an attribute, with its prefix; empty for the others.
  XmlNameRef GetName() const;
  XmlNameRef GetExpandedName() const { return node_.GetExpandedName(); }
  Status GetStringValue(WideString& buffer) const;
  bool IsWhitespaceRun() const { return node_.IsWhitespaceRun(); }
  std::optional<WideView> GetNamespacePrefix() const;
  std::optional<WideView> GetNamespaceUri() const;

  const XPathTreeNode& tree_node() const { return node_; }

 private:
  XPathTreeNode node_;
};

/// The result types, as bits: what a caller asks for and what a runner reports.
enum class XPathResultType : uint16_t {
  None = 0,
  Number = 1,
  Boolean = 2,
  String = 4,
  SingleNode = 16,
  Iterator = 32,
  Snapshot = 64,
  InDocumentOrder = 0x100,
};
using XPathResultTypes = Flags<XPathResultType>;

/// The text of an expression with the namespace prefixes that it uses, which the caller binds before compiling.
class XPathExpression {
 public:
  /// Collects the prefixes of the text. A lexical error only ends the collection: compiling reports it.
  explicit XPathExpression(WideView text = {});

  Status SetNamespace(WideView prefix, WideView uri);
  /// STATUS_ERROR when the prefix is not there.
  Status RemoveNamespace(WideView prefix) { return resolver_->Remove(prefix) ? STATUS_OK : STATUS_ERROR; }
  int GetPrefixCount() const { return resolver_->Count(); }
  WideView GetPrefix(int index) const { return resolver_->PrefixAt(index); }
  std::optional<WideView> LookupNamespace(WideView prefix) const { return resolver_->Lookup(prefix); }
  /// Nullopt while unbound.
  std::optional<WideView> GetNamespaceAt(int index) const { return resolver_->UriAt(index); }
  void SetNamespaceAt(int index, WideView uri) { resolver_->SetUriAt(index, uri); }

  const Ref<XPathNamespaceResolver>& resolver() const { return resolver_; }

 private:
  Ref<XPathNamespaceResolver> resolver_;
};

/// Which nodes an expression can give, or a public node type stands for: the nodes that pass one of its tests. A
/// set without tests admits every node but attribute and namespace nodes, which pass when they are admitted.
class XPathNodeTestSet {
 public:
  XPathNodeTestSet() = default;
  /// The set of one node type, as the built-in template rules of a stylesheet use it.
  explicit XPathNodeTestSet(XPathNodeType type);

  bool Matches(const XPathNode& node) const;
  /// Whether nodes other than attribute and namespace nodes may pass.
  bool IsElementLike() const { return element_like_; }
  bool AdmitsAttributes() const { return attributes_; }
  bool AdmitsNamespaces() const { return namespaces_; }
  std::span<const XPathNodeTest> tests() const { return tests_; }
  /// "text()" or "comment()" for those sets, the expression's text for the set of an expression.
  WideView text() const { return text_; }

 private:
  friend class XPathEvaluation;

  std::vector<XPathNodeTest> tests_;
  bool element_like_ = true;
  bool attributes_ = true;
  bool namespaces_ = true;
  WideString text_;
};

/// What a compilation receives.
struct XPathCompileRequest {
  WideView text;
  /// Whose bound prefixes are in scope; none binds only "xml" and "xmlns".
  const XPathExpression* expression = nullptr;
  XPathResolver* resolver = nullptr;
  /// Receives the message of a compile error.
  WideString* error_text = nullptr;
};

class XPathRunner;

/// One compiled expression, shared by the runners that evaluate it.
class XPathEvaluation : public RefCounted<XPathEvaluation> {
 public:
  /// STATUS_ERROR with the message in the request's error text when the text does not compile.
  static Status Create(Ref<XPathEvaluation>& out, const XPathCompileRequest& request);

  /// The nodes that a location path can give, as its last step tells; null for any other expression.
  const XPathNodeTestSet* GetNodeTestSet();
  std::unique_ptr<XPathRunner> AcquireRunner();

  const XPathValueExpr& expression() const { return *expression_; }
  WideView text() const { return text_; }
  const XPathVariableBindings& bindings() const { return bindings_; }
  const XPathSlotCounts& slot_counts() const { return slots_; }

 private:
  friend class RefCounted<XPathEvaluation>;
  XPathEvaluation() = default;
  ~XPathEvaluation();

  WideString text_;
  Ref<XPathNamespaceResolver> namespaces_;
  XPathVariableBindings bindings_;
  std::unique_ptr<XPathValueExpr> expression_;
  XPathSlotCounts slots_;
  std::optional<XPathNodeTestSet> node_test_set_;
};

/// One evaluation in progress. Each result operation answers XPATH_DONE, XPATH_PAUSED (call it again later),
/// STATUS_ERROR (GetErrorMessage tells why) or STATUS_NO_MEMORY. The value is computed once per run.
class XPathRunner {
 public:
  explicit XPathRunner(Ref<XPathEvaluation> evaluation) : evaluation_(std::move(evaluation)) {}

  void SetContext(Ref<XPathNode> node, uint32_t position = 1, uint32_t size = 1);
  void SetHostArgument(uintptr_t argument) { state_.host_argument = argument; }
  void SetWantedTypes(XPathResultTypes number, XPathResultTypes boolean, XPathResultTypes string,
                      XPathResultTypes node_set);
  void SetWantedType(XPathResultTypes type) { SetWantedTypes(type, type, type, type); }
  /// An evaluation is not charged against the caller's steps: the budget is taken no notice of, and none is used.
  void SetStepBudget(int steps) { static_cast<void>(steps); }
  int GetStepsUsed() const { return 0; }

  Status GetResultType(XPathResultTypes& type);
  Status GetNumber(double& number);
  Status GetBoolean(bool& boolean);
  Status GetString(WideView& text);
  /// The first node in document order when the node-set type asks for it, else any.
  Status GetSingleNode(Ref<XPathNode>& node);
  /// Null after the last node.
  Status IterateNext(Ref<XPathNode>& node);
  Status GetSnapshotLength(size_t& length);
  /// STATUS_ERROR for an index at or past the length.
  Status GetSnapshotItem(Ref<XPathNode>& node, size_t index);
  /// Moves the value out as the expression gave it, unconverted, for a caller that works with values itself; the
  /// next result operation runs the expression again.
  Status TakeValue(XPathValue& value);
  /// Null unless a result operation failed.
  const WideString* GetErrorMessage() const;

 private:
  Status Run();
  Status Fail(Status status);
  XPathResultTypes WantedTypeFor(XPathValueKind kind) const;
  Status NodesOrFail();

  Ref<XPathEvaluation> evaluation_;
  Ref<XPathNode> context_node_;
  uint32_t position_ = 1;
  uint32_t size_ = 1;
  XPathResultTypes wanted_[4] = {XPathResultType::Number, XPathResultType::Boolean, XPathResultType::String,
                                 XPathResultType::Iterator};
  XPathEvalState state_;
  std::optional<XPathValue> value_;
  WideString string_;
  size_t next_node_ = 0;
  bool failed_ = false;
  WideString error_text_;
};

/// Whether the name is one of the 27 functions of the XPath 1.0 core library.
bool XPathIsCoreFunctionName(const XmlExpandedName& name);

}  // namespace torvi
