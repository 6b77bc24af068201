/*
 * Evaluates the arithmetic, logical, comparison, union and filter nodes of an expression tree. A
 * node owns its operands, works out its flags once when built, and on evaluation asks the operands
 * for values of the type it needs. Comparisons take their operands as they come, since the rule to
 * apply depends on both kinds. XPathCompare then sends node-sets to helpers that look for nodes
 * satisfying the operator, and converts other values to a common type.
 */
#include <cmath>
#include <limits>
#include <unordered_set>

#include "xslt/xpath/xpath_expressions.h"

namespace torvi {

// Flags of the operands outside kXPathDependencies stay behind, so the result type comes from
// `own` alone. `right` is null for a unary operator.
XPathExprFlags XPathCombinedFlags(XPathExprFlags own, const XPathValueExpr& left, const XPathValueExpr* right) {
  XPathExprFlags flags = own | (left.GetFlags() & kXPathDependencies);
  if (right) flags |= right->GetFlags() & kXPathDependencies;
  return flags;
}

// flags_ reads left_ and right_, not the parameters, which are already moved from; the class must
// therefore declare flags_ after both.
XPathArithmeticExpr::XPathArithmeticExpr(XPathOperator op, std::unique_ptr<XPathValueExpr> left,
                                         std::unique_ptr<XPathValueExpr> right)
    : op_(op),
      left_(std::move(left)),
      right_(std::move(right)),
      flags_(XPathCombinedFlags(XPathExprFlag::NumberTyped, *left_, right_.get())) {}

XPathValue XPathArithmeticExpr::Evaluate(const XPathContext& context) const {
  const double left = left_->EvaluateNumber(context);
  const double right = right_->EvaluateNumber(context);
  switch (op_) {
    case XPathOperator::Add: return XPathValue::Number(left + right);
    case XPathOperator::Subtract: return XPathValue::Number(left - right);
    case XPathOperator::Multiply: return XPathValue::Number(left * right);
    case XPathOperator::Divide:
      // Other zero divisors go through IEEE division: 1 div 0 is infinity, -1 div 0 negative
      // infinity.
      if (left == 0 && right == 0) return XPathValue::Number(std::numeric_limits<double>::quiet_NaN());
      return XPathValue::Number(left / right);
    // fmod keeps the sign of the left operand, as XPath asks: -5 mod 2 is -1, and 5 mod -2 is 1.
    default: return XPathValue::Number(std::fmod(left, right));
  }
}

XPathNegateExpr::XPathNegateExpr(std::unique_ptr<XPathValueExpr> operand)
    : operand_(std::move(operand)), flags_(XPathCombinedFlags(XPathExprFlag::NumberTyped, *operand_, nullptr)) {}

XPathValue XPathNegateExpr::Evaluate(const XPathContext& context) const {
  const double number = operand_->EvaluateNumber(context);
  // Zero becomes negative zero, so 1 div -0 gives negative infinity.
  return XPathValue::Number(std::isnan(number) ? number : -number);
}

XPathLogicalExpr::XPathLogicalExpr(XPathOperator op, std::unique_ptr<XPathValueExpr> left,
                                   std::unique_ptr<XPathValueExpr> right)
    : is_and_(op == XPathOperator::And),
      left_(std::move(left)),
      right_(std::move(right)),
      flags_(XPathCombinedFlags(XPathExprFlag::BooleanTyped, *left_, right_.get())) {}

XPathValue XPathLogicalExpr::Evaluate(const XPathContext& context) const {
  const bool left = left_->EvaluateBoolean(context);
  // False settles `and`, true settles `or`, and the right operand is then not evaluated. Otherwise
  // the right operand's value is the result.
  if (left != is_and_) return XPathValue::Boolean(left);
  return XPathValue::Boolean(right_->EvaluateBoolean(context));
}

namespace {

// Turns the operator round for operands that change sides: 3 < nodes is asked as nodes > 3.
// Equality is symmetric and stays as it is.
XPathOperator Mirrored(XPathOperator op) {
  switch (op) {
    case XPathOperator::Less: return XPathOperator::Greater;
    case XPathOperator::Greater: return XPathOperator::Less;
    case XPathOperator::LessOrEqual: return XPathOperator::GreaterOrEqual;
    case XPathOperator::GreaterOrEqual: return XPathOperator::LessOrEqual;
    default: return op;
  }
}

// With NaN on either side only NotEqual holds. An operator not listed acts as GreaterOrEqual, so
// callers must pass a comparison.
bool CompareNumbers(XPathOperator op, double left, double right) {
  switch (op) {
    case XPathOperator::Equal: return left == right;
    case XPathOperator::NotEqual: return left != right;
    case XPathOperator::Less: return left < right;
    case XPathOperator::Greater: return left > right;
    case XPathOperator::LessOrEqual: return left <= right;
    default: return left >= right;
  }
}

bool IsEquality(XPathOperator op) { return op == XPathOperator::Equal || op == XPathOperator::NotEqual; }

/// A node-set on the left against a value that is none.
bool CompareNodesWithValue(XPathOperator op, const XPathNodeSet& nodes, const XPathValue& value) {
  // The set counts as one boolean, whether it has nodes, and both sides become 1 or 0: an empty
  // set equals false(), and is less than true() because 0 < 1.
  if (value.kind() == XPathValueKind::Boolean) return CompareNumbers(op, !nodes.empty(), value.boolean());
  if (value.kind() == XPathValueKind::String && IsEquality(op)) {
    // One matching node is enough, so = and != can both hold: nodes "a" and "b" against 'a'
    // satisfy both. An empty set satisfies neither.
    for (const XPathTreeNode& node : nodes)
      if (node.StringValueEquals(value.string()) == (op == XPathOperator::Equal)) return true;
    return false;
  }
  // Reached for numbers, and for strings under an ordering operator. A node whose text is no
  // number gives NaN and can pass only !=.
  const double number = value.ToNumber();
  for (const XPathTreeNode& node : nodes)
    if (CompareNumbers(op, XPathStringToNumber(node.GetStringValue()), number)) return true;
  return false;
}

bool CompareNodeSets(XPathOperator op, const XPathNodeSet& left, const XPathNodeSet& right) {
  if (left.empty() || right.empty()) return false;
  if (op == XPathOperator::Equal) {
    // Hashing the left values avoids comparing every pair.
    std::unordered_set<WideString> values;
    for (const XPathTreeNode& node : left) values.insert(node.GetStringValue());
    for (const XPathTreeNode& node : right)
      if (values.contains(node.GetStringValue())) return true;
    return false;
  }
  if (op == XPathOperator::NotEqual) {
    // A differing pair exists exactly when the strings are not all the same: if two on one side
    // differ, a node of the other must differ from one of them. For {a, b} and {a}, b differs from
    // the first value, so the answer is true.
    const WideString first = left.front().GetStringValue();
    for (const XPathNodeSet* side : {&left, &right})
      for (const XPathTreeNode& node : *side)
        if (node.GetStringValue() != first) return true;
    return false;
  }
  // Only the smallest of one side and the largest of the other matter.
  const bool left_low = op == XPathOperator::Less || op == XPathOperator::LessOrEqual;
  // For > and >= the sides swap roles, so the final test is the same: {5, 1} > {3} takes 3 as
  // lowest and 5 as highest, and holds.
  double lowest = std::numeric_limits<double>::infinity(), highest = -lowest;
  bool has_low = false, has_high = false;
  for (const XPathTreeNode& node : left_low ? left : right) {
    const double number = XPathStringToNumber(node.GetStringValue());
    // NaN satisfies no ordering, so such a node must not count as a value of its side.
    if (std::isnan(number)) continue;
    has_low = true;
    lowest = std::min(lowest, number);
  }
  for (const XPathTreeNode& node : left_low ? right : left) {
    const double number = XPathStringToNumber(node.GetStringValue());
    if (std::isnan(number)) continue;
    has_high = true;
    highest = std::max(highest, number);
  }
  // The starting infinities are not values: without this test, a side with no numbers could match
  // a real infinity on the other under <= or >=.
  if (!has_low || !has_high) return false;
  const bool or_equal = op == XPathOperator::LessOrEqual || op == XPathOperator::GreaterOrEqual;
  return lowest < highest || (or_equal && lowest == highest);
}

}  // namespace

// The order of the tests is the precedence of kinds: node-set, boolean, number, string. 1 = '1.0'
// compares numbers and is true, while '1' = '1.0' compares strings and is false.
bool XPathCompare(XPathOperator op, const XPathValue& left, const XPathValue& right) {
  if (left.IsNodeSet() && right.IsNodeSet()) return CompareNodeSets(op, left.nodes(), right.nodes());
  if (left.IsNodeSet()) return CompareNodesWithValue(op, left.nodes(), right);
  if (right.IsNodeSet()) return CompareNodesWithValue(Mirrored(op), right.nodes(), left);
  if (IsEquality(op)) {
    if (left.kind() == XPathValueKind::Boolean || right.kind() == XPathValueKind::Boolean)
      return (left.ToBoolean() == right.ToBoolean()) == (op == XPathOperator::Equal);
    if (left.kind() == XPathValueKind::Number || right.kind() == XPathValueKind::Number)
      return CompareNumbers(op, left.ToNumber(), right.ToNumber());
    return (left.ToString() == right.ToString()) == (op == XPathOperator::Equal);
  }
  // Ordering compares numbers even for two strings: '10' > '9' is true.
  return CompareNumbers(op, left.ToNumber(), right.ToNumber());
}

XPathComparison::XPathComparison(XPathOperator op, std::unique_ptr<XPathValueExpr> left,
                                 std::unique_ptr<XPathValueExpr> right)
    : op_(op),
      left_(std::move(left)),
      right_(std::move(right)),
      flags_(XPathCombinedFlags(XPathExprFlag::BooleanTyped, *left_, right_.get())) {}

XPathValue XPathComparison::Evaluate(const XPathContext& context) const {
  const XPathValue left = left_->Evaluate(context);
  const XPathValue right = right_->Evaluate(context);
  return XPathValue::Boolean(XPathCompare(op_, left, right));
}

XPathUnionExpr::XPathUnionExpr(std::unique_ptr<XPathValueExpr> left, std::unique_ptr<XPathValueExpr> right)
    : left_(std::move(left)),
      right_(std::move(right)),
      flags_(XPathCombinedFlags(XPathExprFlag::NodeSetExpr, *left_, right_.get())) {}

XPathValue XPathUnionExpr::Evaluate(const XPathContext& context) const {
  const XPathValue left = left_->EvaluateNodeSet(context);
  const XPathValue right = right_->EvaluateNodeSet(context);
  if (right.nodes().empty()) return left;
  if (left.nodes().empty()) return right;
  XPathNodeSet nodes;
  nodes.reserve(left.nodes().size() + right.nodes().size());
  // std::merge needs both lists ordered by Precedes, and it keeps a node twice when both hold it.
  // XPathSortNodes gets the merged list before it becomes the value.
  std::merge(left.nodes().begin(), left.nodes().end(), right.nodes().begin(), right.nodes().end(),
             std::back_inserter(nodes), [](const XPathTreeNode& a, const XPathTreeNode& b) { return a.Precedes(b); });
  XPathSortNodes(nodes);
  return XPathValue::Nodes(std::move(nodes));
}

XPathFilterExpr::XPathFilterExpr(std::unique_ptr<XPathValueExpr> operand, std::unique_ptr<XPathValueExpr> predicate)
    : operand_(std::move(operand)), predicate_(std::move(predicate)) {
  flags_ = XPathExprFlag::NodeSetExpr;
  flags_ |= operand_->GetFlags() & kXPathDependencies;
  // Only UsesContextNode is taken from the predicate: position() and last() inside it count over
  // the operand's nodes, not over the outer context.
  flags_ |= predicate_->GetFlags() & XPathExprFlags{XPathExprFlag::UsesContextNode};
  flags_ |= XPathExprFlag::LongPath;
}

XPathValue XPathFilterExpr::Evaluate(const XPathContext& context) const {
  const XPathValue operand = operand_->EvaluateNodeSet(context);
  return XPathValue::Nodes(XPathSelectByPredicate(context, *predicate_, operand.nodes()));
}

}  // namespace torvi
