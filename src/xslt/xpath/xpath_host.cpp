/*
 * Carries values between the XPath evaluator and the host that supplies variables and extension
 * functions. A variable reference or an extension call gives the host a receiver, asks again while
 * the answer is CallAgain, and then takes the finished value out of the receiver. An extension
 * call also binds its arguments to the current context; an argument is evaluated when the host
 * first reads it and keeps its value until the next Bind. Finished values and the host states of
 * paused calls live in the evaluation state of the context, so that an evaluation run again after
 * a pause can pick them up.
 */
#include "xslt/xpath/xpath_host.h"

#include "xslt/xpath/xpath.h"
#include "xslt/xpath/xpath_expressions.h"

namespace torvi {

// Compares the whole set, so Number alone gives Number, while Number with String matches no line
// and gives Empty, as does an empty set.
XPathValueKind XPathKindOfHostTypes(XPathHostTypes types) {
  if (types == XPathHostType::Number) return XPathValueKind::Number;
  if (types == XPathHostType::Boolean) return XPathValueKind::Boolean;
  if (types == XPathHostType::String) return XPathValueKind::String;
  if (types == XPathHostType::NodeSet) return XPathValueKind::NodeSet;
  return XPathValueKind::Empty;
}

// A kind that is not one of the four, such as Empty, promises nothing and so maps to every type.
XPathHostTypes XPathHostTypesOfKind(XPathValueKind kind) {
  switch (kind) {
    case XPathValueKind::Number: return XPathHostType::Number;
    case XPathValueKind::Boolean: return XPathHostType::Boolean;
    case XPathValueKind::String: return XPathHostType::String;
    case XPathValueKind::NodeSet: return XPathHostType::NodeSet;
    default: return kXPathAnyHostType;
  }
}

Status XPathValueReceiver::SetString(WideView text) {
  return TrapFrame::Run([&] { value_ = XPathValue::String(WideString(text)); });
}

// The order hint is ignored because TakeValue sorts in any case. Nodes from an earlier start are
// dropped.
Status XPathValueReceiver::BeginNodeSet(bool) {
  collecting_nodes_ = true;
  nodes_.clear();
  return STATUS_OK;
}

// Also switches to collecting, so a host that adds nodes without BeginNodeSet still delivers a
// node-set.
Status XPathValueReceiver::AddNode(const XPathNode& node, bool& return_now) {
  return_now = one_at_a_time_;
  collecting_nodes_ = true;
  return TrapFrame::Run([&] { nodes_.push_back(node.tree_node()); });
}

// Ends any collecting, since TakeValue would otherwise return the nodes gathered earlier instead
// of this value.
void XPathValueReceiver::SetValue(XPathValue value) {
  collecting_nodes_ = false;
  nodes_.clear();
  value_ = std::move(value);
}

// Moves the value out, so it can be taken once per delivery.
XPathValue XPathValueReceiver::TakeValue() {
  if (!collecting_nodes_) return std::move(value_);
  collecting_nodes_ = false;
  XPathSortNodes(nodes_);
  return XPathValue::Nodes(std::move(nodes_));
}

XPathFunctionArgument::XPathFunctionArgument(std::unique_ptr<XPathValueExpr> expression)
    : expression_(std::move(expression)) {}

XPathFunctionArgument::~XPathFunctionArgument() = default;

// The places in codes_ are fixed by GetType, which reads them in this order.
void XPathFunctionArgument::SetConversions(int number, int boolean, int string, int node_set) {
  codes_[0] = number;
  codes_[1] = boolean;
  codes_[2] = string;
  codes_[3] = node_set;
}

// Every cached result belongs to one context and has to go with it. After Bind(nullptr) a getter
// finds neither value nor context and answers STATUS_ERROR.
void XPathFunctionArgument::Bind(const XPathContext* context) {
  context_ = context;
  value_.reset();
  text_.clear();
  next_node_ = 0;
  single_node_ = nullptr;
  failed_ = false;
  message_.clear();
}

// Evaluates at most once per Bind if it succeeds. Raised errors are trapped here and become a
// status, since the caller is host code.
Status XPathFunctionArgument::Evaluate() {
  if (value_) return XPATH_DONE;
  if (!context_) return STATUS_ERROR;
  // Error text is redirected into this argument, where ErrorMessage finds it, and the former
  // target is restored on success, error and pause alike.
  WideString* const saved = context_->state.error_text;
  context_->state.error_text = &message_;
  const Status status = TrapFrame::Run([&] { value_ = expression_->Evaluate(*context_); });
  context_->state.error_text = saved;
  if (IsError(status)) {
    failed_ = true;
    return status;
  }
  // A pause leaves value_ empty and failed_ unset, so the next read evaluates the expression
  // again.
  return status == XPATH_PAUSED ? XPATH_PAUSED : XPATH_DONE;
}

Status XPathFunctionArgument::GetType(int& code) {
  RETURN_IF_ERROR(Evaluate());
  switch (value_->kind()) {
    case XPathValueKind::Number: code = codes_[0]; break;
    case XPathValueKind::Boolean: code = codes_[1]; break;
    case XPathValueKind::String: code = codes_[2]; break;
    default: code = codes_[3];
  }
  return XPATH_DONE;
}

Status XPathFunctionArgument::GetNumber(double& number) {
  // A pause has to leave here as well as an error, because value_ is set only after XPATH_DONE.
  if (const Status status = Evaluate(); status != XPATH_DONE) return status;
  number = value_->ToNumber();
  return XPATH_DONE;
}

Status XPathFunctionArgument::GetBoolean(bool& boolean) {
  if (const Status status = Evaluate(); status != XPATH_DONE) return status;
  boolean = value_->ToBoolean();
  return XPATH_DONE;
}

Status XPathFunctionArgument::GetString(WideView& text) {
  if (const Status status = Evaluate(); status != XPATH_DONE) return status;
  const Status status = TrapFrame::Run([&] { text_ = value_->ToString(); });
  if (IsError(status)) return status;
  // The view points into text_, which the next GetString or Bind overwrites.
  text = text_;
  return XPATH_DONE;
}

// The first call rewinds the walk that GetNextNode keeps and takes its first node, so a later
// GetNextNode goes on with the second one.
Status XPathFunctionArgument::GetSingleNode(Ref<XPathNode>& node) {
  if (!single_node_) {
    next_node_ = 0;
    if (const Status status = GetNextNode(single_node_); status != XPATH_DONE) return status;
  }
  node = single_node_;
  return XPATH_DONE;
}

// Past the last node next_node_ stays put, and further calls keep answering null with XPATH_DONE.
Status XPathFunctionArgument::GetNextNode(Ref<XPathNode>& node) {
  if (const Status status = Evaluate(); status != XPATH_DONE) return status;
  if (!value_->IsNodeSet()) {
    // A value of the wrong kind is reported like a failed evaluation: the error is raised inside
    // the trap so that its text lands in message_.
    failed_ = true;
    WideString* const saved = context_->state.error_text;
    context_->state.error_text = &message_;
    const Status status =
        TrapFrame::Run([&] { XPathRaiseError(*context_, "expected node-set", expression_->range()); });
    context_->state.error_text = saved;
    return status;
  }
  const XPathNodeSet& nodes = value_->nodes();
  node = next_node_ < nodes.size() ? MakeRef<XPathNode>(nodes[next_node_++]) : nullptr;
  return XPATH_DONE;
}

// Tells a failure without text from no failure at all: the former gives a fixed message, the
// latter null.
const WideString* XPathFunctionArgument::ErrorMessage() const {
  if (!failed_) return nullptr;
  static const WideString kUnknown = u"unknown error";
  return message_.empty() ? &kUnknown : &message_;
}

// All references with the same binding share one value, kept in the evaluation state. The key has
// no node, position or size, so a paused fetch is resumed whatever the context is.
XPathValue XPathVariableRef::Evaluate(const XPathContext& context) const {
  auto& fetched = context.state.variables;
  for (const auto& [binding, value] : fetched)
    if (binding == &binding_) return value;
  // The state of a host that paused is kept until it is asked again; most never pause, and keep it in a local.
  // The key is made only then: it holds a node, whose making and unmaking cost more than the rest of a reference.
  const auto key = [&] { return XPathEvalState::HostCallKey{&binding_, {}, 0, 0}; };
  std::unique_ptr<XPathHostState> host_state;
  if (auto& kept_states = context.state.host_states; !kept_states.empty()) {
    if (const auto kept = kept_states.find(key()); kept != kept_states.end()) {
      host_state = std::move(kept->second);
      kept_states.erase(kept);
    }
  }
  // The receiver outlives CallAgain but not a pause: nodes added before CallAgain are kept, those
  // added before Paused are lost.
  XPathValueReceiver receiver;
  XPathHostStatus status;
  do {
    status = binding_.variable->GetValue(receiver, context.state.host_argument, host_state);
  } while (status == XPathHostStatus::CallAgain);
  switch (status) {
    case XPathHostStatus::Paused: context.state.host_states[key()] = std::move(host_state); RaiseError(XPATH_PAUSED);
    case XPathHostStatus::Failed: XPathRaiseError(context, "failure to read variable value", range());
    case XPathHostStatus::OutOfMemory: RaiseOutOfMemory();
    default: break;
  }
  return fetched.emplace_back(&binding_, receiver.TakeValue()).second;
}

XPathValueKind XPathVariableRef::ResultKind() const { return XPathKindOfHostTypes(binding_.variable->ResultKinds()); }

// The node-set flag is set whatever ResultKinds says; only the dependency on the context node is
// asked of the variable.
XPathExprFlags XPathVariableRef::GetFlags() const {
  XPathExprFlags flags{XPathExprFlag::LongPath, XPathExprFlag::EmbedsProducer, XPathExprFlag::NodeSetExpr};
  if (binding_.variable->GetFlags().Has(XPathVariable::Flag::UsesContextNode)) flags |= XPathExprFlag::UsesContextNode;
  return flags;
}

XPathExtensionCall::XPathExtensionCall(std::unique_ptr<XPathExtensionFunction> function,
                                       std::vector<std::unique_ptr<XPathFunctionArgument>> arguments,
                                       XPathHostTypes result)
    : function_(std::move(function)), arguments_(std::move(arguments)), result_(result) {
  flags_ = {XPathExprFlag::LongPath, XPathExprFlag::EmbedsProducer, XPathExprFlag::NodeSetExpr};
  for (const auto& argument : arguments_) flags_ |= argument->expression().GetFlags() & kXPathDependencies;
  // Read through the member, because the `function` parameter has been moved from and is null by
  // now.
  const auto uses = function_->GetFlags();
  if (uses.Has(XPathExtensionFunction::Flag::UsesPosition)) flags_ |= XPathExprFlag::UsesPosition;
  if (uses.Has(XPathExtensionFunction::Flag::UsesSize)) flags_ |= XPathExprFlag::UsesSize;
  if (uses.Has(XPathExtensionFunction::Flag::UsesContextNode)) flags_ |= XPathExprFlag::UsesContextNode;
}

// Results are remembered per call expression, node, position and size, so evaluating again in the
// same context does not call the host twice, for instance when the evaluation is repeated after a
// pause.
XPathValue XPathExtensionCall::Evaluate(const XPathContext& context) const {
  const XPathEvalState::HostCallKey key{this, context.node ? *context.node : XPathTreeNode(), context.position,
                                        context.size};
  if (const auto done = context.state.host_results.find(key); done != context.state.host_results.end())
    return done->second;
  // The host works directly on the stored state, so a pause needs no saving: the entry simply
  // stays until the call is made again.
  std::unique_ptr<XPathHostState>& host_state = context.state.host_states[key];
  // The arguments read this context for as long as the call lasts, however it ends.
  struct Binding {
    const std::vector<std::unique_ptr<XPathFunctionArgument>>& arguments;
    ~Binding() {
      for (const auto& argument : arguments) argument->Bind(nullptr);
    }
  } binding{arguments_};
  // The call record holds only a span over this vector, which therefore has to live until the host
  // is finished.
  std::vector<XPathFunctionArgument*> handles;
  for (const auto& argument : arguments_) {
    argument->Bind(&context);
    handles.push_back(argument.get());
  }
  const auto uses = function_->GetFlags();
  XPathCallRecord call;
  if (context.node) call.context_node = MakeRef<XPathNode>(*context.node);
  if (uses.Has(XPathExtensionFunction::Flag::UsesPosition)) call.position = context.position;
  if (uses.Has(XPathExtensionFunction::Flag::UsesSize)) call.size = context.size;
  call.arguments = handles;
  XPathValueReceiver receiver;
  XPathHostStatus status;
  do {
    status = function_->Call(receiver, context.state.host_argument, call, host_state);
  } while (status == XPathHostStatus::CallAgain);
  if (status == XPathHostStatus::Paused) RaiseError(XPATH_PAUSED);
  // The state is dropped for every final answer, failures included. `host_state` refers to the
  // erased entry and must not be used after this.
  context.state.host_states.erase(key);
  if (status == XPathHostStatus::Failed) RaiseError(STATUS_ERROR);
  if (status == XPathHostStatus::OutOfMemory) RaiseOutOfMemory();
  return context.state.host_results[key] = receiver.TakeValue();
}

}  // namespace torvi
