// The classes of compiled expressions that the parser builds.
#pragma once

#include "xslt/xpath/xpath_expr.h"

namespace torvi {

// Evaluate ignores the context, as in the other two constant classes below. That is what the
// Constant flag promises: such an expression may be evaluated while compiling, when the context's
// node is null.
class XPathNumberLiteral final : public XPathValueExpr {
 public:
  explicit XPathNumberLiteral(double number) : number_(number) {}
  XPathValue Evaluate(const XPathContext&) const override { return XPathValue::Number(number_); }
  XPathValueKind ResultKind() const override { return XPathValueKind::Number; }
  XPathExprFlags GetFlags() const override { return {XPathExprFlag::NumberTyped, XPathExprFlag::Constant}; }
  double number() const { return number_; }

 private:
  double number_;
};

class XPathStringLiteral final : public XPathValueExpr {
 public:
  // Copies the text, so the literal does not depend on the buffer that the view came from.
  explicit XPathStringLiteral(WideView text) : text_(text) {}
  XPathValue Evaluate(const XPathContext&) const override { return XPathValue::String(text_); }
  XPathValueKind ResultKind() const override { return XPathValueKind::String; }
  XPathExprFlags GetFlags() const override { return {XPathExprFlag::StringTyped, XPathExprFlag::Constant}; }

 private:
  WideString text_;
};

// XPath has no boolean literal: true() and false() are function calls, and XPathCoreFunctionId has
// no entry for them.
class XPathBooleanConstant final : public XPathValueExpr {
 public:
  explicit XPathBooleanConstant(bool value) : value_(value) {}
  XPathValue Evaluate(const XPathContext&) const override { return XPathValue::Boolean(value_); }
  XPathValueKind ResultKind() const override { return XPathValueKind::Boolean; }
  XPathExprFlags GetFlags() const override { return {XPathExprFlag::BooleanTyped, XPathExprFlag::Constant}; }

 private:
  bool value_;
};

/// The operator codes that the parser reduces with.
enum class XPathOperator : uint8_t {
  // The codes have gaps (13, 14, 18, 21 and 26 are not used here), so they cannot index a dense
  // table, and they must change only together with the parser.
  Union = 12,
  Multiply = 15,
  Divide = 16,
  Modulo = 17,
  Add = 19,
  Subtract = 20,
  Less = 22,
  Greater = 23,
  LessOrEqual = 24,
  GreaterOrEqual = 25,
  Equal = 27,
  NotEqual = 28,
  And = 29,
  Or = 30,
};

/// The flags that an operator passes up from its operands, with its own typing.
XPathExprFlags XPathCombinedFlags(XPathExprFlags own, const XPathValueExpr& left, const XPathValueExpr* right);

class XPathArithmeticExpr final : public XPathValueExpr {
 public:
  XPathArithmeticExpr(XPathOperator op, std::unique_ptr<XPathValueExpr> left, std::unique_ptr<XPathValueExpr> right);
  XPathValue Evaluate(const XPathContext& context) const override;
  XPathValueKind ResultKind() const override { return XPathValueKind::Number; }
  XPathExprFlags GetFlags() const override { return flags_; }

 private:
  XPathOperator op_;
  std::unique_ptr<XPathValueExpr> left_, right_;
  // Stored, so that asking for flags does not walk the operand tree again. This holds because the
  // operands are private and are not replaced after construction.
  XPathExprFlags flags_;
};

class XPathNegateExpr final : public XPathValueExpr {
 public:
  explicit XPathNegateExpr(std::unique_ptr<XPathValueExpr> operand);
  XPathValue Evaluate(const XPathContext& context) const override;
  XPathValueKind ResultKind() const override { return XPathValueKind::Number; }
  XPathExprFlags GetFlags() const override { return flags_; }

 private:
  std::unique_ptr<XPathValueExpr> operand_;
  XPathExprFlags flags_;
};

class XPathLogicalExpr final : public XPathValueExpr {
 public:
  XPathLogicalExpr(XPathOperator op, std::unique_ptr<XPathValueExpr> left, std::unique_ptr<XPathValueExpr> right);
  XPathValue Evaluate(const XPathContext& context) const override;
  XPathValueKind ResultKind() const override { return XPathValueKind::Boolean; }
  XPathExprFlags GetFlags() const override { return flags_; }

 private:
  // Stands in for the operator code, so the class can tell just two operators apart: once
  // constructed, anything not recorded as And counts as Or.
  bool is_and_;
  std::unique_ptr<XPathValueExpr> left_, right_;
  XPathExprFlags flags_;
};

/// The six comparisons over operands of every kind, node-sets included.
class XPathComparison final : public XPathValueExpr {
 public:
  XPathComparison(XPathOperator op, std::unique_ptr<XPathValueExpr> left, std::unique_ptr<XPathValueExpr> right);
  XPathValue Evaluate(const XPathContext& context) const override;
  XPathValueKind ResultKind() const override { return XPathValueKind::Boolean; }
  XPathExprFlags GetFlags() const override { return flags_; }
  XPathOperator op() const { return op_; }
  // The operands stay owned by the comparison, so these references are good only as long as it
  // lives.
  const XPathValueExpr& left() const { return *left_; }
  const XPathValueExpr& right() const { return *right_; }

 private:
  XPathOperator op_;
  std::unique_ptr<XPathValueExpr> left_, right_;
  XPathExprFlags flags_;
};

// Takes values already evaluated, so it needs no context. In XPath a comparison with a node-set
// holds when some node satisfies it, so NotEqual is not the negation of Equal: for nodes with the
// values 1 and 2, both "= 1" and "!= 1" are true. Rewriting one as the inverse of the other would
// change results.
bool XPathCompare(XPathOperator op, const XPathValue& left, const XPathValue& right);

class XPathUnionExpr final : public XPathValueExpr {
 public:
  XPathUnionExpr(std::unique_ptr<XPathValueExpr> left, std::unique_ptr<XPathValueExpr> right);
  XPathValue Evaluate(const XPathContext& context) const override;
  // Fixed whatever the operands are. An operand with the EmbedsProducer flag shows its kind only
  // when evaluated, so a value of the wrong kind can come to light only then.
  XPathValueKind ResultKind() const override { return XPathValueKind::NodeSet; }
  XPathExprFlags GetFlags() const override { return flags_; }
  const XPathValueExpr& left() const { return *left_; }
  const XPathValueExpr& right() const { return *right_; }

 private:
  std::unique_ptr<XPathValueExpr> left_, right_;
  XPathExprFlags flags_;
};

/// A location path: from the root, from the context node, or continuing the node-set of a filter expression.
class XPathPathExpr final : public XPathValueExpr {
 public:
  // Base goes with a non-null base expression; the other two take their first node from the
  // context.
  enum class Start { ContextNode, Root, Base };

  XPathPathExpr(Start start, std::unique_ptr<XPathValueExpr> base, std::vector<XPathStep> steps);
  /// A path known to select nothing.
  static std::unique_ptr<XPathPathExpr> Empty();

  XPathValue Evaluate(const XPathContext& context) const override;
  XPathValueKind ResultKind() const override { return XPathValueKind::NodeSet; }
  XPathExprFlags GetFlags() const override { return flags_; }
  /// Empty for the empty path.
  std::span<const XPathStep> steps() const { return steps_; }
  Start start() const { return start_; }
  /// The expression whose nodes the path continues; null unless it starts from one.
  const XPathValueExpr* base() const { return base_.get(); }
  /// The empty path selects nothing.
  bool empty() const { return empty_; }

 private:
  // Private, so that only members such as Empty can make a path without giving its start and
  // steps. The defaults alone describe an ordinary path, since empty_ begins as false.
  XPathPathExpr() = default;

  Start start_ = Start::ContextNode;
  std::unique_ptr<XPathValueExpr> base_;
  // Steps own their predicates through unique_ptr, so this list can be moved but not copied.
  std::vector<XPathStep> steps_;
  // Kept apart from steps_, because a missing step list does not by itself mean an empty result: a
  // path from Root without steps would select the root.
  bool empty_ = false;
  XPathExprFlags flags_;
};

/// A predicate over the node-set of an expression, in document order.
class XPathFilterExpr final : public XPathValueExpr {
 public:
  // Positions count over the whole operand, not per parent. With two parents that each hold two
  // "a" children, (//a)[1] gives one node, while //a[1], a predicate inside a step, gives two.
  XPathFilterExpr(std::unique_ptr<XPathValueExpr> operand, std::unique_ptr<XPathValueExpr> predicate);
  XPathValue Evaluate(const XPathContext& context) const override;
  XPathValueKind ResultKind() const override { return XPathValueKind::NodeSet; }
  XPathExprFlags GetFlags() const override { return flags_; }
  const XPathValueExpr& operand() const { return *operand_; }
  const XPathValueExpr& predicate() const { return *predicate_; }

 private:
  std::unique_ptr<XPathValueExpr> operand_, predicate_;
  XPathExprFlags flags_;
};

/// Keeps the nodes that pass the predicate, counting positions in the list's order.
XPathNodeSet XPathApplyPredicate(const XPathContext& context, const XPathValueExpr& predicate, XPathNodeSet nodes);
/// As XPathApplyPredicate, leaving the list as it is: a predicate that bounds the position alone, as [1] does, is
/// tried on the nodes up to that position only.
XPathNodeSet XPathSelectByPredicate(const XPathContext& context, const XPathValueExpr& predicate,
                                    const XPathNodeSet& nodes);

class XPathVariableRef final : public XPathValueExpr {
 public:
  explicit XPathVariableRef(XPathVariableBinding& binding) : binding_(binding) {}
  // Fetched values are kept in the evaluation state under the binding's address, so they last for
  // the run and survive a pause, while the expression itself stays unchanged.
  XPathValue Evaluate(const XPathContext& context) const override;
  XPathValueKind ResultKind() const override;
  XPathExprFlags GetFlags() const override;

 private:
  // Not owned: the binding must outlive this expression and stay at the same address.
  XPathVariableBinding& binding_;
};

class XPathExtensionCall final : public XPathValueExpr {
 public:
  XPathExtensionCall(std::unique_ptr<XPathExtensionFunction> function,
                     std::vector<std::unique_ptr<XPathFunctionArgument>> arguments, XPathHostTypes result);
  // A host may pause, and the evaluation then runs again from its start. What was delivered must
  // therefore be kept in the context's state and not here, as several runners may share this
  // object.
  XPathValue Evaluate(const XPathContext& context) const override;
  // Comes from the types declared at construction, not from a delivered value, so it can be asked
  // before anything is evaluated.
  XPathValueKind ResultKind() const override { return XPathKindOfHostTypes(result_); }
  XPathExprFlags GetFlags() const override { return flags_; }

 private:
  std::unique_ptr<XPathExtensionFunction> function_;
  std::vector<std::unique_ptr<XPathFunctionArgument>> arguments_;
  XPathHostTypes result_;
  XPathExprFlags flags_;
};

// Has 25 entries for the 27 core functions; true and false are the two left out.
enum class XPathCoreFunctionId : uint8_t {
  Position,
  Last,
  Id,
  Count,
  Sum,
  LocalName,
  NamespaceUri,
  Name,
  Lang,
  Not,
  Floor,
  Ceiling,
  Round,
  Concat,
  StartsWith,
  Contains,
  SubstringBefore,
  SubstringAfter,
  Substring,
  StringLength,
  NormalizeSpace,
  Translate,
  String,
  Number,
  Boolean,
};

/// A function of the XPath 1.0 core library. With no argument, the functions that take the context node read it.
class XPathCoreFunction final : public XPathValueExpr {
 public:
  // The name is kept as a view, so its characters must outlive the expression.
  XPathCoreFunction(XPathCoreFunctionId id, WideView name, XPathExprList arguments);
  XPathValue Evaluate(const XPathContext& context) const override;
  XPathValueKind ResultKind() const override { return kind_; }
  XPathExprFlags GetFlags() const override { return flags_; }
  std::optional<WideView> FunctionName() const override { return name_; }
  XPathCoreFunctionId id() const { return id_; }

 private:
  WideString Argument(const XPathContext& context, size_t index) const;
  // Returns a bare pointer, with holder as the caller's storage for the value that the node may
  // come from. Keep holder alive and unchanged while the pointer is in use.
  const XPathTreeNode* FirstNode(const XPathContext& context, XPathValue& holder) const;
  XPathValue EvaluateId(const XPathContext& context) const;
  bool EvaluateLang(const XPathContext& context) const;
  // XPath counts characters from 1, and the length is measured from the given start even when that
  // lies before the text: substring("abcde", 2, 3) is "bcd", but substring("abcde", 0, 3) covers
  // positions 0 to 2 and gives "ab".
  WideString EvaluateSubstring(const XPathContext& context) const;

  XPathCoreFunctionId id_;
  WideView name_;
  XPathExprList arguments_;
  // Stored per object because one class serves functions of different result kinds: count gives a
  // number, contains a boolean, concat a string and id a node-set.
  XPathValueKind kind_;
  XPathExprFlags flags_;
};

}  // namespace torvi
