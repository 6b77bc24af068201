/*
 * Lets scripts compile XPath expressions, evaluate them against DOM nodes and read the answers as
 * DOM objects. createExpression, evaluate, selectNodes and selectSingleNode pass through
 * CompileAndRunCall, which checks arguments, binds prefixes, compiles and, except for
 * createExpression, goes on to EvaluateFor and DomXPathResult::Fill. When a resolver written in
 * script has to name a namespace, the call suspends with an XPathResolverCall as its saved state
 * and is run again from the start, once for each prefix asked. Results hold node objects and not
 * engine nodes, so they outlive the evaluation that found them.
 */
#include "dom/xpath/dom_xpath.h"

#include <cmath>

#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/tree/attribute_access.h"
#include "document/tree/logical_tree_accessor.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/dom_environment.h"
#include "dom/nodes/dom_attr.h"
#include "dom/nodes/dom_document.h"
#include "dom/nodes/dom_element.h"
#include "dom/nodes/node_values.h"
#include "dom/threads/es_async_interface.h"
#include "script/heap/es_heap.h"

namespace torvi {
namespace {

// The last index of kRequestedFlags. EvaluateFor indexes that table without a test of its own and
// relies on ResultTypeArgument having refused anything above this.
constexpr int kMaxResultType = 9;

/// What each DOM result type asks of the engine, by its number.
constexpr XPathResultTypes kRequestedFlags[] = {
    {},
    XPathResultType::Number,
    XPathResultType::String,
    XPathResultType::Boolean,
    XPathResultType::Iterator,
    XPathResultTypes{XPathResultType::Iterator, XPathResultType::InDocumentOrder},
    XPathResultType::Snapshot,
    XPathResultTypes{XPathResultType::Snapshot, XPathResultType::InDocumentOrder},
    XPathResultType::SingleNode,
    XPathResultTypes{XPathResultType::SingleNode, XPathResultType::InDocumentOrder},
};

struct NamedConstant {
  std::string_view name;
  int value;
};

// The numbers have to agree with the positions in kRequestedFlags and with what ResultTypeOf
// returns. The table serves both the global XPathResult object and AddConstants.
constexpr NamedConstant kResultConstants[] = {
    {"ANY_TYPE", 0},
    {"NUMBER_TYPE", 1},
    {"STRING_TYPE", 2},
    {"BOOLEAN_TYPE", 3},
    {"UNORDERED_NODE_ITERATOR_TYPE", 4},
    {"ORDERED_NODE_ITERATOR_TYPE", 5},
    {"UNORDERED_NODE_SNAPSHOT_TYPE", 6},
    {"ORDERED_NODE_SNAPSHOT_TYPE", 7},
    {"ANY_UNORDERED_NODE_TYPE", 8},
    {"FIRST_ORDERED_NODE_TYPE", 9},
};

// The way back from engine flags to the DOM number, so a request for type 0 can report the type it
// really got. Iterator together with InDocumentOrder gives 5, Iterator alone gives 4. The order
// flag counts only for the node types.
int ResultTypeOf(XPathResultTypes flags) {
  const bool ordered = flags.Has(XPathResultType::InDocumentOrder);
  if (flags.IsEmpty()) return 0;
  if (flags.Has(XPathResultType::Number)) return 1;
  if (flags.Has(XPathResultType::Boolean)) return 3;
  if (flags.Has(XPathResultType::String)) return 2;
  if (flags.Has(XPathResultType::Iterator)) return ordered ? 5 : 4;
  if (flags.Has(XPathResultType::Snapshot)) return ordered ? 7 : 6;
  return ordered ? 9 : 8;
}

/// The document that a node belongs to: the node itself for a document.
DomObject* OwnerDocumentOf(DomNode& node) {
  if (node.GetNodeType() == DomNodeType::Document) return &node;
  return node.GetOwnerDocument();
}

/// An integral type from 0 to 9, or none.
std::optional<int> ResultTypeArgument(double number) {
  // NaN and the infinities fall out first, then fractions: 6.0 gives 6, while 4.5 differs from its
  // floor 4 and gives none.
  if (!std::isfinite(number) || number != std::floor(number) || number < 0 || number > kMaxResultType)
    return std::nullopt;
  return static_cast<int>(number);
}

// A value that is not a number gives none, and nothing is converted: the string "7" is refused.
std::optional<int> ResultTypeArgument(const EsExportedValue& value) {
  const double* number = std::get_if<double>(&value);
  return number ? ResultTypeArgument(*number) : std::nullopt;
}

/// A prefix resolver that is script code: asked in a thread of its own, which interrupts the calling one.
class XPathResolverCall final : public DomXPathPendingCall, private EsAsyncResultCallback {
 public:
  static XPathResolverCall* Make(DomRuntime& runtime, EsObject& resolver, WideView text) {
    return BindPlain(std::unique_ptr<XPathResolverCall>(new XPathResolverCall(resolver, text)), runtime);
  }
  // The stored arguments and a thrown value may point to script objects that nothing else refers
  // to while the call is suspended. The objects among the arguments are marked through kept_,
  // which AskResolver fills from the same list.
  void GCTrace(EsHeap& heap) override {
    heap.Mark(&resolver_);
    if (EsObject* const* thrown = std::get_if<EsObject*>(&exception_)) heap.Mark(*thrown);
    for (EsObject* object : kept_) heap.Mark(object);
  }

  // Holds the namespaces bound so far. It lives across restarts, so a prefix that was answered is
  // not asked for again.
  XPathExpression& expression() { return expression_; }
  const WideString& text() const { return text_; }
  /// The arguments of the first call, kept for the restart.
  std::vector<EsObject*>& kept() { return kept_; }
  std::vector<EsExportedValue>& arguments() { return arguments_; }

  /// Asks for the prefix at `index`. False when the request was refused.
  Status Ask(DomEnvironment& environment, int index, EsThread* thread) {
    // Remembered for HandleResult, which binds the answer to this prefix. Only one request can be
    // open at a time.
    index_ = index;
    answered_ = false;
    const EsExportedValue prefix = WideString(expression_.GetPrefix(index));
    EsAsyncInterface& scripts = environment.GetAsyncInterface();
    // Asked for before the call, so that what the resolver throws comes back as a value that can
    // be thrown on to the caller.
    scripts.SetWantExceptions();
    // A function is called directly with the prefix; any other object has to offer a
    // lookupNamespaceURI method.
    if (resolver_.GetClassName() == "Function")
      return scripts.CallFunction(resolver_, nullptr, {&prefix, 1}, this, thread);
    return scripts.CallMethod(resolver_, u"lookupNamespaceURI", {&prefix, 1}, this, thread);
  }
  bool answered() const { return answered_; }
  Status status() const { return status_; }
  const EsExportedValue& exception() const { return exception_; }
  bool has_exception() const { return has_exception_; }

 private:
  XPathResolverCall(EsObject& resolver, WideView text) : resolver_(resolver), expression_(text), text_(text) {}

  Status HandleResult(Source, Outcome outcome, const EsExportedValue& value) override {
    answered_ = true;
    // Failure is assumed, and only a finished call with a non-empty string turns it into success.
    // An empty string, undefined or a number leaves the error, which TakeResolverAnswer turns into
    // a Namespace exception.
    status_ = STATUS_ERROR;
    if (outcome == Outcome::NoMemory) {
      status_ = STATUS_NO_MEMORY;
    } else if (outcome == Outcome::FailedWithValue) {
      has_exception_ = true;
      // Kept for the restarted call, which throws this value in place of an exception of its own.
      exception_ = value;
    } else if (const WideString* uri = AsString(value); outcome == Outcome::Finished && uri && !uri->empty()) {
      expression_.SetNamespaceAt(index_, *uri);
      status_ = STATUS_OK;
    }
    // The request for completion was handled, whatever the answer was. The resolver's failure
    // travels in status_ to the restarted call.
    return STATUS_OK;
  }

  EsObject& resolver_;
  XPathExpression expression_;
  WideString text_;
  std::vector<EsObject*> kept_;
  std::vector<EsExportedValue> arguments_;
  int index_ = 0;
  bool answered_ = false;
  Status status_ = STATUS_OK;
  bool has_exception_ = false;
  EsExportedValue exception_;
};

/// The first prefix of the expression that is still unbound; "xml" and "xmlns" are always bound.
std::optional<int> NextUnbound(const XPathExpression& expression) {
  // The search starts at the first prefix each time, so the callers' loops move on only because a
  // found prefix gets a namespace or the call ends.
  for (int index = 0; index < expression.GetPrefixCount(); ++index) {
    const WideView prefix = expression.GetPrefix(index);
    if (prefix == u"xml" || prefix == u"xmlns") continue;
    if (!expression.GetNamespaceAt(index)) return index;
  }
  return std::nullopt;
}

/// An XPath handle for a DOM node, over an accessor of the topmost element of its tree.
Status ContextNodeFor(DomNode& node, LogicalDocument& logical, std::unique_ptr<LogicalTreeAccessor>& tree,
                      Ref<XPathNode>& out) {
  HtmlElement* element = nullptr;
  std::optional<XmlCompleteName> attribute;
  const DomXPathNamespace* namespace_node = nullptr;
  switch (node.GetNodeType()) {
    // A document or a fragment has no element of its own in the tree, so the container of its
    // children stands for it.
    case DomNodeType::Document:
    case DomNodeType::DocumentFragment: element = node.GetChildContainer(); break;
    case DomNodeType::Attribute: {
      const auto& attr = static_cast<DomAttr&>(node);
      // An attribute is reached through its owner element. One that belongs to no element leaves
      // the pointer null and ends as not supported below.
      if (attr.GetOwnerElement()) element = attr.GetOwnerElement()->GetTreeElement();
      XmlCompleteName name;
      name.local_part = attr.GetLocalName();
      if (attr.GetUri()) name.uri = *attr.GetUri();
      const WideString qualified = attr.GetQualifiedName();
      // The prefix is not asked of the attribute but cut from its qualified name: "a:b" has its
      // colon at 1 and gives "a", while a name without a colon keeps an empty prefix.
      if (const size_t colon = qualified.find(u':'); colon != WideString::npos)
        name.prefix = qualified.substr(0, colon);
      attribute = std::move(name);
      break;
    }
    case DomNodeType::XPathNamespace:
      namespace_node = static_cast<const DomXPathNamespace*>(&node);
      // A namespace node is no part of the tree either; its owner element is, and its prefix and
      // URI tell the engine which namespace is meant.
      element = namespace_node->owner().GetTreeElement();
      break;
    default: element = node.GetTreeElement(); break;
  }
  if (!element) return STATUS_NOT_SUPPORTED;
  // Filled by CreateTreeAccessor with the accessor's own handle for the element; the engine nodes
  // below are made from it.
  XmlTreeNode start{};
  RETURN_IF_ERROR(logical.CreateTreeAccessor(element, nullptr, nullptr, tree, start));
  // The engine calls run inside a trap frame, which hands a failure in them back as a status.
  return TrapFrame::Run([&] {
    if (attribute) {
      out = XPathNode::CreateAttribute(*tree, start, attribute->AsRef());
    } else if (namespace_node) {
      out = XPathNode::CreateNamespace(*tree, start, namespace_node->prefix(), namespace_node->uri());
    } else {
      out = XPathNode::Create(*tree, start);
    }
  });
}

/// The node object of an engine node, made through `context`.
Status DomNodeFor(const XPathNode& node, DomNode& context, EsObject*& out) {
  // Null with a good status means that the engine node has no counterpart in the DOM. Fill then
  // leaves it out and goes on.
  out = nullptr;
  HtmlElement* element = TreeAccessorElementFromNode(node.GetTreeNode());
  if (!element) return STATUS_OK;
  if (element->IsRoot()) {
    // The root stands for the document whose tree it is.
    DomObject* document = OwnerDocumentOf(context);
    // A node that the root already carries is preferred to the owner document of the context node.
    if (DomNode* owner = element->dom_node()) document = owner;
    out = document ? document->GetEngineObject() : nullptr;
    return STATUS_OK;
  }
  DomNode* dom_node = nullptr;
  RETURN_IF_ERROR(context.NodeForElement(*element, dom_node));
  switch (node.GetType()) {
    case XPathNodeType::Attribute: {
      // An attribute can be looked up only on an element node; for another kind of node the result
      // stays null.
      if (dom_node->GetNodeType() != DomNodeType::Element) return STATUS_OK;
      const XmlNameRef name = node.GetName();
      // No URI means no namespace, which has an index of its own; a lookup by an empty URI is
      // avoided.
      const AttrNamespace ns = name.uri.empty() ? AttrNamespace(NamespaceIndex::None) : DomNamespaceIndex(name.uri);
      DomAttr* attr = nullptr;
      RETURN_IF_ERROR(
          static_cast<DomElement&>(*dom_node).GetAttrNode(name.local_part, ns, {.attach_if_present = true}, attr));
      out = attr ? attr->GetEngineObject() : nullptr;
      return STATUS_OK;
    }
    case XPathNodeType::Namespace: {
      if (dom_node->GetNodeType() != DomNodeType::Element) return STATUS_OK;
      // For returns the same object for the same owner, prefix and URI, so two evaluations give
      // script namespace nodes that compare as equal.
      DomXPathNamespace* made =
          DomXPathNamespace::For(static_cast<DomElement&>(*dom_node), node.GetNamespacePrefix().value_or(u""),
                                 node.GetNamespaceUri().value_or(u""));
      if (!made) return STATUS_NO_MEMORY;
      out = made->GetEngineObject();
      return STATUS_OK;
    }
    default: out = dom_node->GetEngineObject(); return STATUS_OK;
  }
}

/// The evaluation of one expression for one context node, into a new or a reused result.
DomResult<EsExportedValue> EvaluateFor(DomObject& self, XPathEvaluation& evaluation, DomNode& context, int type,
                                       DomXPathResult* reused) {
  // The environment leads to the logical document, whose tree accessor the engine walks. Without
  // either there is nothing to evaluate against, and the call fails as unavailable.
  DomEnvironment* environment = self.GetEnvironment();
  LogicalDocument* logical = environment ? environment->GetLogicalDocument() : nullptr;
  if (!logical) return DomFailure::Internal(InternalExceptionIndex::ResourceUnavailable);
  // Declared before the node and the runner, so that it is destroyed after them: both work on this
  // accessor's tree. The result object keeps only DOM objects and may outlive all three.
  std::unique_ptr<LogicalTreeAccessor> tree;
  Ref<XPathNode> node;
  const Status made = ContextNodeFor(context, *logical, tree, node);
  if (made == STATUS_NO_MEMORY) return DomFailure::NoMemory();
  // A node that cannot serve as a context, such as an attribute without an owner, is reported to
  // script as not supported.
  if (IsError(made)) return DomExceptionCode::NotSupported;

  const std::unique_ptr<XPathRunner> runner = evaluation.AcquireRunner();
  if (!runner) return DomFailure::NoMemory();
  runner->SetContext(node);
  // Type 0 sets no wish, and the engine then answers with the type natural to the expression.
  if (type != 0) runner->SetWantedType(kRequestedFlags[type]);

  // A reused result is filled in place and returned as the same object, so what script read from
  // it before is gone. Fill empties it before it evaluates, so that holds for a failed evaluation
  // too.
  DomXPathResult* target = reused;
  if (!target) target = DomXPathResult::Make(*self.GetDomRuntime());
  if (!target) return DomFailure::NoMemory();
  const Status filled = target->Fill(*runner, context, *environment);
  if (filled == STATUS_NO_MEMORY) return DomFailure::NoMemory();
  if (IsError(filled)) {
    // The runner's own message goes into the exception when it has one. It belongs to the runner,
    // which is still alive here.
    const WideString* message = runner->GetErrorMessage();
    EsExportedValue thrown;
    const EsCallResult answer = self.CallThrowXPathException(
        XPathExceptionCode::Type, thrown, message ? std::optional<WideView>(*message) : std::nullopt);
    return DomFailure::FromAnswer(answer, std::move(thrown));
  }
  return EsExportedValue(target->GetEngineObject());
}

/// What createExpression and evaluate share: the checks, the prefixes and the compilation. A prefix that a resolver
/// of script answers suspends the call, which is made again with the state kept in `asking`.
class CompileAndRunCall {
 public:
  /// `arguments` are createExpression's or evaluate's, as the script gave them; none on a restart.
  CompileAndRunCall(const DomCall& call, DomObject& self, bool evaluate, XPathResolverCall* asking,
                    std::vector<EsExportedValue> arguments = {})
      : call_(call), self_(self), evaluate_(evaluate), asking_(asking), arguments_(std::move(arguments)) {}

  EsCallResult Run(EsExportedValue& result) {
    // createExpression brings two arguments and evaluate five; the rest are filled up with empty
    // values, so positions up to 4 can be read without a size test.
    if (!asking_) arguments_.resize(kArgumentCount);
    // The first argument has to be a string. The functions that build the list put one there, and
    // the restart reads the saved text.
    text_ = asking_ ? asking_->text() : *AsString(arguments_[0]);
    // Done on a restart as well, because the context node and the type are members of this
    // short-lived object and have to be read again.
    if (evaluate_)
      if (auto done = ReadEvaluateArguments(result)) return *done;
    XPathExpression local_expression(text_);
    // On a restart the saved expression is used and not the freshly parsed one, as only the saved
    // one carries the answers so far. With two unbound prefixes and a script resolver, the first
    // run asks for one and suspends, the second asks for the other and suspends, and the third
    // compiles.
    XPathExpression& expression = asking_ ? asking_->expression() : local_expression;
    // Has to come before BindPrefixes: a refused prefix is still unbound, and would otherwise be
    // asked for again.
    if (asking_)
      if (auto done = TakeResolverAnswer(result)) return *done;
    if (auto done = BindPrefixes(expression, result)) return *done;
    return Compile(expression, result);
  }

 private:
  /// evaluate's: the expression, the context node, the resolver, the result type and a result to reuse.
  static constexpr size_t kArgumentCount = 5;

  /// The arguments of the first call, kept across a restart by the resolver call.
  const std::vector<EsExportedValue>& Arguments() const { return asking_ ? asking_->arguments() : arguments_; }
  // The resolver's position depends on the method: third for evaluate, second for
  // createExpression.
  EsObject* ResolverObject() const { return AsObject(Arguments()[evaluate_ ? 2 : 1]); }

  /// The context node and the result type, checked on the first call.
  std::optional<EsCallResult> ReadEvaluateArguments(EsExportedValue& result) {
    // The positions match EvaluateArguments: 1 is the context node, 3 the result type, 4 the
    // result to reuse. A reused result may be left out or null, but any other value has to be an
    // XPathResult, because Compile casts it without another test.
    const std::vector<EsExportedValue>& arguments = Arguments();
    DomObject* node = DomObject::FromEngineObject(AsObject(arguments[1]));
    context_ = node && node->Is(DomKind::Node) ? static_cast<DomNode*>(node) : nullptr;
    DomObject* reused = DomObject::FromEngineObject(AsObject(arguments[4]));
    if (!context_ || (!IsNullOrUndefined(arguments[4]) && (!reused || !reused->IsA(DomXPathResult::kKind))))
      return DomThrowInternal(self_, InternalExceptionIndex::WrongArguments, result);
    // Access and ownership are tested once, before any resolver runs; a restart skips them.
    if (!asking_) {
      if (!DomObject::CheckRuntimeAccess(*context_, call_.Caller()) ||
          (self_.Is(DomKind::Document) && !DomObject::CheckRuntimeAccess(self_, call_.Caller())))
        return EsCallResult::Error;
      // A document evaluates only for its own nodes. An evaluator, or another node on which
      // selectNodes was called, has no such limit.
      if (self_.Is(DomKind::Document) && OwnerDocumentOf(*context_) != &self_)
        return DomThrow(self_, DomExceptionCode::WrongDocument, result);
    }
    // The type arrives as a script number. Anything but a whole number from 0 to 9 is answered as
    // not supported.
    const std::optional<int> wanted = ResultTypeArgument(arguments[3]);
    if (!wanted) return DomThrow(self_, DomExceptionCode::NotSupported, result);
    type_ = *wanted;
    return std::nullopt;
  }

  /// What the resolver of script gave for the prefix it was asked.
  std::optional<EsCallResult> TakeResolverAnswer(EsExportedValue& result) {
    // The order matters: an answer with an exception also has an error status, so the exception
    // has to be looked for before the plain error, or the resolver's own value would be lost.
    if (RanOutOfMemory(asking_->status())) return EsCallResult::NoMemory;
    if (asking_->has_exception()) {
      result = asking_->exception();
      return EsCallResult::Exception;
    }
    if (IsError(asking_->status())) return DomThrow(self_, DomExceptionCode::Namespace, result);
    return std::nullopt;
  }

  /// The namespaces of the expression's prefixes: a native resolver answers at once, one of script in a thread of its
  /// own, for which the call suspends.
  std::optional<EsCallResult> BindPrefixes(XPathExpression& expression, EsExportedValue& result) {
    EsObject* resolver_object = ResolverObject();
    // A missing resolver matters only when a prefix needs one; an expression without prefixes
    // compiles without it.
    if (NextUnbound(expression) && !resolver_object) return DomThrow(self_, DomExceptionCode::Namespace, result);
    // A resolver made by createNSResolver is recognised here and asked directly. Any other object,
    // native or not, is asked as script.
    DomObject* native = DomObject::FromEngineObject(resolver_object);
    while (const std::optional<int> index = NextUnbound(expression)) {
      if (native && native->IsA(DomXPathNSResolver::kKind)) {
        const std::optional<WideString> uri =
            static_cast<DomXPathNSResolver&>(*native).Lookup(expression.GetPrefix(*index));
        if (!uri) return DomThrow(self_, DomExceptionCode::Namespace, result);
        expression.SetNamespaceAt(*index, *uri);
        continue;
      }
      // Leaves the loop after one prefix, since the answer comes only after the suspension. The
      // next prefix is found on the restart.
      return AskResolver(*resolver_object, *index, result);
    }
    return std::nullopt;
  }

  EsCallResult AskResolver(EsObject& resolver_object, int index, EsExportedValue& result) {
    DomEnvironment* environment = self_.GetEnvironment();
    if (!environment) return DomThrowInternal(self_, InternalExceptionIndex::ResourceUnavailable, result);
    // Only the first question makes the saved state; later ones use the same object. Its
    // expression is parsed from the same text, so an index found in the local expression means the
    // same prefix there.
    if (!asking_) {
      asking_ = XPathResolverCall::Make(*self_.GetDomRuntime(), resolver_object, text_);
      if (!asking_) return EsCallResult::NoMemory;
      asking_->arguments() = arguments_;
      // The copied arguments hold plain pointers, so their objects are also listed for the
      // collector to mark while the call is suspended.
      for (const EsExportedValue& argument : arguments_)
        if (EsObject* object = AsObject(argument)) asking_->kept().push_back(object);
    }
    EsThread* thread = call_.Caller() ? call_.Caller()->GetCurrentThread() : nullptr;
    const Status asked = asking_->Ask(*environment, index, thread);
    if (asked == STATUS_NO_MEMORY) return EsCallResult::NoMemory;
    // A question that could not be put ends the call with an undefined value and no exception.
    // Selected has a branch for this, as the value is then no result object.
    if (IsError(asked)) {
      result = std::monostate();
      return EsCallResult::Value;
    }
    // The saved state travels with the suspension and comes back as the pending call of the resume
    // function.
    return DomCall::Suspend(result, *asking_->GetEngineObject());
  }

  /// createExpression's expression object, or evaluate's result.
  EsCallResult Compile(XPathExpression& expression, EsExportedValue& result) {
    Ref<XPathEvaluation> evaluation;
    WideString error;
    // All prefixes are bound by now, so the compiler takes the namespaces from the expression and
    // needs no resolver. Its error text goes into the exception.
    const Status compiled = XPathEvaluation::Create(evaluation, {text_, &expression, nullptr, &error});
    if (compiled == STATUS_NO_MEMORY) return EsCallResult::NoMemory;
    if (IsError(compiled)) return self_.CallThrowXPathException(XPathExceptionCode::InvalidExpression, result, error);
    if (evaluate_) {
      // ReadEvaluateArguments has tested the type of this object, or found none, in which case
      // EvaluateFor makes a new result.
      auto* reused = static_cast<DomXPathResult*>(DomObject::FromEngineObject(AsObject(Arguments()[4])));
      DomResult<EsExportedValue> evaluated = EvaluateFor(self_, *evaluation, *context_, type_, reused);
      if (!evaluated.ok()) return evaluated.failure().AnswerFor(self_, result);
      result = std::move(evaluated.value());
      return EsCallResult::Value;
    }
    // An expression made by a document remembers it, and its evaluate later refuses nodes of other
    // documents. One made by an evaluator is bound to none.
    DomXPathExpression* made = DomXPathExpression::Make(*self_.GetDomRuntime(), std::move(evaluation),
                                                        self_.Is(DomKind::Document) ? &self_ : nullptr);
    if (!made) return EsCallResult::NoMemory;
    result = made->GetEngineObject();
    return EsCallResult::Value;
  }

  const DomCall& call_;
  DomObject& self_;
  const bool evaluate_;
  XPathResolverCall* asking_;
  std::vector<EsExportedValue> arguments_;
  WideString text_;
  DomNode* context_ = nullptr;
  int type_ = 0;
};

/// What the evaluation answered, as the method's result.
DomResult<EsExportedValue> Answered(EsCallResult answer, EsExportedValue& result) {
  // Exceptions and suspensions leave here as failures; only a plain value reaches the next line.
  DOM_RETURN_IF_FAILED(DomFromAnswer(answer, result));
  return std::move(result);
}

/// createExpression and evaluate of an evaluator or a document, which must still show a page.
DomResult<EsExportedValue> CompileAndRun(const DomCall& call, DomObject& self, bool evaluate,
                                         std::vector<EsExportedValue> arguments) {
  DomEnvironment* environment = self.GetEnvironment();
  if (!environment || !environment->GetDocumentParts())
    return DomFailure::Internal(InternalExceptionIndex::ResourceUnavailable);
  EsExportedValue result;
  // Answered takes the result by reference, so it sees what Run wrote, although both stand in one
  // expression.
  return Answered(CompileAndRunCall(call, self, evaluate, nullptr, std::move(arguments)).Run(result), result);
}

/// The same made again once a resolver of script has answered.
DomResult<EsExportedValue> ResumeCompileAndRun(DomObject& self, const DomCall& call, DomXPathPendingCall& pending,
                                               bool evaluate) {
  EsExportedValue result;
  // AskResolver suspends with no other kind of object, which is what makes this cast right.
  auto& asking = static_cast<XPathResolverCall&>(pending);
  return Answered(CompileAndRunCall(call, self, evaluate, &asking).Run(result), result);
}

// Turns a missing object into script's null, which the argument checks accept like undefined.
EsExportedValue ObjectOrNull(EsObject* object) { return object ? EsExportedValue(object) : EsExportedValue(nullptr); }

// CompileAndRunCall reads this list by position: the expression at 0 and the resolver at 1.
std::vector<EsExportedValue> ExpressionArguments(WideView expression, EsObject* resolver) {
  return {WideString(expression), ObjectOrNull(resolver)};
}

// The order is fixed by ReadEvaluateArguments and ResolverObject, which read these positions by
// number.
std::vector<EsExportedValue> EvaluateArguments(WideView expression, EsObject& context, EsObject* resolver, double type,
                                               EsObject* result) {
  return {WideString(expression), EsExportedValue(&context), ObjectOrNull(resolver), type, ObjectOrNull(result)};
}

DomResult<EsExportedValue> MakeResolver(DomObject& self, EsObject& node_object) {
  DomObject* node = DomObject::FromEngineObject(&node_object);
  // Any node is taken here, even one without an element. Its resolver then finds no namespace for
  // any prefix.
  if (!node || !node->Is(DomKind::Node)) return DomFailure::Internal(InternalExceptionIndex::WrongArguments);
  DomXPathNSResolver* resolver = DomXPathNSResolver::Make(*self.GetDomRuntime(), static_cast<DomNode&>(*node));
  if (!resolver) return DomFailure::NoMemory();
  return EsExportedValue(resolver->GetEngineObject());
}

/// The result types that selectNodes and selectSingleNode ask for.
constexpr int kOrderedSnapshotType = 7;
constexpr int kFirstOrderedNodeType = 9;

/// The element whose namespaces a node's expression sees: a document's is its document element.
DomNode* NamespaceNodeOf(DomNode& node) {
  if (node.GetNodeType() != DomNodeType::Document) return &node;
  HtmlElement* root = static_cast<DomDocument&>(node).GetDocumentElement();
  DomNode* element = nullptr;
  // A document without a document element falls back to itself. A lookup there finds nothing, so
  // only expressions without prefixes to resolve get through.
  return root && IsOk(node.NodeForElement(*root, element)) ? element : &node;
}

// evaluate checks the caller's access to the context node and the document itself.
constexpr DomMethod kEvaluatorMethods[] = {
    DomBind<&DomXPathEvaluator::createExpression, "sO-", "sO", DomOrigin::Checked,
            &DomXPathEvaluator::ResumeCreateExpression>("createExpression"),
    DomBind<&DomXPathEvaluator::evaluate, "soOnO-", "soOnO", DomOrigin::Unchecked, &DomXPathEvaluator::ResumeEvaluate>(
        "evaluate"),
    DomBind<&DomXPathEvaluator::createNSResolver, "o-", "o">("createNSResolver"),
};
// The binding leaves out the origin check because evaluate tests the caller's access to both the
// context node and the document.
constexpr DomMethod kExpressionMethods[] = {
    DomBind<&DomXPathExpression::evaluate, "onO-", "onO", DomOrigin::Unchecked>("evaluate")};
constexpr DomMethod kResolverMethods[] = {
    DomBind<&DomXPathNSResolver::lookupNamespaceURI, "s-", "s">("lookupNamespaceURI")};
constexpr DomMethod kStaticNodeListMethods[] = {DomBind<&DomStaticNodeList::item, "n", "n">("item")};
constexpr DomMethod kResultMethods[] = {
    DomBind<&DomXPathResult::iterateNext, "-", "">("iterateNext"),
    DomBind<&DomXPathResult::snapshotItem, "n-", "n">("snapshotItem"),
};

/// "XPathEvaluator": new or a plain call makes an evaluator for the calling environment.
class EvaluatorConstructor final : public DomObject {
 public:
  explicit EvaluatorConstructor(DomEnvironment& environment) : environment_(environment) {}
  EsCallResult Call(const EsHostCall& call, EsExportedValue& result) override { return Construct(call, result); }
  EsCallResult Construct(const EsHostCall&, EsExportedValue& result) override {
    DomXPathEvaluator* made = DomXPathEvaluator::Make(environment_);
    if (!made) return EsCallResult::NoMemory;
    result = made->GetEngineObject();
    return EsCallResult::Value;
  }
  void Initialize(EsHostRuntime& runtime) override {
    if (EsObject* prototype = DomRuntime::From(&runtime)->GetPrototype(DomPrototype::XPathEvaluator))
      DomAddConstant(*this, "prototype", prototype, kEsConstant);
  }

 private:
  DomEnvironment& environment_;
};

/// An object that only holds constants, as "XPathResult" and "XPathException" are to scripts.
class ConstantsObject final : public DomObject {
 public:
  // Only a view is kept, so the constants have to outlive the object. The tables passed in are
  // constants of this namespace and do.
  explicit ConstantsObject(std::span<const NamedConstant> constants) : constants_(constants) {}
  void Initialize(EsHostRuntime&) override {
    for (const NamedConstant& constant : constants_) DomAddIntegerConstant(*this, constant.name, constant.value);
  }

 private:
  std::span<const NamedConstant> constants_;
};

constexpr DomIntegerConstant kExceptionCodes[] = {
    DomCodeConstant("INVALID_EXPRESSION_ERR", XPathExceptionCode::InvalidExpression),
    DomCodeConstant("TYPE_ERR", XPathExceptionCode::Type)};
// The one constant of the global XPathNamespace object.
constexpr NamedConstant kNamespaceConstants[] = {{"XPATH_NAMESPACE_NODE", 13}};

}  // namespace

// XPathEvaluator.

DomXPathEvaluator* DomXPathEvaluator::Make(DomEnvironment& environment) {
  DomRuntime& runtime = environment.GetRuntime();
  return Bind(std::unique_ptr<DomXPathEvaluator>(new DomXPathEvaluator()), runtime,
              runtime.GetPrototype(DomPrototype::XPathEvaluator), "XPathEvaluator");
}

DomResult<EsExportedValue> DomXPathEvaluator::createExpression(const DomCall& call, WideView expression,
                                                               EsObject* resolver) {
  return CompileAndRun(call, *this, false, ExpressionArguments(expression, resolver));
}

DomResult<EsExportedValue> DomXPathEvaluator::evaluate(const DomCall& call, WideView expression, EsObject& context,
                                                       EsObject* resolver, double type, EsObject* result) {
  return CompileAndRun(call, *this, true, EvaluateArguments(expression, context, resolver, type, result));
}

DomResult<EsExportedValue> DomXPathEvaluator::createNSResolver(EsObject& node) { return MakeResolver(*this, node); }

// Runs when the resolver's thread has answered. The flag given on has to match the first call,
// since it decides which position holds the resolver.
DomResult<EsExportedValue> DomXPathEvaluator::ResumeCreateExpression(DomObject& self, const DomCall& call,
                                                                     DomXPathPendingCall& pending) {
  return ResumeCompileAndRun(self, call, pending, false);
}

DomResult<EsExportedValue> DomXPathEvaluator::ResumeEvaluate(DomObject& self, const DomCall& call,
                                                             DomXPathPendingCall& pending) {
  return ResumeCompileAndRun(self, call, pending, true);
}

// With the document as self, the compiled expression is tied to it; the same call on an evaluator
// gives an expression usable on any document.
DomResult<EsExportedValue> DomXPathCreateExpression(DomDocument& document, const DomCall& call, WideView expression,
                                                    EsObject* resolver) {
  return CompileAndRun(call, document, false, ExpressionArguments(expression, resolver));
}

DomResult<EsExportedValue> DomXPathEvaluate(DomDocument& document, const DomCall& call, WideView expression,
                                            EsObject& context, EsObject* resolver, double type, EsObject* result) {
  return CompileAndRun(call, document, true, EvaluateArguments(expression, context, resolver, type, result));
}

DomResult<EsExportedValue> DomXPathCreateNSResolver(DomDocument& document, EsObject& node) {
  return MakeResolver(document, node);
}

// XPathEvaluator can be called and constructed. XPathResult and XPathNamespace are plain holders
// of constants, so script cannot make results through them.
void DomXPathEvaluator::InstallGlobals(DomObject& window, DomEnvironment& environment) {
  DomAddFunctionObject(window, "XPathEvaluator", std::make_unique<EvaluatorConstructor>(environment), "XPathEvaluator",
                       "", false);
  DomAddObject(window, "XPathResult", std::make_unique<ConstantsObject>(kResultConstants), "XPathResult", false, {});
  DomAddExceptionConstructor(window, DomExceptionClass::XPath, kExceptionCodes);
  DomAddObject(window, "XPathNamespace", std::make_unique<ConstantsObject>(kNamespaceConstants), "XPathNamespace",
               false, {});
}

// XPathExpression.

DomXPathExpression* DomXPathExpression::Make(DomRuntime& runtime, Ref<XPathEvaluation> evaluation,
                                             DomObject* document) {
  return Bind(std::unique_ptr<DomXPathExpression>(new DomXPathExpression(std::move(evaluation), document)), runtime,
              runtime.GetPrototype(DomPrototype::XPathExpression), "XPathExpression");
}

void DomXPathExpression::GCTrace(EsHeap& heap) {
  // The document is compared with and tested for access on each evaluate, so it has to stay alive
  // as long as the expression does.
  if (document_) heap.Mark(document_->GetEngineObject());
}

DomResult<EsExportedValue> DomXPathExpression::evaluate(const DomCall& call, EsObject& context_object, double type,
                                                        EsObject* result) {
  DomObject* node = DomObject::FromEngineObject(&context_object);
  DomNode* context = node && node->Is(DomKind::Node) ? static_cast<DomNode*>(node) : nullptr;
  // No result given and a result of the wrong kind both need care: the first is allowed, and the
  // second is refused below before the cast at the end.
  DomObject* reused = DomObject::FromEngineObject(result);
  if (!context || (result && (!reused || !reused->IsA(DomXPathResult::kKind))))
    return DomFailure::Internal(InternalExceptionIndex::WrongArguments);
  DomEnvironment* environment = GetEnvironment();
  if (!environment || !environment->GetDocumentParts())
    return DomFailure::Internal(InternalExceptionIndex::ResourceUnavailable);
  if (!DomObject::CheckRuntimeAccess(*context, call.Caller()) ||
      (document_ && !DomObject::CheckRuntimeAccess(*document_, call.Caller())))
    return DomFailure::Failed();
  // Tested after the access checks, so a caller without access learns nothing about which document
  // a node belongs to.
  if (document_ && OwnerDocumentOf(*context) != document_) return DomExceptionCode::WrongDocument;
  const std::optional<int> wanted = ResultTypeArgument(type);
  if (!wanted) return DomExceptionCode::NotSupported;
  // Never suspends: the prefixes were bound when the expression was compiled, so no resolver is
  // asked here.
  return EvaluateFor(*this, *evaluation_, *context, *wanted, static_cast<DomXPathResult*>(reused));
}

// XPathNSResolver.

DomXPathNSResolver* DomXPathNSResolver::Make(DomRuntime& runtime, DomNode& node) {
  return Bind(std::unique_ptr<DomXPathNSResolver>(new DomXPathNSResolver(node)), runtime,
              runtime.GetPrototype(DomPrototype::XPathNsResolver), "XPathNSResolver");
}

// The node is held by reference, so the resolver has to keep it from being collected.
void DomXPathNSResolver::GCTrace(EsHeap& heap) { heap.Mark(node_.GetEngineObject()); }

std::optional<WideString> DomXPathNSResolver::Lookup(WideView prefix) const {
  // The empty prefix is never resolved, so a default namespace on the element is not found through
  // this resolver.
  if (prefix.empty()) return std::nullopt;
  const HtmlElement* element = nullptr;
  switch (node_.GetNodeType()) {
    case DomNodeType::Attribute: {
      const DomElement* owner = static_cast<const DomAttr&>(node_).GetOwnerElement();
      element = owner ? owner->GetTreeElement() : nullptr;
      break;
    }
    case DomNodeType::Document:
    case DomNodeType::DocumentFragment:
    // These kinds have no element to start from, and the lookup gives none. Select works around
    // this for documents by passing their document element.
    case DomNodeType::DocumentType: break;
    default: element = node_.GetTreeElement(); break;
  }
  if (!element) return std::nullopt;
  const std::optional<WideView> uri = LookupNamespaceUri(*element, prefix);
  // An empty URI counts as no binding, which BindPrefixes turns into a Namespace exception.
  if (!uri || uri->empty()) return std::nullopt;
  return WideString(*uri);
}

DomResult<std::optional<WideString>> DomXPathNSResolver::lookupNamespaceURI(WideView prefix) { return Lookup(prefix); }

// XPathResult.

DomXPathResult* DomXPathResult::Make(DomRuntime& runtime) {
  return Bind(std::unique_ptr<DomXPathResult>(new DomXPathResult()), runtime,
              runtime.GetPrototype(DomPrototype::XPathResult), "XPathResult");
}

void DomXPathResult::GCTrace(EsHeap& heap) {
  // The nodes are held as plain pointers. Marking them keeps a node in the result even after
  // script has taken it out of its tree.
  for (EsObject* node : nodes_) heap.Mark(node);
}

Status DomXPathResult::Fill(XPathRunner& runner, DomNode& context, DomEnvironment& environment) {
  // A reused result may still be listening from an earlier evaluation as an iterator. It stops
  // here, so that only a new iterator registers again below.
  DomMutationObserver::Unlink();
  nodes_.clear();
  next_ = 0;
  invalid_ = false;
  string_.clear();
  // The flags come from the engine and not from the request, and they decide which member is
  // filled. The others must not be read; GetByAtom tests the same flags.
  RETURN_IF_ERROR(runner.GetResultType(flags_));
  if (Has(XPathResultType::Number)) return runner.GetNumber(number_);
  if (Has(XPathResultType::Boolean)) return runner.GetBoolean(boolean_);
  if (Has(XPathResultType::String)) {
    WideView text;
    RETURN_IF_ERROR(runner.GetString(text));
    // Copied, because the text is a view and the runner ends with EvaluateFor.
    string_ = text;
    return STATUS_OK;
  }
  const auto add = [&](const Ref<XPathNode>& node) -> Status {
    EsObject* object = nullptr;
    RETURN_IF_ERROR(DomNodeFor(*node, context, object));
    // A node without a DOM counterpart is dropped, so the list can be shorter than what the engine
    // found.
    if (object) nodes_.push_back(object);
    return STATUS_OK;
  };
  if (Has(XPathResultType::SingleNode)) {
    Ref<XPathNode> node;
    RETURN_IF_ERROR(runner.GetSingleNode(node));
    // No match is a good answer: the list stays empty and the property reads as null.
    return node ? add(node) : STATUS_OK;
  }
  return TrapFrame::Run([&]() -> Status {
    // Iterators and snapshots both collect every node at once. They differ only in what happens
    // when the document changes later.
    for (Ref<XPathNode> node;;) {
      RETURN_IF_ERROR(runner.IterateNext(node));
      if (!node) break;
      RETURN_IF_ERROR(add(node));
    }
    // Only an iterator listens for changes. A snapshot keeps its list whatever happens to the
    // document, and that is why it is not registered.
    if (Has(XPathResultType::Iterator)) environment.GetEvents().AddMutationObserver(*this);
    return STATUS_OK;
  });
}

// The element is not looked at: an insertion anywhere that the observer hears of makes the
// iterator invalid, even far from its nodes. The other callbacks below do the same.
Status DomXPathResult::ElementInserted(HtmlElement&) {
  Invalidate();
  return STATUS_OK;
}

Status DomXPathResult::ElementRemovalStarting(HtmlElement&) {
  Invalidate();
  return STATUS_OK;
}

Status DomXPathResult::ElementTextChanged(HtmlElement&, WideView) {
  Invalidate();
  return STATUS_OK;
}

Status DomXPathResult::CharacterDataChanged(HtmlElement&, const DomTextChange&) {
  Invalidate();
  return STATUS_OK;
}

EsGetResult DomXPathResult::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  // A null value pointer means that only the presence of the property is asked. That is answered
  // as found for every type, and the type error is kept for real reads.
  const auto has = [&](XPathResultType type) { return Has(type) || !value; };
  const auto type_error = [&] { return GetThrowXPathException(XPathExceptionCode::Type, value); };
  switch (atom) {
    case DomAtom::ResultType: return FoundNumber(value, ResultTypeOf(flags_));
    case DomAtom::NumberValue: return has(XPathResultType::Number) ? FoundNumber(value, number_) : type_error();
    case DomAtom::BooleanValue: return has(XPathResultType::Boolean) ? FoundBool(value, boolean_) : type_error();
    case DomAtom::StringValue: return has(XPathResultType::String) ? FoundText(value, string_) : type_error();
    case DomAtom::SingleNodeValue:
      if (!has(XPathResultType::SingleNode)) return type_error();
      // Null stands for no match. The flag test above has already sorted out results of other
      // types.
      return nodes_.size() == 1 ? FoundObject(value, nodes_.front()) : FoundNull(value);
    case DomAtom::SnapshotLength:
      return has(XPathResultType::Snapshot) ? FoundNumber(value, static_cast<double>(nodes_.size())) : type_error();
    // Reads as false for a result that is no iterator, and does not raise, unlike the typed
    // properties.
    case DomAtom::InvalidIteratorState: return FoundBool(value, Has(XPathResultType::Iterator) && invalid_);
    default: return DomObject::GetByAtom(atom, value, access);
  }
}

EsPutResult DomXPathResult::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::ResultType:
    case DomAtom::NumberValue:
    case DomAtom::BooleanValue:
    case DomAtom::StringValue:
    case DomAtom::SingleNodeValue:
    case DomAtom::SnapshotLength:
    // A write to one of these raises an exception, while the length of a static node list takes it
    // silently.
    case DomAtom::InvalidIteratorState: return PutThrowDomException(DomExceptionCode::NoModificationAllowed, value);
    default: return DomObject::PutByAtom(atom, value, access);
  }
}

void DomXPathResult::AddConstants(DomObject& object) {
  for (const NamedConstant& constant : kResultConstants) DomAddIntegerConstant(object, constant.name, constant.value);
}

DomResult<EsExportedValue> DomXPathResult::iterateNext() {
  if (!Has(XPathResultType::Iterator)) return XPathTypeError();
  // The type is tested first, so a result of another type gives the type error and not
  // InvalidState.
  if (invalid_) return DomExceptionCode::InvalidState;
  // After the last node the position stays at the end, and each further call gives null again.
  return next_ < nodes_.size() ? EsExportedValue(nodes_[next_++]) : EsExportedValue(nullptr);
}

DomResult<EsExportedValue> DomXPathResult::snapshotItem(double index) {
  if (!Has(XPathResultType::Snapshot)) return XPathTypeError();
  // Tested as a double before the cast: with three nodes, 2 is inside, while -1, 1.5, 3 and NaN
  // all give null.
  const bool inside = index >= 0 && index == std::floor(index) && index < static_cast<double>(nodes_.size());
  return inside ? EsExportedValue(nodes_[static_cast<size_t>(index)]) : EsExportedValue(nullptr);
}

// Wraps an exception of type TYPE_ERR as a failure that the methods can return.
DomFailure DomXPathResult::XPathTypeError() const {
  EsExportedValue thrown;
  const EsCallResult answer = CallThrowXPathException(XPathExceptionCode::Type, thrown);
  return DomFailure::FromAnswer(answer, std::move(thrown));
}

// selectNodes and selectSingleNode.

namespace {

enum class Selection { Nodes, SingleNode };

/// The nodes of the snapshot that the evaluation answered, as the method asks for them.
DomResult<EsExportedValue> Selected(DomObject& self, Selection selection, DomResult<EsExportedValue> evaluated) {
  // A suspension also arrives as a failure and is passed on untouched; the resume function comes
  // through here again.
  if (!evaluated.ok()) return evaluated;
  DomObject* found = DomObject::FromEngineObject(AsObject(evaluated.value()));
  // Reached when the resolver could not be asked and the call ended with undefined; the method
  // then answers the same.
  if (!found || !found->IsA(DomXPathResult::kKind)) return EsExportedValue();
  auto& snapshot = static_cast<DomXPathResult&>(*found);
  if (selection == Selection::SingleNode)
    return snapshot.nodes().empty() ? EsExportedValue(nullptr) : EsExportedValue(snapshot.nodes().front());
  // The list refers to the result and does not copy its nodes. This result was made for this one
  // call and is not given to script, so it cannot be refilled as another evaluation's reused
  // result.
  DomStaticNodeList* list = DomStaticNodeList::Make(*self.GetDomRuntime(), snapshot);
  if (!list) return DomFailure::NoMemory();
  return EsExportedValue(list->GetEngineObject());
}

/// A resolver left out or null stands for the prefixes that the node sees.
DomResult<EsExportedValue> Select(DomNode& node, const DomCall& call, WideView expression, EsObject* resolver,
                                  Selection selection) {
  DomEnvironment* environment = node.GetEnvironment();
  if (!environment || !environment->GetDocumentParts())
    return DomFailure::Internal(InternalExceptionIndex::ResourceUnavailable);
  if (!resolver) {
    // For a document this is its document element, so prefixes declared there work without a
    // resolver. The resolver is native, so this case never suspends.
    DomXPathNSResolver* made = DomXPathNSResolver::Make(*node.GetDomRuntime(), *NamespaceNodeOf(node));
    if (!made) return DomFailure::NoMemory();
    resolver = made->GetEngineObject();
  }
  // Type 7 gives all matches in document order for selectNodes, type 9 only the first one for
  // selectSingleNode.
  const int type = selection == Selection::Nodes ? kOrderedSnapshotType : kFirstOrderedNodeType;
  // The same positions as in EvaluateArguments. The node that the method was called on is the
  // context, and the last place is empty, so a new result is made.
  std::vector<EsExportedValue> arguments = {WideString(expression), &call.ThisEngineObject(), resolver,
                                            static_cast<double>(type), std::monostate()};
  EsExportedValue result;
  return Selected(node, selection,
                  Answered(CompileAndRunCall(call, node, true, nullptr, std::move(arguments)).Run(result), result));
}

DomResult<EsExportedValue> ResumeSelect(DomNode& node, const DomCall& call, DomXPathPendingCall& pending,
                                        Selection selection) {
  EsExportedValue result;
  auto& asking = static_cast<XPathResolverCall&>(pending);
  // The selection is not part of the saved state, so each method has its own resume function that
  // names it again.
  return Selected(node, selection, Answered(CompileAndRunCall(call, node, true, &asking).Run(result), result));
}

}  // namespace

DomResult<void> DomXPathSelectCount(DomNode&, const DomCall& call) {
  // One argument is the expression and the second an optional resolver; any other count is
  // refused.
  if (call.Count() < 1 || call.Count() > 2) return DomFailure::Internal(InternalExceptionIndex::WrongArguments);
  return {};
}

DomResult<EsExportedValue> DomXPathSelectNodes(DomNode& node, const DomCall& call, WideView expression,
                                               EsObject* resolver) {
  return Select(node, call, expression, resolver, Selection::Nodes);
}

DomResult<EsExportedValue> DomXPathSelectSingleNode(DomNode& node, const DomCall& call, WideView expression,
                                                    EsObject* resolver) {
  return Select(node, call, expression, resolver, Selection::SingleNode);
}

DomResult<EsExportedValue> DomXPathResumeSelectNodes(DomNode& node, const DomCall& call, DomXPathPendingCall& pending) {
  return ResumeSelect(node, call, pending, Selection::Nodes);
}

DomResult<EsExportedValue> DomXPathResumeSelectSingleNode(DomNode& node, const DomCall& call,
                                                          DomXPathPendingCall& pending) {
  return ResumeSelect(node, call, pending, Selection::SingleNode);
}

// The static node list.

DomStaticNodeList* DomStaticNodeList::Make(DomRuntime& runtime, DomXPathResult& snapshot) {
  return Bind(std::unique_ptr<DomStaticNodeList>(new DomStaticNodeList(snapshot)), runtime,
              runtime.GetPrototype(DomPrototype::StaticNodeList), "NodeList");
}

EsGetResult DomStaticNodeList::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  // The length comes from the result's list, which does not follow the document.
  if (atom == DomAtom::Length) return FoundNumber(value, static_cast<double>(snapshot_.nodes().size()));
  return DomObject::GetByAtom(atom, value, access);
}

EsPutResult DomStaticNodeList::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  // Accepted and dropped, so script goes on without an exception.
  if (atom == DomAtom::Length) return EsPutResult::Done;
  return DomObject::PutByAtom(atom, value, access);
}

EsGetResult DomStaticNodeList::GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess&) {
  // An index past the end is reported as a missing property, where item() answers null for it.
  if (index >= snapshot_.nodes().size()) return EsGetResult::NotFound;
  return FoundObject(value, snapshot_.nodes()[index]);
}

// Writes to an index are dropped, so script cannot replace or add nodes.
EsPutResult DomStaticNodeList::PutIndex(uint32_t, EsExportedValue&, const EsHostAccess&) { return EsPutResult::Done; }

std::vector<uint32_t> DomStaticNodeList::GetIndexes(EsHostRuntime&) {
  // Lists 0 to length minus one, so a list of three nodes enumerates 0, 1 and 2.
  std::vector<uint32_t> indexes(snapshot_.nodes().size());
  for (uint32_t index = 0; index < indexes.size(); ++index) indexes[index] = index;
  return indexes;
}

// Marking the result is enough, since it marks the nodes in turn.
void DomStaticNodeList::GCTrace(EsHeap& heap) { heap.Mark(snapshot_.GetEngineObject()); }

DomResult<EsExportedValue> DomStaticNodeList::item(double index) {
  const std::vector<EsObject*>& nodes = snapshot_.nodes();
  // The same rule as in snapshotItem: a negative, fractional or too large index, or NaN, gives
  // null and no exception.
  const bool inside = index >= 0 && index == std::floor(index) && index < static_cast<double>(nodes.size());
  return inside ? EsExportedValue(nodes[static_cast<size_t>(index)]) : EsExportedValue(nullptr);
}

// XPathNamespace.

DomXPathNamespace::DomXPathNamespace(DomElement& owner, WideView prefix, WideView uri)
    : DomNode(DomNodeType::XPathNamespace, owner.GetOwnerDocument()), owner_(owner), prefix_(prefix), uri_(uri) {}

DomXPathNamespace* DomXPathNamespace::NewestOf(const DomElement& owner) {
  // The owner keeps only its newest namespace node in a private slot; the rest hang from that one
  // through older_.
  DomObject* newest = DomObject::FromEngineObject(owner.GetPrivateObject(DomPrivateSlot::NamespaceNodes));
  return newest && newest->IsA(kKind) ? static_cast<DomXPathNamespace*>(newest) : nullptr;
}

DomXPathNamespace* DomXPathNamespace::For(DomElement& owner, WideView prefix, WideView uri) {
  // Searched first, so that an element has one object for each pair of prefix and URI. A prefix
  // bound anew to another URI gets a second object, and the first keeps its old values.
  DomXPathNamespace* const newest = NewestOf(owner);
  for (DomXPathNamespace* node = newest; node; node = node->older_)
    if (node->prefix_ == prefix && node->uri_ == uri) return node;
  DomRuntime* runtime = owner.GetDomRuntime();
  if (!runtime) return nullptr;
  DomXPathNamespace* made = Bind(std::unique_ptr<DomXPathNamespace>(new DomXPathNamespace(owner, prefix, uri)),
                                 *runtime, runtime->GetPrototype(DomPrototype::XPathNamespace), "XPathNamespace");
  if (!made) return nullptr;
  // Linked before the slot is overwritten, or the older nodes would drop out of the chain. After
  // nodes for a and then b, the slot holds b and b leads to a.
  made->older_ = newest;
  owner.PutPrivate(DomPrivateSlot::NamespaceNodes, made->GetEngineObject());
  return made;
}

Status DomXPathNamespace::SetRuntimeOfAll(DomElement& owner, DomRuntime& runtime) {
  // Stops at the first node that fails, so the older ones behind it keep the runtime they had.
  for (DomXPathNamespace* node = NewestOf(owner); node; node = node->older_) RETURN_IF_ERROR(node->SetRuntime(runtime));
  return STATUS_OK;
}

void DomXPathNamespace::SetOwnerDocumentOfAll(DomElement& owner, DomDocument* document) {
  // Walks the same chain, so that the namespace nodes name the same document as their element.
  for (DomXPathNamespace* node = NewestOf(owner); node; node = node->older_) node->SetOwnerDocument(document);
}

void DomXPathNamespace::Trace(EsHeap& heap, bool from_tree) {
  DomNode::Trace(heap, from_tree);
  // The owner is a plain reference and needs marking. The slot reaches only the newest node, so
  // each one also marks the next older to keep the whole chain alive.
  heap.Mark(owner_.GetEngineObject());
  if (older_) heap.Mark(older_->GetEngineObject());
}

EsGetResult DomXPathNamespace::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::NodeName: return FoundText(value, u"#namespace");
    // The local name of a namespace node is its prefix, and its value is the URI, so two names
    // share each member.
    case DomAtom::LocalName:
    case DomAtom::Prefix: return FoundText(value, prefix_);
    case DomAtom::NamespaceURI:
    case DomAtom::NodeValue: return FoundText(value, uri_);
    case DomAtom::OwnerElement: return FoundObject(value, owner_.GetEngineObject());
    default: return DomNode::GetByAtom(atom, value, access);
  }
}

EsPutResult DomXPathNamespace::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::NodeName:
    case DomAtom::LocalName:
    case DomAtom::Prefix:
    case DomAtom::NamespaceURI:
    case DomAtom::NodeValue:
    // All of these are fixed when the node is made, so a write raises an exception.
    case DomAtom::OwnerElement: return PutThrowDomException(DomExceptionCode::NoModificationAllowed, value);
    default: return DomNode::PutByAtom(atom, value, access);
  }
}

DomPrototypeMethods DomXPathPrototypeMethods(DomPrototype prototype) {
  switch (prototype) {
    case DomPrototype::XPathEvaluator: return {.methods = kEvaluatorMethods};
    case DomPrototype::XPathExpression: return {.methods = kExpressionMethods};
    case DomPrototype::XPathNsResolver: return {.methods = kResolverMethods};
    case DomPrototype::XPathResult: return {.methods = kResultMethods};
    case DomPrototype::StaticNodeList: return {.methods = kStaticNodeListMethods};
    // A prototype that is not one of these gets an empty table.
    default: return {};
  }
}

}  // namespace torvi
