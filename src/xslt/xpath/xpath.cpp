/*
 * Compiles XPath expressions and runs them against a context node. XPathEvaluation::Create parses
 * the text once into an expression tree, and each runner from AcquireRunner keeps its own context,
 * value and error. A caller sets the context and then asks for a result; the getters call Run,
 * which evaluates on first need and keeps the value for later getters. Statuses carry progress as
 * well as failure: XPATH_PAUSED means ask again, and an error lasts until the next SetContext.
 * Node test sets tell cheaply which nodes a path could select.
 */
#include "xslt/xpath/xpath.h"

#include "xslt/xpath/xpath_expressions.h"
#include "xslt/xpath/xpath_parser.h"

namespace torvi {

Ref<XPathNode> XPathNode::Create(XmlTreeAccessor& tree, XmlTreeNode node) {
  return MakeRef<XPathNode>(XPathTreeNode::OfRunStart(tree, node));
}

Ref<XPathNode> XPathNode::CreateAttribute(XmlTreeAccessor& tree, XmlTreeNode element, const XmlNameRef& name) {
  return MakeRef<XPathNode>(XPathTreeNode::Attribute(tree, element, name));
}

Ref<XPathNode> XPathNode::CreateNamespace(XmlTreeAccessor& tree, XmlTreeNode element, WideView prefix, WideView uri) {
  return MakeRef<XPathNode>(XPathTreeNode::Namespace(tree, element, prefix, uri));
}

XPathNodeType XPathNode::GetType() const {
  switch (node_.kind) {
    case XPathNodeKind::Root: return XPathNodeType::Root;
    case XPathNodeKind::Element: return XPathNodeType::Element;
    case XPathNodeKind::Text: return XPathNodeType::Text;
    case XPathNodeKind::Attribute: return XPathNodeType::Attribute;
    case XPathNodeKind::Namespace: return XPathNodeType::Namespace;
    case XPathNodeKind::ProcessingInstruction: return XPathNodeType::ProcessingInstruction;
    case XPathNodeKind::Comment: return XPathNodeType::Comment;
    case XPathNodeKind::Doctype: return XPathNodeType::Doctype;
  }
  // Reached only by a value outside the enumeration, as the cases above return for the named
  // kinds.
  return XPathNodeType::Element;
}

// An element's name is looked up in the tree, while an attribute node carries its own. Other
// kinds, processing instructions and namespace nodes included, give an empty name.
XmlNameRef XPathNode::GetName() const {
  if (node_.kind == XPathNodeKind::Element) return node_.tree->GetName(node_.handle);
  if (node_.kind == XPathNodeKind::Attribute) return node_.name.AsRef();
  return {};
}

Status XPathNode::GetStringValue(WideString& buffer) const {
  return TrapFrame::Run([&] { node_.AppendStringValue(buffer); });
}

// A namespace node keeps its prefix as the local part of its name and its URI as the uri. Nullopt
// marks another kind of node, which an empty prefix could not, since a default namespace has one.
std::optional<WideView> XPathNode::GetNamespacePrefix() const {
  if (node_.kind != XPathNodeKind::Namespace) return std::nullopt;
  return WideView(node_.name.local_part);
}

std::optional<WideView> XPathNode::GetNamespaceUri() const {
  if (node_.kind != XPathNodeKind::Namespace) return std::nullopt;
  return WideView(node_.name.uri);
}

// Only gathers the prefixes used in the text; parsing waits for XPathEvaluation::Create. A
// constructor has no status to return, so a failure here is dropped.
XPathExpression::XPathExpression(WideView text) : resolver_(MakeRef<XPathNamespaceResolver>()) {
  IgnoreStatus(TrapFrame::Run([&] { resolver_->CollectPrefixes(text); }));
}

// The compiler works with this same resolver, so bind prefixes before creating an evaluation from
// the expression.
Status XPathExpression::SetNamespace(WideView prefix, WideView uri) {
  return TrapFrame::Run([&] { resolver_->Set(prefix, uri); });
}

Status XPathEvaluation::Create(Ref<XPathEvaluation>& out, const XPathCompileRequest& request) {
  // `out` is filled only after everything has succeeded, so a caller sees either null or a
  // complete evaluation.
  out = nullptr;
  Ref<XPathEvaluation> evaluation(new XPathEvaluation());
  const Status status = TrapFrame::Run([&] {
    // The text is stored first because the compiler is given the evaluation's own copy, which
    // runners later use as the source text too.
    evaluation->text_ = request.text;
    if (request.expression) evaluation->namespaces_ = request.expression->resolver();
    XPathCompileContext compiler(evaluation->text_, evaluation->namespaces_.get(), request.resolver,
                                 request.error_text);
    // Parsing comes first: the node views are reserved for the parsed expression, and the bindings
    // and slot counts are collected from the compiler afterwards.
    evaluation->expression_ = compiler.ParseWhole();
    compiler.ReserveNodeViews(*evaluation->expression_);
    evaluation->bindings_ = compiler.TakeVariableBindings();
    evaluation->slots_ = compiler.slot_counts();
  });
  if (IsError(status)) return status;
  out = std::move(evaluation);
  return STATUS_OK;
}

XPathEvaluation::~XPathEvaluation() = default;

// The set may be wider than the path's result, since only axes and the last node test are
// considered. It is built on the first call and then reused. Null means that nothing can be said:
// the expression is no path, or its start is Base.
const XPathNodeTestSet* XPathEvaluation::GetNodeTestSet() {
  const auto* path = dynamic_cast<const XPathPathExpr*>(expression_.get());
  if (!path || path->start() == XPathPathExpr::Start::Base) return nullptr;
  if (node_test_set_) return &*node_test_set_;
  XPathNodeTestSet set;
  set.text_ = text_;
  const std::span<const XPathStep> steps = path->steps();
  // A self or or-self step looks through to the step below; an or-self step also gives what it starts from.
  bool element_like = false, attributes = false, namespaces = false, decided = false;
  // Goes from the last step backwards until an axis settles the kind of node. For a/@b the
  // attribute axis settles it at once. For @x/ancestor-or-self::node() the last step adds
  // element-like nodes, then @x adds attributes, so both flags are set.
  for (size_t index = steps.size(); index-- > 0 && !decided;) {
    const XPathAxis axis = steps[index].axis;
    if (axis == XPathAxis::Self) continue;
    if (axis == XPathAxis::AncestorOrSelf || axis == XPathAxis::DescendantOrSelf) {
      element_like = true;
      continue;
    }
    attributes = axis == XPathAxis::Attribute;
    namespaces = axis == XPathAxis::Namespace;
    element_like = element_like || (!attributes && !namespaces);
    decided = true;
  }
  // Every step looked through to the starting node, which can be of any kind. So "." sets all
  // three flags.
  if (!decided) element_like = true;
  set.element_like_ = element_like;
  set.attributes_ = attributes || !decided;
  set.namespaces_ = namespaces || !decided;
  // The last test is kept only when the result is purely element-like; a mixed set stays without
  // tests and so accepts more. For a/b the test for b is stored. A test with no kind, name or
  // target would restrict nothing and is left out.
  const bool only_element_like = element_like && !set.attributes_ && !set.namespaces_;
  if (only_element_like && !steps.empty()) {
    const XPathNodeTest& test = steps.back().test;
    if (!test.kinds.IsEmpty() || test.name || test.target) set.tests_.push_back(test);
  }
  node_test_set_ = std::move(set);
  return &*node_test_set_;
}

std::unique_ptr<XPathRunner> XPathEvaluation::AcquireRunner() { return std::make_unique<XPathRunner>(this); }

// Clears the value, the failure and the IterateNext position, so the next getter evaluates afresh.
// This is also the only way out of a failed run.
void XPathRunner::SetContext(Ref<XPathNode> node, uint32_t position, uint32_t size) {
  context_node_ = std::move(node);
  position_ = position;
  size_ = size;
  value_.reset();
  next_node_ = 0;
  failed_ = false;
  state_.Reset();
}

// The order of these slots must agree with WantedTypeFor.
void XPathRunner::SetWantedTypes(XPathResultTypes number, XPathResultTypes boolean, XPathResultTypes string,
                                 XPathResultTypes node_set) {
  wanted_[0] = number;
  wanted_[1] = boolean;
  wanted_[2] = string;
  wanted_[3] = node_set;
}

// Marks the runner as failed for errors only; XPATH_DONE and XPATH_PAUSED pass through unchanged.
Status XPathRunner::Fail(Status status) {
  if (IsError(status)) failed_ = true;
  return status;
}

Status XPathRunner::Run() {
  // A kept value is checked before the failure flag, so several getters can share one evaluation.
  if (value_) return XPATH_DONE;
  if (failed_) return STATUS_ERROR;
  // An expression that needs more room of one kind than an evaluation holds is not run at all.
  if (!evaluation_->slot_counts().WithinLimit()) {
    // With no text set, GetErrorMessage reports its general message for this failure.
    error_text_.clear();
    return Fail(STATUS_ERROR);
  }
  if (!context_node_) {
    error_text_ = u"evaluation error (unknown location): no context node";
    return Fail(STATUS_ERROR);
  }
  state_.error_text = &error_text_;
  state_.source_text = evaluation_->text();
  error_text_.clear();
  const Status status = TrapFrame::Run([&] {
    const XPathContext context{state_, &context_node_->tree_node(), position_, size_};
    value_ = evaluation_->expression().Evaluate(context);
  });
  // A pause sets neither value nor failure and leaves `state_` in place, so the next call
  // evaluates again with what this run has gathered.
  if (status == XPATH_PAUSED) return XPATH_PAUSED;
  if (IsError(status)) return Fail(status);
  // What the run kept for its hosts and variables is not needed again.
  state_.Reset();
  return XPATH_DONE;
}

XPathResultTypes XPathRunner::WantedTypeFor(XPathValueKind kind) const {
  switch (kind) {
    case XPathValueKind::Number: return wanted_[0];
    case XPathValueKind::Boolean: return wanted_[1];
    case XPathValueKind::String: return wanted_[2];
    default: return wanted_[3];
  }
}

Status XPathRunner::GetResultType(XPathResultTypes& type) {
  XPathValueKind kind = evaluation_->expression().ResultKind();
  // Empty means that the kind is not known from the expression alone, so it has to be run.
  // Otherwise the type is answered without evaluating, and without needing a context node.
  if (kind == XPathValueKind::Empty) {
    if (const Status status = Run(); status != XPATH_DONE) return status;
    kind = value_->kind();
  }
  type = WantedTypeFor(kind);
  // An empty entry in the wanted types means that the caller has no use for this kind of result,
  // which counts as a failure.
  if (type.IsEmpty()) {
    error_text_ = FromUtf8("evaluation error (unknown location): a result of this type cannot be served");
    return Fail(STATUS_ERROR);
  }
  return XPATH_DONE;
}

Status XPathRunner::GetNumber(double& number) {
  if (const Status status = Run(); status != XPATH_DONE) return status;
  return Fail(TrapFrame::Run([&]() -> Status {
    number = value_->ToNumber();
    return XPATH_DONE;
  }));
}

Status XPathRunner::GetBoolean(bool& boolean) {
  if (const Status status = Run(); status != XPATH_DONE) return status;
  boolean = value_->ToBoolean();
  return XPATH_DONE;
}

Status XPathRunner::GetString(WideView& text) {
  if (const Status status = Run(); status != XPATH_DONE) return status;
  const Status status = TrapFrame::Run([&]() -> Status {
    // The runner keeps the string because `text` only views it; the next GetString replaces it.
    string_ = value_->ToString();
    return XPATH_DONE;
  });
  if (status != XPATH_DONE) return Fail(status);
  text = string_;
  return XPATH_DONE;
}

Status XPathRunner::NodesOrFail() {
  if (const Status status = Run(); status != XPATH_DONE) return status;
  if (value_->IsNodeSet()) return XPATH_DONE;
  // Raising an error needs a context, and the one made in Run is gone, so it is rebuilt from the
  // same node, position and size.
  const XPathContext context{state_, &context_node_->tree_node(), position_, size_};
  return Fail(TrapFrame::Run([&] {
    XPathRaiseError(context, "expected node-set, got %s", evaluation_->expression().range(), value_->kind());
  }));
}

Status XPathRunner::GetSingleNode(Ref<XPathNode>& node) {
  if (const Status status = NodesOrFail(); status != XPATH_DONE) return status;
  const XPathNodeSet& nodes = value_->nodes();
  // An empty set is a success with a null node, not an error.
  node = nodes.empty() ? nullptr : MakeRef<XPathNode>(nodes.front());
  return XPATH_DONE;
}

Status XPathRunner::IterateNext(Ref<XPathNode>& node) {
  if (const Status status = NodesOrFail(); status != XPATH_DONE) return status;
  const XPathNodeSet& nodes = value_->nodes();
  // Two nodes come out in two calls; the third and later ones give null, still with XPATH_DONE.
  // Only SetContext rewinds, and the single-node and snapshot getters do not move the position.
  node = next_node_ < nodes.size() ? MakeRef<XPathNode>(nodes[next_node_++]) : nullptr;
  return XPATH_DONE;
}

Status XPathRunner::GetSnapshotLength(size_t& length) {
  if (const Status status = NodesOrFail(); status != XPATH_DONE) return status;
  length = value_->nodes().size();
  return XPATH_DONE;
}

Status XPathRunner::GetSnapshotItem(Ref<XPathNode>& node, size_t index) {
  if (const Status status = NodesOrFail(); status != XPATH_DONE) return status;
  // An index out of range is the caller's error alone: it bypasses Fail, so the runner stays
  // usable and no message is set. Success returns STATUS_OK here, not XPATH_DONE as in the other
  // getters.
  if (index >= value_->nodes().size()) return STATUS_ERROR;
  node = MakeRef<XPathNode>(value_->nodes()[index]);
  return STATUS_OK;
}

Status XPathRunner::TakeValue(XPathValue& value) {
  if (const Status status = Run(); status != XPATH_DONE) return status;
  value = std::move(*value_);
  // A moved-from value must not be served again; a later getter evaluates anew in the same
  // context.
  value_.reset();
  return XPATH_DONE;
}

const WideString* XPathRunner::GetErrorMessage() const {
  if (!failed_) return nullptr;
  // Static, so that the returned pointer stays valid after the call.
  static const WideString kUnknown = u"unknown error";
  return error_text_.empty() ? &kUnknown : &error_text_;
}

XPathNodeTestSet::XPathNodeTestSet(XPathNodeType type) {
  attributes_ = type == XPathNodeType::Attribute;
  namespaces_ = type == XPathNodeType::Namespace;
  element_like_ = !attributes_ && !namespaces_;
  if (!element_like_) return;
  // Indexed by the value of XPathNodeType, so the order must follow that enumeration. The
  // attribute and namespace entries only hold their places, as those types have returned above.
  static constexpr XPathNodeKind kKinds[] = {XPathNodeKind::Root,      XPathNodeKind::Element,
                                             XPathNodeKind::Text,      XPathNodeKind::Attribute,
                                             XPathNodeKind::Namespace, XPathNodeKind::ProcessingInstruction,
                                             XPathNodeKind::Comment,   XPathNodeKind::Doctype};
  tests_.push_back({kKinds[static_cast<size_t>(type)], std::nullopt, std::nullopt});
  if (type == XPathNodeType::Text) text_ = u"text()";
  if (type == XPathNodeType::Comment) text_ = u"comment()";
}

bool XPathNodeTestSet::Matches(const XPathNode& node) const {
  const XPathTreeNode& each = node.tree_node();
  // Attributes and namespace nodes are judged by flag alone, since no name test is kept for them:
  // a set made from @id also matches an attribute named color.
  if (each.kind == XPathNodeKind::Attribute) return attributes_;
  if (each.kind == XPathNodeKind::Namespace) return namespaces_;
  if (tests_.empty()) return true;
  return std::any_of(tests_.begin(), tests_.end(), [&](const XPathNodeTest& test) { return test.Accepts(each); });
}

bool XPathIsCoreFunctionName(const XmlExpandedName& name) {
  // Commas enclose every name, at both ends of the list too, so that only whole names match:
  // ",name," is not found inside ",local-name,".
  static constexpr std::u16string_view kNames =
      u",string,number,boolean,position,last,id,count,sum,local-name,namespace-uri,name,true,false,not,lang,floor,"
      u"ceiling,round,concat,starts-with,contains,substring-before,substring-after,substring,string-length,"
      u"normalize-space,translate,";
  // Core functions have no namespace. A comma must be refused, or "true,false" would match across
  // two neighbouring entries.
  if (!name.uri.empty() || name.local_part.find(u',') != WideString::npos) return false;
  return kNames.find(Concat(u",", name.local_part, u",")) != std::u16string_view::npos;
}

}  // namespace torvi
