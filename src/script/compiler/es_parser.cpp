/*
 * Compiles source text into function code and parses the functions nested in it. EsCompile builds
 * a parser and runs it in a trap frame, where Compile declares the parameters, loads the first
 * token, parses the body and verifies the result. Each parsing method finds its first unread token
 * in token_ and leaves the next one there. A nested function body gets its own FunctionState
 * through function_, which also decides the scope and the emitter that code goes to.
 */
#include "script/compiler/es_parser.h"

#include <algorithm>

#include "foundation/status.h"

namespace torvi {

using enum EsTokenKind;

EsFunctionCode* EsCompile(const EsCompileRequest& request, EsSyntaxError* error) {
  // The lexer keeps only a view, so the joined text must outlive the parser. A single piece is
  // read in place, without a copy.
  WideString joined;
  if (request.source_pieces.size() != 1)
    for (const WideView piece : request.source_pieces) joined += piece;
  EsParser parser(request, request.source_pieces.size() == 1 ? request.source_pieces.front() : joined);

  EsFunctionCode* code = nullptr;
  const Status status =
      TrapFrame::Run([&] { code = &parser.Compile(request.parameter_names.value_or(std::span<WideView>())); });
  RaiseIfError(status);
  if (!code && error)
    *error = {static_cast<EsSyntaxErrorCode>(status - kEsSyntaxErrorStatusBase), parser.CurrentLine()};
  return code;
}

EsFunctionCode& EsParser::Compile(std::span<const WideView> parameter_names) {
  for (const WideView name : parameter_names) top_scope_.DeclareParameter(EsAtom::FromText(name));
  NextToken();
  ParseFunctionBody(top_scope_);
  // ParseFunctionBody also serves nested functions, which go on to expect "}"; at the top level
  // only the end of the source will do.
  Expect(End);
  top_scope_.Finish();
  if (!EsVerifyCode(top_scope_.Code())) EsCompilerError(EsSyntaxErrorCode::TooComplex);
  return top_scope_.Code();
}

void EsParser::Expect(EsTokenKind kind) {
  if (!Take(kind)) EsCompilerError(EsSyntaxErrorCode::MissingToken);
}

EsAtom* EsParser::ExpectIdentifier() {
  // Read first, because Take replaces token_.
  EsString* name = token_.text;
  if (!Take(Identifier)) EsCompilerError(EsSyntaxErrorCode::MissingIdentifier);
  return name->Intern();
}

bool EsParser::AtEndOfStatement() const {
  return token_.after_line_break || At(Semicolon) || At(CloseBrace) || At(End);
}

void EsParser::ExpectSemicolon() {
  // Pages leave it out before these too.
  constexpr EsTokenKind kStatementStarts[] = {OpenParen, OpenBrace, Break, Case,  Const, Continue, Default,
                                              Do,        Else,      For,   Goto,  If,    Return,   Switch,
                                              Throw,     Try,       Var,   While, With};
  // "a = 1 if (b) c()" passes, since If is listed, but "a b" on one line is an error. A token
  // other than the semicolon is left for the next statement.
  if (!AtEndOfStatement() && std::ranges::count(kStatementStarts, token_.kind) == 0)
    EsCompilerError(EsSyntaxErrorCode::MissingToken);
  Take(Semicolon);
}

void EsParser::ParseFunctionBody(EsFunctionScope& scope) {
  FunctionState function{scope};
  // The new state starts with no contexts or goto labels, so a jump in this function finds none of
  // the outer one's.
  FunctionState* const outer = std::exchange(function_, &function);
  ParseStatementList();
  CheckGotoLabels();
  scope.Close();
  function_ = outer;
}

EsFunctionScope& EsParser::ParseFunctionLiteral(EsFunctionScope& enclosing, std::optional<size_t> start) {
  EsFunctionScope& scope = enclosing.AddChild();
  Expect(OpenParen);
  if (!At(CloseParen)) {
    do scope.DeclareParameter(ExpectIdentifier());
    while (Take(Comma));
  }
  Expect(CloseParen);
  Expect(OpenBrace);
  ParseFunctionBody(scope);
  // Taken before Expect moves past the brace, which the 1 includes: in "function(){}" the brace is
  // at 11, so the end and the length are 12.
  const size_t end = token_.start + 1;
  Expect(CloseBrace);
  // Its text is what toString gives, and scripts read it back for the parameter names and the body. The engine's
  // own library keeps its text to itself.
  if (start && scope.Code().trust_level != EsTrustLevel::Highest) {
    if (!source_) source_ = std::make_shared<const WideString>(lexer_.Source());
    // The start and length count from the beginning of the whole source, so all functions can
    // share one copy.
    EsFunctionCode& code = scope.Code();
    code.source = source_;
    code.source_start = static_cast<uint32_t>(*start);
    code.source_length = static_cast<uint32_t>(end - *start);
  }
  return scope;
}

const EsNode* EsParser::ParseFunctionExpression(size_t start) {
  if (!At(Identifier)) return NewClosure(ParseFunctionLiteral(Scope(), start));
  // The name is visible only inside, so the function is declared and returned by a wrapper that is called at once.
  EsAtom* name = ExpectIdentifier();
  EsFunctionScope& wrapper = Scope().AddChild();
  wrapper.DeclareFunctionExpressionName(name, ParseFunctionLiteral(wrapper, start));
  // The wrapper has no source body, so its two instructions are emitted by hand and it is closed
  // here, not by ParseFunctionBody.
  wrapper.emitter.EmitVariable(EsOpcode::GetName, name);
  wrapper.emitter.Emit(EsOpcode::Return);
  wrapper.Close();
  return NewNode({.kind = EsNode::Kind::Call, .first = NewClosure(wrapper)});
}

void EsParser::ParseFunctionDeclaration(size_t start) {
  EsAtom* name = ExpectIdentifier();
  if (!At(Dot)) return Scope().DeclareFunction(name, ParseFunctionLiteral(Scope(), start));
  // "function a.b.c() {}" is an assignment, made where it stands.
  const EsNode* target = NewIdentifier(name);
  while (Take(Dot)) target = NewNode({.kind = EsNode::Kind::Member, .first = target, .constant = ExpectIdentifier()});
  EmitEffect(NewNode(
      {.kind = EsNode::Kind::Assignment, .first = target, .second = NewClosure(ParseFunctionLiteral(Scope(), start))}));
}

const EsNode* EsParser::NewIdentifier(EsAtom* name) {
  Scope().NoteIdentifier(name);
  return NewNode({.kind = EsNode::Kind::Identifier, .constant = name});
}

const EsNode* EsParser::NewClosure(EsFunctionScope& function) {
  return NewNode({.kind = EsNode::Kind::Constant, .opcode = EsOpcode::MakeClosure, .constant = &function.Code()});
}

// For an expression whose value nobody uses: the Pop removes the one value it leaves, so the stack
// is as deep after as before.
void EsParser::EmitEffect(const EsNode* node) {
  EmitValue(node);
  Emitter().Emit(EsOpcode::Pop);
}

}  // namespace torvi
