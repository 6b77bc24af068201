// Location paths: each step walks its axis from every node that the path has reached so far.
#include <cmath>

#include "xslt/xpath/xpath_expressions.h"

namespace torvi {
namespace {

bool IsReverse(XPathAxis axis) {
  return axis == XPathAxis::Ancestor || axis == XPathAxis::AncestorOrSelf || axis == XPathAxis::Preceding ||
         axis == XPathAxis::PrecedingSibling;
}

bool IsTextType(XmlTreeNodeType type) { return type == XmlTreeNodeType::Text || type == XmlTreeNodeType::Cdata; }

/// Walks one axis from one node, the step's node test applied through the tree's node filter where it can be.
class AxisWalk {
 public:
  /// Collects at most `limit` nodes.
  AxisWalk(const XPathStep& step, const XPathTreeNode& origin, size_t limit)
      : step_(step), origin_(origin), tree_(*origin.tree), limit_(limit) {}
  AxisWalk(const AxisWalk&) = delete;
  ~AxisWalk() { tree_.ResetFilter(); }

  /// The nodes of the axis that pass the test, nearest first.
  XPathNodeSet Collect();

 private:
  void ApplyFilter();
  /// A text node that continues a run is no node of its own.
  bool ContinuesTextRun(XmlTreeNode node);
  /// Adds a node that a filtered walk gave; false when it was skipped.
  void AddWalked(XmlTreeNode node);
  void AddTested(XPathTreeNode node) {
    if (!Full() && step_.test.Accepts(node)) found_.push_back(std::move(node));
  }
  bool Full() const { return found_.size() >= limit_; }
  void AddTested(XmlTreeNode node) {
    if (node != XmlTreeNode::None) AddTested(XPathTreeNode::Of(tree_, node));
  }
  void WalkTree(XmlTreeNode from);
  void CollectAttributes();
  void CollectNamespaces();

  const XPathStep& step_;
  const XPathTreeNode& origin_;
  XmlTreeAccessor& tree_;
  size_t limit_;
  XPathNodeSet found_;
};

void AxisWalk::ApplyFilter() {
  tree_.ResetFilter();
  const XPathNodeTest& test = step_.test;
  if (test.kinds == XPathNodeKind::Element) tree_.SetFilterType(XmlTreeNodeType::Element, false);
  if (test.kinds == XPathNodeKind::Text) tree_.SetFilterType(XmlTreeNodeType::Text, true);
  if (test.kinds == XPathNodeKind::Comment) tree_.SetFilterType(XmlTreeNodeType::Comment, false);
  if (test.kinds == XPathNodeKind::ProcessingInstruction)
    tree_.SetFilterType(XmlTreeNodeType::ProcessingInstruction, false);
  if (test.name && test.kinds == XPathNodeKind::Element) {
    const XmlNameRef name{test.name->uri, test.name->local_part, {}};
    RaiseIfError(tree_.SetFilterName(name, &step_.name_cache));
  }
}

bool AxisWalk::ContinuesTextRun(XmlTreeNode node) {
  if (!IsTextType(tree_.GetNodeType(node))) return false;
  tree_.ResetFilter();
  const XmlTreeNode previous = tree_.GetPreviousSibling(node);
  const bool continues = previous != XmlTreeNode::None && IsTextType(tree_.GetNodeType(previous));
  ApplyFilter();
  return continues;
}

void AxisWalk::AddWalked(XmlTreeNode node) {
  if (ContinuesTextRun(node)) return;
  XPathTreeNode candidate = XPathTreeNode::Of(tree_, node);
  // The filter has done the type and element-name tests; a target, or a name on a tree that
  // compares without case, is checked again here.
  if (step_.test.Accepts(candidate)) found_.push_back(std::move(candidate));
}

void AxisWalk::WalkTree(XmlTreeNode from) {
  ApplyFilter();
  XmlTreeNode node = XmlTreeNode::None;
  switch (step_.axis) {
    case XPathAxis::Child:
      for (node = tree_.GetFirstChild(from); node != XmlTreeNode::None && !Full(); node = tree_.GetNextSibling(node))
        AddWalked(node);
      break;
    case XPathAxis::Descendant:
    case XPathAxis::DescendantOrSelf:
      for (node = tree_.GetNextDescendant(from, from); node != XmlTreeNode::None && !Full();
           node = tree_.GetNextDescendant(node, from))
        AddWalked(node);
      break;
    case XPathAxis::Parent:
      if (const XmlTreeNode parent = tree_.GetParent(from); parent != XmlTreeNode::None) AddWalked(parent);
      break;
    case XPathAxis::Ancestor:
    case XPathAxis::AncestorOrSelf:
      for (node = tree_.GetNextAncestor(from); node != XmlTreeNode::None && !Full(); node = tree_.GetNextAncestor(node))
        AddWalked(node);
      break;
    case XPathAxis::FollowingSibling:
      for (node = tree_.GetNextSibling(from); node != XmlTreeNode::None && !Full(); node = tree_.GetNextSibling(node))
        AddWalked(node);
      break;
    case XPathAxis::PrecedingSibling:
      for (node = tree_.GetPreviousSibling(from); node != XmlTreeNode::None && !Full();
           node = tree_.GetPreviousSibling(node))
        AddWalked(node);
      break;
    case XPathAxis::Following:
      node = origin_.IsAttributeOrNamespace() ? tree_.GetNextInDocument(from) : tree_.GetFirstFollowing(from);
      for (; node != XmlTreeNode::None && !Full(); node = tree_.GetNextInDocument(node)) AddWalked(node);
      break;
    case XPathAxis::Preceding:
      for (node = tree_.GetPreviousPreceding(from, from); node != XmlTreeNode::None && !Full();
           node = tree_.GetPreviousPreceding(node, from))
        AddWalked(node);
      break;
    default: break;
  }
  tree_.ResetFilter();
}

void AxisWalk::CollectAttributes() {
  XmlTreeAttributeIterator& attributes = tree_.GetAttributes(origin_.handle, {.skip_namespace_declarations = true});
  WideString buffer;
  std::vector<XmlCompleteName> names;
  for (int index = 0, count = attributes.Count(); index < count; ++index) {
    XmlTreeAttribute attribute;
    RaiseIfError(attributes.Get(index, attribute, buffer));
    names.emplace_back(attribute.name);
  }
  for (const XmlCompleteName& name : names) AddTested(XPathTreeNode::Attribute(tree_, origin_.handle, name.AsRef()));
}

void AxisWalk::CollectNamespaces() {
  XmlTreeNamespaceIterator* namespaces = nullptr;
  RaiseIfError(tree_.OpenNamespaces(namespaces, origin_.handle));
  WideView uri, prefix;
  XPathNodeSet all;
  for (int index = 0; namespaces->Get(index, uri, prefix); ++index)
    all.push_back(XPathTreeNode::Namespace(tree_, origin_.handle, prefix, uri));
  for (const XPathTreeNode& node : all) AddTested(node);
}

XPathNodeSet AxisWalk::Collect() {
  tree_.ResetFilter();
  const XPathAxis axis = step_.axis;
  const bool on_element = origin_.kind == XPathNodeKind::Element;
  if (axis == XPathAxis::Self || axis == XPathAxis::AncestorOrSelf || axis == XPathAxis::DescendantOrSelf)
    AddTested(origin_);
  if (axis == XPathAxis::Self) return std::move(found_);
  if (axis == XPathAxis::Attribute) {
    if (on_element) CollectAttributes();
    return std::move(found_);
  }
  if (axis == XPathAxis::Namespace) {
    if (on_element) CollectNamespaces();
    return std::move(found_);
  }
  if (origin_.IsAttributeOrNamespace()) {
    // They have no children and no siblings; their parent is their element.
    switch (axis) {
      case XPathAxis::Parent: AddTested(origin_.handle); return std::move(found_);
      case XPathAxis::Ancestor:
      case XPathAxis::AncestorOrSelf: AddTested(origin_.handle); break;
      case XPathAxis::Following:
      case XPathAxis::Preceding: break;
      default: return std::move(found_);
    }
  }
  WalkTree(origin_.handle);
  return std::move(found_);
}

/// The last position at which a predicate can hold when it bounds the position alone: a number, or position()
/// compared with one. The nodes of the axis after it need not be walked.
size_t LastPassingPosition(const XPathValueExpr& predicate) {
  constexpr size_t kNoBound = SIZE_MAX;
  // Positions are whole numbers from 1; NaN and anything below 1 let none pass.
  const auto at_most = [](double bound) -> size_t {
    if (!(bound >= 1)) return 0;
    return bound >= static_cast<double>(UINT32_MAX) ? kNoBound : static_cast<size_t>(bound);
  };
  if (const auto* number = dynamic_cast<const XPathNumberLiteral*>(&predicate)) return at_most(number->number());
  const auto* comparison = dynamic_cast<const XPathComparison*>(&predicate);
  if (!comparison) return kNoBound;
  const auto is_position = [](const XPathValueExpr& operand) {
    const auto* function = dynamic_cast<const XPathCoreFunction*>(&operand);
    return function && function->id() == XPathCoreFunctionId::Position;
  };
  XPathOperator op = comparison->op();
  const XPathValueExpr* other = &comparison->right();
  if (!is_position(comparison->left())) {
    if (!is_position(comparison->right())) return kNoBound;
    other = &comparison->left();
    if (op == XPathOperator::Greater)
      op = XPathOperator::Less;
    else if (op == XPathOperator::GreaterOrEqual)
      op = XPathOperator::LessOrEqual;
  }
  const auto* number = dynamic_cast<const XPathNumberLiteral*>(other);
  if (!number) return kNoBound;
  switch (op) {
    case XPathOperator::Less: return at_most(std::ceil(number->number()) - 1);
    case XPathOperator::LessOrEqual:
    case XPathOperator::Equal: return at_most(std::floor(number->number()));
    default: return kNoBound;
  }
}

XPathNodeSet EvaluateStep(const XPathContext& context, const XPathStep& step, const XPathNodeSet& input) {
  XPathNodeSet output;
  const size_t limit = step.predicates.empty() ? SIZE_MAX : LastPassingPosition(*step.predicates.front());
  for (const XPathTreeNode& node : input) {
    XPathNodeSet found = AxisWalk(step, node, limit).Collect();
    for (const auto& predicate : step.predicates) found = XPathApplyPredicate(context, *predicate, std::move(found));
    if (IsReverse(step.axis)) std::reverse(found.begin(), found.end());
    if (output.empty()) {
      output = std::move(found);
    } else {
      output.insert(output.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    }
  }
  // The input is in document order, each node once. What the attribute or self axis finds of each node lies
  // between that node and the next, so only the other axes can leave the output out of order.
  const bool keeps_order = step.axis == XPathAxis::Attribute || step.axis == XPathAxis::Self;
  if (input.size() > 1 && !keeps_order) XPathSortNodes(output);
  return output;
}

/// How costly a path is to walk: a few cheap steps and predicates make a short path; an axis that can reach the
/// whole tree, a predicate that counts positions or walks a path of its own, or a start that is not a single node
/// makes it long. Attribute, parent and self steps cost nothing, so self::node() alone is neither.
XPathExprFlags PathCost(bool over_base, std::span<const XPathStep> steps) {
  constexpr int kMostShortSteps = 5;
  if (over_base) return XPathExprFlag::LongPath;
  const XPathExprFlags costly_predicate{XPathExprFlag::UsesSize, XPathExprFlag::UsesPosition, XPathExprFlag::ShortPath,
                                        XPathExprFlag::LongPath};
  int counted = 0;
  for (const XPathStep& step : steps) {
    switch (step.axis) {
      case XPathAxis::Descendant:
      case XPathAxis::DescendantOrSelf:
      case XPathAxis::Following:
      case XPathAxis::Preceding: return XPathExprFlag::LongPath;
      case XPathAxis::Attribute:
      case XPathAxis::Parent:
      case XPathAxis::Self: break;
      default: ++counted;
    }
    for (const auto& predicate : step.predicates) {
      if (predicate->PredicateFlags().Has(costly_predicate)) return XPathExprFlag::LongPath;
      ++counted;
    }
  }
  if (counted > kMostShortSteps) return XPathExprFlag::LongPath;
  return counted > 0 ? XPathExprFlags(XPathExprFlag::ShortPath) : XPathExprFlags();
}

}  // namespace

XPathNodeSet XPathApplyPredicate(const XPathContext& context, const XPathValueExpr& predicate, XPathNodeSet nodes) {
  XPathNodeSet kept;
  const uint32_t size = static_cast<uint32_t>(std::min<size_t>(nodes.size(), UINT32_MAX));
  for (uint32_t index = 0; index < size; ++index) {
    const XPathContext inner{context.state, &nodes[index], index + 1, size};
    const XPathValue value = predicate.Evaluate(inner);
    const bool passes = value.kind() == XPathValueKind::Number ? value.number() == index + 1.0 : value.ToBoolean();
    if (passes) kept.push_back(std::move(nodes[index]));
  }
  return kept;
}

XPathNodeSet XPathSelectByPredicate(const XPathContext& context, const XPathValueExpr& predicate,
                                    const XPathNodeSet& nodes) {
  XPathNodeSet kept;
  const uint32_t size = static_cast<uint32_t>(std::min<size_t>(nodes.size(), UINT32_MAX));
  const uint32_t last = static_cast<uint32_t>(std::min<size_t>(size, LastPassingPosition(predicate)));
  for (uint32_t index = 0; index < last; ++index) {
    const XPathContext inner{context.state, &nodes[index], index + 1, size};
    const XPathValue value = predicate.Evaluate(inner);
    const bool passes = value.kind() == XPathValueKind::Number ? value.number() == index + 1.0 : value.ToBoolean();
    if (passes) kept.push_back(nodes[index]);
  }
  return kept;
}

XPathPathExpr::XPathPathExpr(Start start, std::unique_ptr<XPathValueExpr> base, std::vector<XPathStep> steps)
    : start_(start), base_(std::move(base)), steps_(std::move(steps)) {
  // descendant-or-self::node()/child::x walks once, as descendant::x, unless a predicate counts positions.
  for (size_t index = 1; index < steps_.size(); ++index) {
    XPathStep& previous = steps_[index - 1];
    XPathStep& step = steps_[index];
    const bool positional = std::any_of(step.predicates.begin(), step.predicates.end(), [](const auto& predicate) {
      return predicate->PredicateFlags().Has({XPathExprFlag::UsesPosition, XPathExprFlag::UsesSize});
    });
    if (previous.axis == XPathAxis::DescendantOrSelf && previous.test.kinds.IsEmpty() && !previous.test.name &&
        !previous.test.target && previous.predicates.empty() && step.axis == XPathAxis::Child && !positional) {
      step.axis = XPathAxis::Descendant;
      steps_.erase(steps_.begin() + static_cast<ptrdiff_t>(index - 1));
      --index;
    }
  }
  flags_ = XPathExprFlag::NodeSetExpr;
  if (start_ == Start::ContextNode) flags_ |= XPathExprFlag::UsesContextNode;
  if (base_) flags_ |= base_->GetFlags() & kXPathDependencies;
  for (const XPathStep& step : steps_)
    for (const auto& predicate : step.predicates)
      flags_ |= predicate->GetFlags() & XPathExprFlags{XPathExprFlag::UsesContextNode};
  flags_ |= PathCost(start_ == Start::Base, steps_);
}

std::unique_ptr<XPathPathExpr> XPathPathExpr::Empty() {
  std::unique_ptr<XPathPathExpr> path(new XPathPathExpr());
  path->empty_ = true;
  path->flags_ = {XPathExprFlag::NodeSetExpr, XPathExprFlag::ShortPath};
  return path;
}

XPathValue XPathPathExpr::Evaluate(const XPathContext& context) const {
  if (empty_) return XPathValue::Nodes(XPathNodeSet());
  XPathNodeSet nodes;
  if (start_ == Start::Base) {
    const XPathValue base = base_->EvaluateNodeSet(context);
    if (steps_.empty()) return base;
    nodes = base.nodes();
  } else {
    if (!context.node) XPathRaiseError(context, "expected node-set", range());
    XPathTreeNode start = *context.node;
    if (start_ == Start::Root) start = XPathTreeNode::Of(*start.tree, start.tree->GetRoot());
    nodes.push_back(std::move(start));
  }
  for (const XPathStep& step : steps_) {
    if (nodes.empty()) break;
    nodes = EvaluateStep(context, step, nodes);
  }
  return XPathValue::Nodes(std::move(nodes));
}

}  // namespace torvi
