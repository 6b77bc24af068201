// Compiles the text of an XPath 1.0 expression into a tree of expression objects.
#pragma once

#include "xslt/xpath/xpath_expr.h"
#include "xslt/xpath/xpath_namespace_resolver.h"

namespace torvi {

class XPathPathBuilder;
enum class XPathCoreFunctionId : uint8_t;
enum class XPathOperator : uint8_t;

/// The state of one compilation. Errors are raised as STATUS_ERROR, after their message is written to the error
/// text when there is one.
class XPathCompileContext {
 public:
  /// Expressions may nest this deep, in parentheses, predicates, arguments and chains of operators, so that
  /// neither compiling nor evaluating recurses without bound.
  static constexpr int kMaxNesting = 256;

  XPathCompileContext(WideView text, const XPathNamespaceResolver* namespaces, XPathResolver* resolver,
                      WideString* error_text);
  XPathCompileContext(const XPathCompileContext&) = delete;

  /// The whole text as one expression.
  std::unique_ptr<XPathValueExpr> ParseWhole() { return ParseExpression(kOrLevel, true); }
  /// One expression at a binding level: 30 or-expression, 29 and, 26 equality, 21 relational, 18 additive,
  /// 14 multiplicative, 13 unary, 8 path. With `top_level` the text must end after it.
  std::unique_ptr<XPathValueExpr> ParseExpression(int level, bool top_level);
  /// Rewinds to the start of the text, to parse it again.
  void Reset();

  /// The room of the three ways a caller may read the nodes of `expression`, the whole compiled text, when it
  /// gives a node-set.
  void ReserveNodeViews(const XPathValueExpr& expression);
  /// The variables that the compiled expression refers to, which must live as long as it.
  XPathVariableBindings TakeVariableBindings() { return std::move(bindings_); }
  /// What the objects compiled so far keep while they are evaluated.
  const XPathSlotCounts& slot_counts() const { return slots_; }
  XPathLexer& lexer() { return lexer_; }

  /// The expanded name of a name token. An unprefixed name has no namespace.
  XmlExpandedName ResolveQName(const XPathToken& token);
  [[noreturn]] void ReportParseError(std::string_view message, const XPathToken& token);
  [[noreturn]] void ReportCompileError(std::string_view message, XPathSourceRange range,
                                       const XmlExpandedName* name = nullptr);

 private:
  static constexpr int kOrLevel = 30;

  /// `depth` is the deepest operand's, plus one.
  void Push(std::unique_ptr<XPathValueExpr> expression, XPathSourceRange range, int depth = 1);
  std::unique_ptr<XPathValueExpr> Pop();
  bool HasOperand() const { return stack_.size() > base_; }
  bool TryBinaryOperator(int level, const XPathToken& token);
  void ParsePrimary(const XPathToken& token);
  void ParseFunctionCall();
  void ParseVariableReference(const XPathToken& token);
  void ParseFilterPredicate();
  /// A location path, continuing `base` when one is given.
  std::unique_ptr<XPathValueExpr> ParseLocationPath(std::unique_ptr<XPathValueExpr> base, bool descendant, int& depth);
  /// The axis of the step.
  XPathAxis ParseStep(XPathPathBuilder& builder, const XPathToken& token, bool& has_node_test);
  void ParseNodeTest(XPathPathBuilder& builder);
  void Expect(std::string_view punctuation, std::string_view message);
  std::unique_ptr<XPathValueExpr> BuildCoreFunction(const XmlExpandedName& name, XPathExprList arguments,
                                                    XPathSourceRange range);
  std::unique_ptr<XPathValueExpr> BuildExtensionCall(const XmlExpandedName& name, XPathExprList arguments,
                                                     XPathSourceRange range);
  void RequireNodeSet(const XPathValueExpr& expression);
  /// The room that a variable reference keeps while it is evaluated.
  void ReserveVariableRef();
  /// The room that a step, or a predicate over `predicate`, keeps while it is evaluated.
  void ReserveStep();
  /// `filtered` is the expression a filter predicate applies to; null for a predicate on a step, which is
  /// `reversible` when a [last()] may still walk it backwards. Answers whether a later predicate still may.
  bool ReservePredicate(const XPathValueExpr& predicate, const XPathValueExpr* filtered, bool reversible = false);
  /// What collecting the nodes ahead of the predicate keeps, when the predicate needs them in order or counted.
  void ReserveOrdering(const XPathValueExpr& predicate, const XPathValueExpr* filtered);
  void ReserveComparison(XPathOperator op, const XPathValueExpr& left, const XPathValueExpr& right);
  void ReserveCoreFunction(XPathCoreFunctionId id);

  XPathLexer lexer_;
  const XPathNamespaceResolver* namespaces_;
  XPathResolver* resolver_;
  WideString* error_text_;
  XPathExprList stack_;
  size_t base_ = 0;
  int nesting_ = 0;
  XPathVariableBindings bindings_;
  XPathSlotCounts slots_;
};

/// Whether the token begins a location path.
bool XPathTokenStartsPath(const XPathToken& token);

}  // namespace torvi
