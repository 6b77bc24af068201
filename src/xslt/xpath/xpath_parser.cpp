#include "xslt/xpath/xpath_parser.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "foundation/scoped_value.h"
#include "xslt/xpath/xpath.h"
#include "xslt/xpath/xpath_expressions.h"

namespace torvi {
namespace {

struct OperatorRow {
  int level;
  int right_level;
  std::array<std::pair<std::string_view, XPathOperator>, 4> operators;
};

constexpr OperatorRow kOperatorRows[] = {
    {30, 29, {{{"or", XPathOperator::Or}}}},
    {29, 26, {{{"and", XPathOperator::And}}}},
    {26, 21, {{{"=", XPathOperator::Equal}, {"!=", XPathOperator::NotEqual}}}},
    {21,
     18,
     {{{"<", XPathOperator::Less},
       {">", XPathOperator::Greater},
       {"<=", XPathOperator::LessOrEqual},
       {">=", XPathOperator::GreaterOrEqual}}}},
    {18, 14, {{{"+", XPathOperator::Add}, {"-", XPathOperator::Subtract}}}},
    {14, 13, {{{"*", XPathOperator::Multiply}, {"div", XPathOperator::Divide}, {"mod", XPathOperator::Modulo}}}},
};

constexpr std::string_view kAxisNames[] = {
    "ancestor",  "ancestor-or-self",  "attribute", "child",  "descendant", "descendant-or-self",
    "following", "following-sibling", "namespace", "parent", "preceding",  "preceding-sibling",
    "self"};

XPathSourceRange Span(XPathSourceRange from, XPathSourceRange to) { return {from.start, to.end}; }

WideString LocationOf(XPathSourceRange range) {
  if (!range.IsKnown()) return u"unknown location";
  if (range.start == range.end) return FromUtf8("character " + std::to_string(range.start + 1u));
  return FromUtf8("characters " + std::to_string(range.start + 1u) + "-" + std::to_string(range.end));
}

/// What the nodes of a node-set expression are known to be as they come: in document order (1), in reverse
/// document order (2) or in no order (0); free of duplicates; counted before the first is taken; at most one.
struct NodePromise {
  int order = 0;
  bool unique = false, size_known = false, single = false;
  /// A variable hands out its nodes in whatever order is asked of it.
  bool orders_itself = false;
};

/// What a consumer asks of the nodes it reads: an order (0 for any), no duplicates, the size beforehand.
struct NodeRequest {
  int order = 0;
  bool unique = false, size = false;
};

/// How the nodes are collected to keep a request.
enum class NodeCollector { None, UniqueFilter, SortBuffer, SortedSet };

struct Ensured {
  NodeCollector collector = NodeCollector::None;
  NodePromise promise;
};

Ensured EnsureOrder(const NodePromise& given, const NodeRequest& request) {
  if (given.orders_itself) return {NodeCollector::None, given};
  const bool order = request.order != 0 && request.order != given.order;
  const bool unique = (request.unique || request.size) && !given.unique;
  const bool size = request.size && !given.size_known;
  Ensured ensured{NodeCollector::None, given};
  ensured.promise.orders_itself = false;
  if (unique && !order && !size) {
    ensured.collector = NodeCollector::UniqueFilter;
  } else if (unique || order || size) {
    // A collected set or list comes out in the order asked for, document order when none was.
    ensured.collector = unique ? NodeCollector::SortedSet : NodeCollector::SortBuffer;
    ensured.promise.order = request.order != 0 ? request.order : 1;
    ensured.promise.unique = ensured.promise.unique || unique;
  }
  return ensured;
}

bool IsLast(const XPathValueExpr& predicate) {
  const auto* function = dynamic_cast<const XPathCoreFunction*>(&predicate);
  return function && function->id() == XPathCoreFunctionId::Last;
}

/// [n] for a whole n from 1 below 2^32.
bool IsWholePosition(const XPathValueExpr& predicate) {
  const auto* literal = dynamic_cast<const XPathNumberLiteral*>(&predicate);
  return literal && literal->number() >= 1 && literal->number() < 4294967296.0 &&
         literal->number() == std::floor(literal->number());
}

bool CanReverse(XPathAxis axis) {
  return axis == XPathAxis::Child || axis == XPathAxis::Attribute || axis == XPathAxis::Namespace;
}

/// Whether a predicate after `predicate` on a step that could still be walked backwards still can.
bool KeepsReversible(const XPathValueExpr& predicate) {
  return !IsLast(predicate) && !IsWholePosition(predicate) &&
         !predicate.PredicateFlags().Has(XPathExprFlag::UsesPosition);
}

/// Whether a [last()] of the step walks it backwards.
bool WalksBackwards(const XPathStep& step) {
  if (!CanReverse(step.axis)) return false;
  for (const auto& predicate : step.predicates) {
    if (IsLast(*predicate)) return true;
    if (!KeepsReversible(*predicate)) return false;
  }
  return false;
}

bool CountsPositions(const XPathStep& step) {
  return std::any_of(step.predicates.begin(), step.predicates.end(), [](const auto& predicate) {
    return predicate->PredicateFlags().Has({XPathExprFlag::UsesPosition, XPathExprFlag::UsesSize});
  });
}

bool IsDescending(XPathAxis axis) { return axis == XPathAxis::Descendant || axis == XPathAxis::DescendantOrSelf; }

enum class StepDisorder { None, Disorder, UniqueUnordered };

/// Whether the nodes of step `index` can come out of document order, or twice, given the steps below it.
/// `looks_through` marks descending steps that another descending step follows at once.
StepDisorder MayDisorder(std::span<const XPathStep> steps, size_t index, const std::vector<bool>& looks_through,
                         const std::vector<StepDisorder>& below) {
  if (index == 0) return StepDisorder::None;
  if (below[index - 1] == StepDisorder::Disorder) return StepDisorder::Disorder;
  const XPathAxis axis = steps[index].axis;
  if (axis == XPathAxis::Attribute || axis == XPathAxis::Namespace || axis == XPathAxis::Self)
    return StepDisorder::None;
  for (size_t lower = index; lower-- > 0;) {
    switch (steps[lower].axis) {
      case XPathAxis::Ancestor:
      case XPathAxis::AncestorOrSelf: return axis == XPathAxis::Parent ? StepDisorder::None : StepDisorder::Disorder;
      case XPathAxis::Attribute:
      case XPathAxis::Namespace: return axis == XPathAxis::Following ? StepDisorder::Disorder : StepDisorder::None;
      case XPathAxis::Child:
      case XPathAxis::FollowingSibling:
        return axis == XPathAxis::Following || axis == XPathAxis::FollowingSibling ? StepDisorder::Disorder
                                                                                   : StepDisorder::None;
      case XPathAxis::Descendant:
      case XPathAxis::DescendantOrSelf:
        if (looks_through[lower]) break;
        [[fallthrough]];
      case XPathAxis::Following:
      case XPathAxis::Preceding:
        return axis == XPathAxis::Child ? StepDisorder::UniqueUnordered : StepDisorder::Disorder;
      case XPathAxis::PrecedingSibling: return StepDisorder::Disorder;
      case XPathAxis::Parent:
      case XPathAxis::Self: break;
    }
  }
  return StepDisorder::None;
}

void ReserveCollector(XPathSlotCounts& slots, NodeCollector collector) {
  // A buffer or a sorted set keeps its progress in a state word and the count it collected in a position slot,
  // besides the nodes themselves; a filter of duplicates keeps only the nodes it has let through.
  switch (collector) {
    case NodeCollector::None: return;
    case NodeCollector::UniqueFilter: slots.Reserve(XPathSlotKind::NodeSet); return;
    case NodeCollector::SortBuffer: slots.Reserve(XPathSlotKind::NodeList); break;
    case NodeCollector::SortedSet: slots.Reserve(XPathSlotKind::NodeSet); break;
  }
  slots.Reserve(XPathSlotKind::StateWord);
  slots.Reserve(XPathSlotKind::Position);
}

NodePromise PromiseOf(const XPathValueExpr& expression);

NodePromise PathPromise(const XPathPathExpr& path) {
  NodePromise promise{1, true, true, true};
  if (path.empty()) return promise;
  if (path.base()) promise = PromiseOf(*path.base());
  promise.orders_itself = false;
  const std::span<const XPathStep> steps = path.steps();
  std::vector<bool> looks_through(steps.size());
  for (size_t index = 1; index < steps.size(); ++index)
    looks_through[index - 1] =
        IsDescending(steps[index].axis) && IsDescending(steps[index - 1].axis) && !CountsPositions(steps[index]);
  std::vector<StepDisorder> disorder(steps.size());
  for (size_t index = 0; index < steps.size(); ++index) {
    const XPathStep& step = steps[index];
    disorder[index] = MayDisorder(steps, index, looks_through, disorder);
    int natural = 1;
    switch (step.axis) {
      case XPathAxis::Ancestor:
      case XPathAxis::AncestorOrSelf:
      case XPathAxis::Preceding:
      case XPathAxis::PrecedingSibling: natural = 2; break;
      case XPathAxis::Child:
      case XPathAxis::Attribute:
      case XPathAxis::Namespace: natural = WalksBackwards(step) ? 2 : 1; break;
      case XPathAxis::Parent: natural = promise.order; break;
      default: break;
    }
    if (step.axis == XPathAxis::Parent) promise.unique = false;
    if (promise.single) promise.order = natural;
    if (promise.order != natural || disorder[index] == StepDisorder::Disorder) {
      promise.order = 0;
      promise.unique = false;
    } else if (disorder[index] == StepDisorder::UniqueUnordered) {
      promise.order = 0;
    }
    if (step.axis != XPathAxis::Self) promise.single = promise.size_known = false;
    if (!step.predicates.empty()) promise.size_known = false;
  }
  return promise;
}

/// The test that the last step of a path puts to its nodes; null when it has none.
const XPathNodeTest* LastTest(const XPathValueExpr& expression) {
  const auto* path = dynamic_cast<const XPathPathExpr*>(&expression);
  if (!path || path->empty() || path->steps().empty()) return nullptr;
  const XPathNodeTest& test = path->steps().back().test;
  if (test.kinds.IsEmpty() && !test.name && !test.target) return nullptr;
  return &test;
}

/// Whether no node can pass both tests.
bool TestsDisjoint(const XPathValueExpr& left, const XPathValueExpr& right) {
  const XPathNodeTest* a = LastTest(left);
  const XPathNodeTest* b = LastTest(right);
  if (!a || !b) return false;
  if (!a->kinds.IsEmpty() && !b->kinds.IsEmpty() && a->kinds != b->kinds) return true;
  if (a->name && b->name && a->name->uri == b->name->uri && !a->name->local_part.empty() &&
      !b->name->local_part.empty() && a->name->local_part != b->name->local_part)
    return true;
  return a->target && b->target && *a->target != *b->target;
}

/// What a predicate over a node-set asks of its nodes: document order to count positions, and the size first
/// when it asks for it ([last()] alone keeps the last node instead).
NodeRequest RequestOf(const XPathValueExpr& predicate) {
  const XPathExprFlags flags = predicate.PredicateFlags();
  NodeRequest request;
  if (flags.Has(XPathExprFlag::UsesPosition)) request.order = 1;
  request.size = flags.Has(XPathExprFlag::UsesSize) && !IsLast(predicate);
  return request;
}

NodePromise PromiseOf(const XPathValueExpr& expression) {
  if (const auto* path = dynamic_cast<const XPathPathExpr*>(&expression)) return PathPromise(*path);
  if (const auto* both = dynamic_cast<const XPathUnionExpr*>(&expression)) {
    // A union reads its branches one after the other: no order, and duplicates unless the branches are free of
    // them and cannot meet.
    NodePromise promise;
    promise.unique =
        PromiseOf(both->left()).unique && PromiseOf(both->right()).unique && TestsDisjoint(both->left(), both->right());
    return promise;
  }
  if (const auto* filter = dynamic_cast<const XPathFilterExpr*>(&expression))
    return EnsureOrder(PromiseOf(filter->operand()), RequestOf(filter->predicate())).promise;
  NodePromise promise;
  promise.orders_itself = dynamic_cast<const XPathVariableRef*>(&expression) != nullptr;
  return promise;
}

/// What turning `operand` into a number, a string or a boolean keeps: a node-set gives its first node, in
/// document order when `in_order`, and is read to its end for that unless it has one node at most; a variable or
/// an extension call keeps the kind it delivered, and has its nodes ordered as a node-set operand would.
void ReserveConversion(XPathSlotCounts& slots, const XPathValueExpr& operand, bool in_order) {
  if (operand.Has(XPathExprFlag::EmbedsProducer)) {
    slots.Reserve(XPathSlotKind::StateWord);
    ReserveCollector(slots, EnsureOrder(PromiseOf(operand), {.order = in_order ? 1 : 0}).collector);
    return;
  }
  if (operand.ResultKind() != XPathValueKind::NodeSet || PromiseOf(operand).single) return;
  slots.Reserve(XPathSlotKind::StateWord);
  slots.Reserve(XPathSlotKind::Node);
  slots.Reserve(XPathSlotKind::Position);
}

}  // namespace

bool XPathTokenStartsPath(const XPathToken& token) {
  if (token.IsKind(XPathTokenKind::Operator)) return token.Equals("/") || token.Equals("//");
  if (token.IsKind(XPathTokenKind::Punctuation)) return token.Equals("@") || token.Equals(".") || token.Equals("..");
  return token.IsKind(XPathTokenKind::AxisName) || token.IsKind(XPathTokenKind::NodeType) ||
         token.IsKind(XPathTokenKind::NameTest);
}

/// Builds the steps of one location path, turning paths that can select nothing into the empty path.
class XPathPathBuilder {
 public:
  explicit XPathPathBuilder(XPathPathExpr::Start start) : start_(start) {}

  void AddAxis(XPathAxis axis) {
    if (empty_) return;
    if (LastRealAxisIsAttributeOrNamespace()) {
      switch (axis) {
        case XPathAxis::Attribute:
        case XPathAxis::Child:
        case XPathAxis::Descendant:
        case XPathAxis::FollowingSibling:
        case XPathAxis::Namespace:
        case XPathAxis::PrecedingSibling: empty_ = true; return;
        default: break;
      }
    }
    steps_.emplace_back().axis = axis;
  }

  void AddKindTest(XPathNodeKind kind) {
    if (empty_) return;
    const XPathAxis own = steps_.back().axis;
    if ((own == XPathAxis::Attribute && kind != XPathNodeKind::Attribute) ||
        (own == XPathAxis::Namespace && kind != XPathNodeKind::Namespace)) {
      empty_ = true;
      return;
    }
    steps_.back().test.kinds = kind;
  }

  void AddNameTest(XmlExpandedName name) {
    if (empty_) return;
    const XPathAxis own = steps_.back().axis;
    XPathNodeKind principal = XPathNodeKind::Element;
    if (own == XPathAxis::Attribute) {
      principal = XPathNodeKind::Attribute;
    } else if (own == XPathAxis::Namespace) {
      principal = XPathNodeKind::Namespace;
    } else if (LastRealAxisIsAttributeOrNamespace()) {
      empty_ = true;
      return;
    }
    if (!name.uri.empty() && LastRealAxis() == XPathAxis::Namespace) {
      empty_ = true;
      return;
    }
    if (name.local_part == u"*") {
      steps_.back().test.kinds = principal;
      if (!name.uri.empty()) steps_.back().test.name = XmlExpandedName{std::move(name.uri), {}};
      return;
    }
    steps_.back().test.kinds = principal;
    steps_.back().test.name = std::move(name);
  }

  void AddTargetTest(WideView target) {
    if (empty_) return;
    switch (LastRealAxis()) {
      case XPathAxis::Ancestor:
      case XPathAxis::Attribute:
      case XPathAxis::Namespace:
      case XPathAxis::Parent: empty_ = true; return;
      default:
        steps_.back().test.kinds = XPathNodeKind::ProcessingInstruction;
        steps_.back().test.target = WideString(target);
    }
  }

  void AddPredicate(std::unique_ptr<XPathValueExpr> predicate) {
    if (!empty_) steps_.back().predicates.push_back(std::move(predicate));
  }

  /// "@", or an implicit child step: nothing after an attribute or namespace step.
  void AddDirectStep(XPathAxis axis) {
    if (empty_) return;
    if (axis != XPathAxis::DescendantOrSelf && LastRealAxisIsAttributeOrNamespace()) {
      empty_ = true;
      return;
    }
    steps_.emplace_back().axis = axis;
  }

  bool has_steps() const { return !steps_.empty(); }

  std::unique_ptr<XPathValueExpr> Finish(std::unique_ptr<XPathValueExpr> base) {
    if (empty_) return XPathPathExpr::Empty();
    return std::make_unique<XPathPathExpr>(start_, std::move(base), std::move(steps_));
  }

 private:
  XPathAxis LastRealAxis() const {
    for (auto step = steps_.rbegin(); step != steps_.rend(); ++step)
      if (step->axis != XPathAxis::Self) return step->axis;
    return XPathAxis::Self;
  }
  bool LastRealAxisIsAttributeOrNamespace() const {
    const XPathAxis axis = LastRealAxis();
    return axis == XPathAxis::Attribute || axis == XPathAxis::Namespace;
  }

  XPathPathExpr::Start start_;
  std::vector<XPathStep> steps_;
  bool empty_ = false;
};

XPathCompileContext::XPathCompileContext(WideView text, const XPathNamespaceResolver* namespaces,
                                         XPathResolver* resolver, WideString* error_text)
    : lexer_(text), namespaces_(namespaces), resolver_(resolver), error_text_(error_text) {
  lexer_.SetErrorText(error_text);
}

void XPathCompileContext::Reset() {
  lexer_.Reset();
  stack_.clear();
  base_ = 0;
  bindings_.clear();
}

void XPathCompileContext::ReportParseError(std::string_view message, const XPathToken& token) {
  if (error_text_) {
    *error_text_ = Concat(u"parse error (", LocationOf(token.range), u"): ");
    *error_text_ += XPathFillQuotes(message, token.IsKind(XPathTokenKind::End) ? WideView(u"<EOF>") : token.text);
  }
  RaiseError(STATUS_ERROR);
}

void XPathCompileContext::ReportCompileError(std::string_view message, XPathSourceRange range,
                                             const XmlExpandedName* name) {
  if (error_text_) {
    WideString location = u"unknown location";
    if (range.IsKnown()) {
      location = LocationOf(range.start < range.end ? range : XPathSourceRange{range.start, range.start});
      // Offsets wrap in long texts, so the range is checked before it is quoted.
      const WideView text = lexer_.text();
      if (range.start < range.end && range.end <= text.size())
        location += Concat(u", \"", text.substr(range.start, range.end - range.start), u"\"");
    }
    WideString inserted;
    if (name)
      inserted = name->uri.empty() ? name->local_part : Concat(u"{ ", name->uri, u", ", name->local_part, u" }");
    *error_text_ = Concat(u"compilation error (", location, u"): ", XPathFillQuotes(message, inserted));
  }
  RaiseError(STATUS_ERROR);
}

XmlExpandedName XPathCompileContext::ResolveQName(const XPathToken& token) {
  const XmlNameRef name = XmlQNameSplit(token.text);
  if (name.prefix.empty()) return {{}, WideString(name.local_part)};
  const std::optional<WideView> uri = namespaces_ ? namespaces_->Lookup(name.prefix) : std::nullopt;
  if (!uri) {
    XPathToken prefix = token;
    prefix.text = name.prefix;
    ReportParseError("undeclared prefix in qualified name: ''", prefix);
  }
  return {WideString(*uri), WideString(name.local_part)};
}

void XPathCompileContext::Push(std::unique_ptr<XPathValueExpr> expression, XPathSourceRange range, int depth) {
  if (depth > kMaxNesting) ReportCompileError("expression nested too deeply", range);
  expression->set_range(range);
  expression->set_depth(depth);
  stack_.push_back(std::move(expression));
}

std::unique_ptr<XPathValueExpr> XPathCompileContext::Pop() {
  std::unique_ptr<XPathValueExpr> top = std::move(stack_.back());
  stack_.pop_back();
  return top;
}

void XPathCompileContext::ReserveVariableRef() {
  // A reference keeps the index of the next node it gives and the position of the node-set it reads.
  slots_.Reserve(XPathSlotKind::StateWord);
  slots_.Reserve(XPathSlotKind::Position);
}

void XPathCompileContext::ReserveStep() {
  slots_.Reserve(XPathSlotKind::StateWord, 3);
  slots_.Reserve(XPathSlotKind::Node, 2);
  slots_.Reserve(XPathSlotKind::Position);
}

void XPathCompileContext::ReserveComparison(XPathOperator op, const XPathValueExpr& left, const XPathValueExpr& right) {
  using Kind = XPathSlotKind;
  const bool equality = op == XPathOperator::Equal || op == XPathOperator::NotEqual;
  const auto reserve_by_operator = [&] {
    if (op == XPathOperator::Equal)
      slots_.Reserve(Kind::StringSet, 2);
    else if (op == XPathOperator::NotEqual)
      slots_.Reserve(Kind::StringBuffer);
    else
      slots_.Reserve(Kind::Number, 2);
  };
  const bool left_nodes = left.Has(XPathExprFlag::NodeSetExpr);
  const bool right_nodes = right.Has(XPathExprFlag::NodeSetExpr);
  // The first state word is the one every comparison keeps.
  if (left.Has(XPathExprFlag::EmbedsProducer) || right.Has(XPathExprFlag::EmbedsProducer)) {
    // Either operand's kind is known only once it runs.
    slots_.Reserve(Kind::StateWord, 3);
    slots_.Reserve(Kind::Value, 2);
    reserve_by_operator();
  } else if (left_nodes && right_nodes) {
    reserve_by_operator();
  } else if ((left.ResultKind() == XPathValueKind::Boolean || right.ResultKind() == XPathValueKind::Boolean) &&
             (equality || left_nodes || right_nodes)) {
    // A boolean comparison keeps nothing more than what turning a node-set into a boolean keeps.
    ReserveConversion(slots_, left, false);
    ReserveConversion(slots_, right, false);
  } else if (left_nodes || right_nodes) {
    const XPathValueExpr& value = left_nodes ? right : left;
    slots_.Reserve(equality && value.ResultKind() != XPathValueKind::Number ? Kind::StringBuffer : Kind::Number);
  } else if (equality && left.ResultKind() != XPathValueKind::Number && right.ResultKind() != XPathValueKind::Number) {
    slots_.Reserve(Kind::Value);
  } else {
    slots_.Reserve(Kind::Number);
  }
}

bool XPathCompileContext::ReservePredicate(const XPathValueExpr& predicate, const XPathValueExpr* filtered,
                                           bool reversible) {
  const bool is_last = IsLast(predicate);
  // [n] for a whole n from 1 below 2^32 counts positions and stops at n; so does [last()] on a step that is walked
  // backwards for it. Any other [last()] also keeps whether its group was read and the last node of the group.
  // Any other predicate keeps whether its test is under way.
  const bool counts_only = (is_last && reversible && !filtered) || IsWholePosition(predicate);
  const bool keeps_last = is_last && !counts_only;
  slots_.Reserve(XPathSlotKind::StateWord, counts_only ? 1 : 2);
  slots_.Reserve(XPathSlotKind::Node, keeps_last ? 2 : 1);
  slots_.Reserve(XPathSlotKind::Position);
  // A node-set predicate tests whether it has a node; a variable or an extension call keeps the kind it delivered.
  if (!counts_only && !is_last) {
    if (predicate.Has(XPathExprFlag::EmbedsProducer))
      slots_.Reserve(XPathSlotKind::StateWord);
    else
      ReserveConversion(slots_, predicate, false);
  }
  ReserveOrdering(predicate, filtered);
  // Only a predicate that leaves positions alone lets a later [last()] turn the step round.
  return reversible && KeepsReversible(predicate);
}

void XPathCompileContext::ReserveOrdering(const XPathValueExpr& predicate, const XPathValueExpr* filtered) {
  const NodeRequest request = RequestOf(predicate);
  // A step's group is buffered when the predicate asks for its size; [last()] keeps only the last node instead.
  // Over any other expression the nodes are collected when they may not come as the predicate needs them.
  const NodeCollector collector = filtered ? EnsureOrder(PromiseOf(*filtered), request).collector
                                           : (request.size ? NodeCollector::SortBuffer : NodeCollector::None);
  ReserveCollector(slots_, collector);
}

void XPathCompileContext::ReserveNodeViews(const XPathValueExpr& expression) {
  const bool nodes =
      expression.ResultKind() == XPathValueKind::NodeSet ||
      (expression.Has(XPathExprFlag::EmbedsProducer) && expression.ResultKind() == XPathValueKind::Empty);
  if (!nodes) return;
  // The nodes are read in document order, once each in document order, or once each in any order; each way
  // collects them unless they come so, and the second is the first when that one gives each node once.
  const NodePromise raw = PromiseOf(expression);
  const Ensured ordered = EnsureOrder(raw, {.order = 1});
  ReserveCollector(slots_, ordered.collector);
  if (!ordered.promise.unique) ReserveCollector(slots_, EnsureOrder(raw, {.order = 1, .unique = true}).collector);
  ReserveCollector(slots_, EnsureOrder(raw, {.unique = true}).collector);
}

void XPathCompileContext::ReserveCoreFunction(XPathCoreFunctionId id) {
  using enum XPathCoreFunctionId;
  using Kind = XPathSlotKind;
  switch (id) {
    case Id:
      slots_.Reserve(Kind::StateWord, 2);
      slots_.Reserve(Kind::Value);
      slots_.Reserve(Kind::Node);
      break;
    case Count: slots_.Reserve(Kind::StateWord); break;
    case Sum: slots_.Reserve(Kind::Number); break;
    case Concat:
      slots_.Reserve(Kind::StateWord);
      slots_.Reserve(Kind::StringBuffer);
      break;
    case StartsWith:
    case Contains:
    case SubstringBefore:
    case SubstringAfter:
    case Translate:
      slots_.Reserve(Kind::StateWord);
      slots_.Reserve(Kind::StringBuffer, 2);
      break;
    case Substring:
      slots_.Reserve(Kind::StateWord);
      slots_.Reserve(Kind::Number, 2);
      break;
    default: break;
  }
}

void XPathCompileContext::RequireNodeSet(const XPathValueExpr& expression) {
  if (!expression.CanYieldNodeSet()) ReportCompileError("expected node-set expression", expression.range());
}

void XPathCompileContext::Expect(std::string_view punctuation, std::string_view message) {
  const XPathToken& token = lexer_.Peek();
  if (!token.IsKind(XPathTokenKind::Punctuation) || !token.Equals(punctuation)) ReportParseError(message, token);
  lexer_.Consume();
}

std::unique_ptr<XPathValueExpr> XPathCompileContext::ParseExpression(int level, bool top_level) {
  const ScopedValue nesting(nesting_, nesting_ + 1);
  if (nesting_ > kMaxNesting)
    ReportCompileError("expression nested too deeply", XPathSourceRange::Between(lexer_.position(), lexer_.position()));
  const ScopedValue saved_base(base_, stack_.size());
  while (true) {
    const XPathToken token = lexer_.Peek();
    if (HasOperand() && level >= 14 && TryBinaryOperator(level, token)) continue;
    if (!HasOperand() && level >= 13 && token.IsKind(XPathTokenKind::Operator) && token.Equals("-")) {
      lexer_.Consume();
      std::unique_ptr<XPathValueExpr> operand = ParseExpression(13, false);
      const XPathSourceRange range = Span(token.range, operand->range());
      const int depth = operand->depth() + 1;
      ReserveConversion(slots_, *operand, true);
      Push(std::make_unique<XPathNegateExpr>(std::move(operand)), range, depth);
      continue;
    }
    if (HasOperand() && level >= 13 && token.IsKind(XPathTokenKind::Operator) && token.Equals("|")) {
      lexer_.Consume();
      std::unique_ptr<XPathValueExpr> right = ParseExpression(8, false);
      std::unique_ptr<XPathValueExpr> left = Pop();
      RequireNodeSet(*left);
      RequireNodeSet(*right);
      slots_.Reserve(XPathSlotKind::StateWord);
      const XPathSourceRange range = Span(left->range(), right->range());
      const int depth = std::max(left->depth(), right->depth()) + 1;
      Push(std::make_unique<XPathUnionExpr>(std::move(left), std::move(right)), range, depth);
      continue;
    }
    if (!HasOperand() && XPathTokenStartsPath(token)) {
      int depth = 1;
      std::unique_ptr<XPathValueExpr> path = ParseLocationPath(nullptr, false, depth);
      Push(std::move(path), XPathSourceRange::From(token.range.start, lexer_.position()), depth);
      continue;
    }
    if (HasOperand() && level >= 8 && token.IsKind(XPathTokenKind::Operator) &&
        (token.Equals("/") || token.Equals("//"))) {
      RequireNodeSet(*stack_.back());
      std::unique_ptr<XPathValueExpr> base = Pop();
      const uint16_t start = base->range().start;
      int depth = base->depth() + 1;
      lexer_.Consume();
      std::unique_ptr<XPathValueExpr> path = ParseLocationPath(std::move(base), token.Equals("//"), depth);
      Push(std::move(path), XPathSourceRange::From(start, lexer_.position()), depth);
      continue;
    }
    if (HasOperand() && token.IsKind(XPathTokenKind::Punctuation) && token.Equals("[")) {
      ParseFilterPredicate();
      continue;
    }
    if (HasOperand()) break;
    ParsePrimary(token);
  }
  if (top_level && !lexer_.Peek().IsKind(XPathTokenKind::End))
    ReportParseError("expected '<EOF>', got ''", lexer_.Peek());
  return Pop();
}

bool XPathCompileContext::TryBinaryOperator(int level, const XPathToken& token) {
  if (!token.IsKind(XPathTokenKind::Operator)) return false;
  for (const OperatorRow& row : kOperatorRows) {
    if (row.level > level) continue;
    for (const auto& [text, op] : row.operators) {
      if (text.empty() || !token.Equals(text)) continue;
      lexer_.Consume();
      std::unique_ptr<XPathValueExpr> right = ParseExpression(row.right_level, false);
      std::unique_ptr<XPathValueExpr> left = Pop();
      const XPathSourceRange range = Span(left->range(), right->range());
      const int depth = std::max(left->depth(), right->depth()) + 1;
      std::unique_ptr<XPathValueExpr> result;
      slots_.Reserve(XPathSlotKind::StateWord);
      if (op == XPathOperator::And || op == XPathOperator::Or) {
        ReserveConversion(slots_, *left, false);
        ReserveConversion(slots_, *right, false);
        result = std::make_unique<XPathLogicalExpr>(op, std::move(left), std::move(right));
      } else if (row.level == 26 || row.level == 21) {
        ReserveComparison(op, *left, *right);
        result = std::make_unique<XPathComparison>(op, std::move(left), std::move(right));
      } else {
        slots_.Reserve(XPathSlotKind::Number);
        ReserveConversion(slots_, *left, true);
        ReserveConversion(slots_, *right, true);
        result = std::make_unique<XPathArithmeticExpr>(op, std::move(left), std::move(right));
      }
      Push(std::move(result), range, depth);
      return true;
    }
  }
  return false;
}

void XPathCompileContext::ParseFilterPredicate() {
  lexer_.Consume();
  std::unique_ptr<XPathValueExpr> predicate = ParseExpression(kOrLevel, false);
  const XPathToken close = lexer_.Peek();
  Expect("]", "expected ']', got ''");
  std::unique_ptr<XPathValueExpr> operand = Pop();
  const XPathSourceRange range{operand->range().start, close.range.end};
  RequireNodeSet(*operand);
  ReservePredicate(*predicate, operand.get());
  const int depth = std::max(operand->depth(), predicate->depth()) + 1;
  Push(std::make_unique<XPathFilterExpr>(std::move(operand), std::move(predicate)), range, depth);
}

void XPathCompileContext::ParsePrimary(const XPathToken& token) {
  switch (token.kind) {
    case XPathTokenKind::VariableReference:
      ParseVariableReference(token);
      lexer_.Consume();
      return;
    case XPathTokenKind::Literal:
      Push(std::make_unique<XPathStringLiteral>(token.text), token.range);
      lexer_.Consume();
      return;
    case XPathTokenKind::Number:
      Push(std::make_unique<XPathNumberLiteral>(XPathTextToNumber(token.text)), token.range);
      lexer_.Consume();
      return;
    case XPathTokenKind::FunctionName: ParseFunctionCall(); return;
    default: break;
  }
  if (token.IsKind(XPathTokenKind::Punctuation) && token.Equals("(")) {
    lexer_.Consume();
    std::unique_ptr<XPathValueExpr> inner = ParseExpression(kOrLevel, false);
    const XPathSourceRange range = inner->range();
    const int depth = inner->depth();
    Expect(")", "expected ')' got ''");
    Push(std::move(inner), range, depth);
    return;
  }
  ReportParseError("unexpected token ''", token);
}

void XPathCompileContext::ParseVariableReference(const XPathToken& token) {
  const XmlExpandedName name = ResolveQName(token);
  if (resolver_) {
    for (const auto& binding : bindings_) {
      if (binding->name == name) {
        ReserveVariableRef();
        Push(std::make_unique<XPathVariableRef>(*binding), token.range);
        return;
      }
    }
    std::unique_ptr<XPathVariable> variable;
    const Status status = resolver_->ResolveVariable(variable, name);
    if (status == STATUS_NO_MEMORY) RaiseOutOfMemory();
    if (IsOk(status) && variable) {
      auto binding = std::make_unique<XPathVariableBinding>(XPathVariableBinding{name, std::move(variable)});
      // The binding keeps whether it was fetched, the host's state while it fetches, and the value fetched.
      slots_.Reserve(XPathSlotKind::StateWord);
      slots_.Reserve(XPathSlotKind::VariableState);
      slots_.Reserve(XPathSlotKind::Value);
      ReserveVariableRef();
      Push(std::make_unique<XPathVariableRef>(*binding), token.range);
      bindings_.push_back(std::move(binding));
      return;
    }
  }
  ReportCompileError("reference to undefined variable: ''", token.range, &name);
}

void XPathCompileContext::ParseFunctionCall() {
  const XPathToken name_token = lexer_.Peek();
  lexer_.Advance();
  lexer_.Consume();  // The "(" that the lexer found after the name.
  XPathExprList arguments;
  if (const XPathToken& next = lexer_.Peek(); !next.IsKind(XPathTokenKind::Punctuation) || !next.Equals(")")) {
    while (true) {
      arguments.push_back(ParseExpression(kOrLevel, false));
      const XPathToken& separator = lexer_.Peek();
      if (separator.IsKind(XPathTokenKind::Punctuation) && separator.Equals(")")) break;
      if (!separator.IsKind(XPathTokenKind::Punctuation) || !separator.Equals(","))
        ReportParseError("expected ')' got ''", separator);
      lexer_.Consume();
    }
  }
  const XPathSourceRange range{name_token.range.start, lexer_.Peek().range.end};
  lexer_.Consume();
  const XmlExpandedName name = ResolveQName(name_token);
  int depth = 1;
  for (const auto& argument : arguments) depth = std::max(depth, argument->depth() + 1);
  // Only a core name may take the arguments: they are moved into whichever call is built.
  std::unique_ptr<XPathValueExpr> call =
      XPathIsCoreFunctionName(name) ? BuildCoreFunction(name, std::move(arguments), range) : nullptr;
  if (!call) call = BuildExtensionCall(name, std::move(arguments), range);
  Push(std::move(call), range, depth);
}

std::unique_ptr<XPathValueExpr> XPathCompileContext::BuildCoreFunction(const XmlExpandedName& name,
                                                                       XPathExprList arguments,
                                                                       XPathSourceRange range) {
  using enum XPathCoreFunctionId;
  struct Entry {
    std::string_view name;
    XPathCoreFunctionId id;
    size_t least;
    size_t most;
  };
  static constexpr size_t kAny = SIZE_MAX;
  static constexpr Entry kFunctions[] = {
      {"string", String, 0, 1},
      {"number", Number, 0, 1},
      {"boolean", Boolean, 1, 1},
      {"position", Position, 0, 0},
      {"last", Last, 0, 0},
      {"id", Id, 1, 1},
      {"count", Count, 1, 1},
      {"sum", Sum, 1, 1},
      {"local-name", LocalName, 0, 1},
      {"namespace-uri", NamespaceUri, 0, 1},
      {"name", Name, 0, 1},
      {"true", Position, 0, 0},
      {"false", Position, 0, 0},
      {"not", Not, 1, 1},
      {"lang", Lang, 1, 1},
      {"floor", Floor, 1, 1},
      {"ceiling", Ceiling, 1, 1},
      {"round", Round, 1, 1},
      {"concat", Concat, 2, kAny},
      {"starts-with", StartsWith, 2, 2},
      {"contains", Contains, 2, 2},
      {"substring-before", SubstringBefore, 2, 2},
      {"substring-after", SubstringAfter, 2, 2},
      {"substring", Substring, 2, 3},
      {"string-length", StringLength, 0, 1},
      {"normalize-space", NormalizeSpace, 0, 1},
      {"translate", Translate, 3, 3},
  };
  const Entry* entry = nullptr;
  for (const Entry& each : kFunctions)
    if (XPathToken{XPathTokenKind::NameTest, name.local_part, {}}.Equals(each.name)) entry = &each;
  if (!entry) return nullptr;
  const size_t count = arguments.size();
  if ((entry->id == String || entry->id == Number) && count > 1)
    ReportCompileError("too many arguments to function: ''", range, &name);
  if (count < entry->least || count > entry->most)
    ReportCompileError("wrong number of arguments to function ''", range, &name);
  if (entry->name == "true" || entry->name == "false")
    return std::make_unique<XPathBooleanConstant>(entry->name == "true");
  const XPathValueKind wanted = entry->id == String ? XPathValueKind::String : XPathValueKind::Number;
  if ((entry->id == String || entry->id == Number) && count == 1 && arguments[0]->ResultKind() == wanted)
    return std::move(arguments[0]);
  if (entry->id == Count || entry->id == Sum ||
      ((entry->id == LocalName || entry->id == NamespaceUri || entry->id == Name) && count == 1))
    RequireNodeSet(*arguments[0]);
  // count() and sum() read each node once, whatever the order.
  if (entry->id == Count || entry->id == Sum)
    ReserveCollector(slots_, EnsureOrder(PromiseOf(*arguments[0]), {.unique = true}).collector);
  // Every other argument is read as a string, a number or a boolean, and a node-set there by its first node;
  // boolean() and not() need any node.
  if (entry->id != Count && entry->id != Sum && entry->id != Id)
    for (const auto& argument : arguments)
      ReserveConversion(slots_, *argument, entry->id != Boolean && entry->id != Not);
  ReserveCoreFunction(entry->id);
  const bool constant = entry->id == Not && arguments[0]->Has(XPathExprFlag::Constant);
  auto function = std::make_unique<XPathCoreFunction>(entry->id, name.local_part, std::move(arguments));
  function->set_range(range);
  if (constant) {
    XPathEvalState state;
    const XPathContext context{state, nullptr, 0, 0};
    return std::make_unique<XPathBooleanConstant>(function->EvaluateBoolean(context));
  }
  return function;
}

std::unique_ptr<XPathValueExpr> XPathCompileContext::BuildExtensionCall(const XmlExpandedName& name,
                                                                        XPathExprList arguments,
                                                                        XPathSourceRange range) {
  std::unique_ptr<XPathExtensionFunction> function;
  if (resolver_) {
    const Status status = resolver_->ResolveFunction(function, name);
    if (status == STATUS_NO_MEMORY) RaiseOutOfMemory();
    if (IsError(status)) function.reset();
  }
  if (!function) ReportCompileError("unknown function called: ''", range, &name);
  std::vector<XPathHostTypes> types;
  std::vector<std::unique_ptr<XPathFunctionArgument>> handles;
  // The call keeps its phase and the next argument to type, its result, the nodes its producer form delivers and
  // the host's state across calls.
  slots_.Reserve(XPathSlotKind::StateWord, 2);
  slots_.Reserve(XPathSlotKind::Value);
  slots_.Reserve(XPathSlotKind::NodeList);
  slots_.Reserve(XPathSlotKind::CallState);
  for (auto& argument : arguments) {
    // Each argument keeps its type bits in the call, and in itself its phase, kind, context position and size,
    // its four conversion codes, the string it gave out, the value it was read as and its context node.
    slots_.Reserve(XPathSlotKind::StateWord, 9);
    slots_.Reserve(XPathSlotKind::StringBuffer);
    slots_.Reserve(XPathSlotKind::Value);
    slots_.Reserve(XPathSlotKind::Node);
    const bool embeds = argument->Has(XPathExprFlag::EmbedsProducer);
    if (embeds || argument->ResultKind() == XPathValueKind::NodeSet) {
      // The function may read the nodes of an argument in document order, once each in document order, or once
      // each in any order.
      const NodePromise promise = PromiseOf(*argument);
      for (const NodeRequest request :
           {NodeRequest{.order = 1}, NodeRequest{.order = 1, .unique = true}, NodeRequest{.unique = true}})
        ReserveCollector(slots_, EnsureOrder(promise, request).collector);
    }
    types.push_back(embeds                                      ? kXPathAnyHostType
                    : argument->Has(XPathExprFlag::NodeSetExpr) ? XPathHostTypes(XPathHostType::NodeSet)
                                                                : XPathHostTypesOfKind(argument->ResultKind()));
    handles.push_back(std::make_unique<XPathFunctionArgument>(std::move(argument)));
  }
  const XPathHostTypes result = function->ResultType(types);
  if (result.IsEmpty()) ReportCompileError("invalid arguments to function: ''", range, &name);
  return std::make_unique<XPathExtensionCall>(std::move(function), std::move(handles), result);
}

std::unique_ptr<XPathValueExpr> XPathCompileContext::ParseLocationPath(std::unique_ptr<XPathValueExpr> base,
                                                                       bool descendant, int& depth) {
  bool absolute = false;
  if (const XPathToken token = lexer_.Peek();
      token.IsKind(XPathTokenKind::Operator) && (token.Equals("/") || token.Equals("//"))) {
    if (base) ReportParseError("expected axis name, got ''", token);
    absolute = true;
    descendant = token.Equals("//");
    lexer_.Consume();
  }
  XPathPathBuilder builder(base       ? XPathPathExpr::Start::Base
                           : absolute ? XPathPathExpr::Start::Root
                                      : XPathPathExpr::Start::ContextNode);
  if (!base) {
    // The node the path starts from.
    slots_.Reserve(XPathSlotKind::StateWord);
    slots_.Reserve(XPathSlotKind::Node);
    slots_.Reserve(XPathSlotKind::Position);
  }
  if (descendant) {
    builder.AddDirectStep(XPathAxis::DescendantOrSelf);
    ReserveStep();
  }
  bool nothing_read = true;
  while (true) {
    const XPathToken token = lexer_.Peek();
    bool has_node_test = false;
    const bool is_step = token.Equals(".") || token.Equals("..") || token.Equals("@") ||
                         token.IsKind(XPathTokenKind::AxisName) || token.IsKind(XPathTokenKind::NodeType) ||
                         token.IsKind(XPathTokenKind::NameTest);
    if (!is_step) {
      if (absolute && nothing_read) break;
      ReportParseError("expected axis name, got ''", token);
    }
    // A child, attribute or namespace step can be walked backwards to find its last node.
    const XPathAxis axis = ParseStep(builder, token, has_node_test);
    bool reversible = CanReverse(axis);
    ReserveStep();
    if (has_node_test) ParseNodeTest(builder);
    while (lexer_.Peek().IsKind(XPathTokenKind::Punctuation) && lexer_.Peek().Equals("[")) {
      lexer_.Consume();
      std::unique_ptr<XPathValueExpr> predicate = ParseExpression(kOrLevel, false);
      depth = std::max(depth, predicate->depth() + 1);
      reversible = ReservePredicate(*predicate, nullptr, reversible);
      builder.AddPredicate(std::move(predicate));
      Expect("]", "expected ']', got ''");
    }
    nothing_read = false;
    const XPathToken separator = lexer_.Peek();
    if (!separator.IsKind(XPathTokenKind::Operator) || (!separator.Equals("/") && !separator.Equals("//"))) break;
    if (separator.Equals("//")) {
      builder.AddDirectStep(XPathAxis::DescendantOrSelf);
      ReserveStep();
    }
    lexer_.Consume();
  }
  return builder.Finish(std::move(base));
}

XPathAxis XPathCompileContext::ParseStep(XPathPathBuilder& builder, const XPathToken& token, bool& has_node_test) {
  if (token.IsKind(XPathTokenKind::Punctuation)) {
    lexer_.Consume();
    XPathAxis axis = XPathAxis::Self;
    if (token.Equals(".")) builder.AddAxis(axis);
    if (token.Equals("..")) builder.AddAxis(axis = XPathAxis::Parent);
    if (token.Equals("@")) builder.AddDirectStep(axis = XPathAxis::Attribute);
    has_node_test = token.Equals("@");
    return axis;
  }
  has_node_test = true;
  if (token.IsKind(XPathTokenKind::AxisName)) {
    XPathAxis named = XPathAxis::Child;
    for (size_t axis = 0; axis < std::size(kAxisNames); ++axis)
      if (token.Equals(kAxisNames[axis])) builder.AddAxis(named = static_cast<XPathAxis>(axis));
    lexer_.Advance();
    lexer_.Consume();  // The "::" that the lexer found after the name.
    return named;
  }
  builder.AddDirectStep(XPathAxis::Child);
  return XPathAxis::Child;
}

void XPathCompileContext::ParseNodeTest(XPathPathBuilder& builder) {
  const XPathToken token = lexer_.Peek();
  if (token.IsKind(XPathTokenKind::NodeType)) {
    lexer_.Advance();
    lexer_.Consume();  // The "(" that the lexer found after the type.
    if (token.Equals("processing-instruction") && lexer_.Peek().IsKind(XPathTokenKind::Literal)) {
      builder.AddTargetTest(lexer_.Peek().text);
      lexer_.Consume();
    } else if (token.Equals("processing-instruction")) {
      builder.AddKindTest(XPathNodeKind::ProcessingInstruction);
    } else if (token.Equals("text")) {
      builder.AddKindTest(XPathNodeKind::Text);
    } else if (token.Equals("comment")) {
      builder.AddKindTest(XPathNodeKind::Comment);
    }
    Expect(")", "expected ')', got ''");
    return;
  }
  if (token.IsKind(XPathTokenKind::NameTest)) {
    builder.AddNameTest(ResolveQName(token));
    lexer_.Consume();
    return;
  }
  ReportParseError("expected node test, got ''", token);
}

}  // namespace torvi
