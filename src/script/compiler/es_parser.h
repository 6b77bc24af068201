#pragma once

#include <deque>

#include "script/compiler/es_function_scope.h"
#include "script/compiler/es_lexer.h"
#include "script/compiler/es_node.h"

namespace torvi {

/// Compiles source text in one pass of recursive descent. Syntax errors are raised by EsCompilerError.
class EsParser {
 public:
  EsParser(const EsCompileRequest& request, WideView source) : lexer_(source), top_scope_(request, nullptr) {}

  EsFunctionCode& Compile(std::span<const WideView> parameter_names);
  int CurrentLine() const { return lexer_.LineOf(token_); }

 private:
  enum class AllowIn : bool { No, Yes };

  /// A construct that a jump may aim at, or has to leave in good order.
  struct StatementContext {
    enum class Kind { Break, Continue, PendingLabel, Scope, Protected, Finally };
    Kind kind;
    EsAtom* name = nullptr;
    EsLabel target{};  ///< Of a protected block: its finally part.
    bool has_catch_scope = false;
  };
  struct GotoLabel {
    EsLabel label;
    int definitions = 0;
    bool is_target = false;
    bool is_inside_block = false;
  };
  /// What is known only while one function is being parsed.
  struct FunctionState {
    EsFunctionScope& scope;
    std::vector<StatementContext> contexts;
    std::unordered_map<EsAtom*, GotoLabel> goto_labels;
  };

  // Tokens and functions, in es_parser.cpp.
  void NextToken() { token_ = lexer_.ScanToken(); }
  bool At(EsTokenKind kind) const { return token_.kind == kind; }
  bool NextIs(EsTokenKind kind) const { return EsLexer(lexer_).ScanToken().kind == kind; }
  bool Take(EsTokenKind kind) { return At(kind) && (NextToken(), true); }
  void Expect(EsTokenKind kind);
  EsAtom* ExpectIdentifier();
  void ExpectSemicolon();
  bool AtEndOfStatement() const;
  void ParseFunctionBody(EsFunctionScope& scope);
  /// `start` is where its keyword stands, when it has one.
  EsFunctionScope& ParseFunctionLiteral(EsFunctionScope& enclosing, std::optional<size_t> start = std::nullopt);
  const EsNode* ParseFunctionExpression(size_t start);
  void ParseFunctionDeclaration(size_t start);

  // Statements, in es_parser_statements.cpp.
  void ParseStatementList();
  void ParseStatement();
  void ParseBlock();
  void ParseInContext(StatementContext context, void (EsParser::*parse)());
  void ParseExpressionStatement();
  std::vector<EsAtom*> ParseVarList(AllowIn allow_in);
  void ParseIf();
  void ParseDo();
  void ParseWhile();
  void ParseFor();
  void ParseForIn(const EsNode& target);
  void ParseLoop(const EsNode* condition, const EsNode* update);
  void ParseLoopBody(EsLabel continue_label, EsLabel break_label);
  void ParseSwitch();
  void ParseWith();
  void ParseTry();
  void ParseCatch(EsLabel finally, EsLabel end);
  void ParseLabelled();
  void ParseBreakContinue(StatementContext::Kind kind);
  void ParseReturn();
  void ParseGoto();
  void ResolvePendingTargets(std::optional<EsLabel> continue_label);
  GotoLabel& FindGotoLabel(EsAtom* name);
  void CheckGotoLabels() const;
  /// Emits what leaves all but the outermost `kept` contexts.
  void LeaveContexts(size_t kept);

  // Expressions, in es_parser_expressions.cpp.
  const EsNode* ParseParenthesized();
  const EsNode* ParseExpression(AllowIn allow_in = AllowIn::Yes);
  const EsNode* ParseAssignment(AllowIn allow_in = AllowIn::Yes);
  const EsNode* ParseConditional(AllowIn allow_in);
  const EsNode* ParseBinary(int min_precedence, AllowIn allow_in);
  const EsNode* ParseUnary();
  const EsNode* ParseTerm(bool allow_calls);
  const EsNode* ParsePrimary();
  const EsNode* ParseArrayLiteral();
  const EsNode* ParseObjectLiteral();
  EsKey ParsePropertyKey();
  std::vector<const EsNode*> ParseArguments();

  /// Where the nodes and the generated literals of what is being parsed begin; the statement or literal that began
  /// there is the only one to refer to those made since.
  struct TreeMark {
    size_t nodes;
    size_t literals;
  };
  TreeMark Mark() const { return {nodes_.size(), generated_literals_.size()}; }
  void DropSince(TreeMark mark);
  bool AtAssignmentOperator() const;

  const EsNode* NewNode(EsNode node) { return &nodes_.emplace_back(std::move(node)); }
  /// A literal of data alone has its code generated at once, in place of the tree of its items, which large data
  /// tables would otherwise keep many times over.
  const EsNode* NewLiteral(EsNode literal, TreeMark start);
  const EsNode* NewIdentifier(EsAtom* name);
  const EsNode* NewClosure(EsFunctionScope& function);
  EsFunctionScope& Scope() const { return function_->scope; }
  EsEmitter& Emitter() const { return Scope().emitter; }
  void EmitValue(const EsNode* node) { EsCodeGen(Emitter()).EmitExpression(*node); }
  void EmitEffect(const EsNode* node);
  void EmitCondition(const EsNode* node, bool jump_when, EsLabel target) {
    EsCodeGen(Emitter()).EmitCondition(*node, jump_when, target);
  }

  EsLexer lexer_;
  EsToken token_;
  EsFunctionScope top_scope_;
  /// A copy of the source that its functions keep, made at the first function.
  std::shared_ptr<const WideString> source_;
  FunctionState* function_ = nullptr;
  std::deque<EsNode> nodes_;
  std::deque<std::vector<EsInstruction>> generated_literals_;
  int depth_ = 0;
};

}  // namespace torvi
