// Every statement leaves the stack empty: what it has to keep across other statements goes into temporaries.

#include <algorithm>

#include "script/compiler/es_parser.h"
#include "script/es_engine.h"

namespace torvi {

using enum EsOpcode;
using Token = EsTokenKind;

void EsParser::ParseStatementList() {
  while (!At(Token::CloseBrace) && !At(Token::Case) && !At(Token::Default) && !At(Token::End)) {
    const TreeMark mark = Mark();
    ParseStatement();
    DropSince(mark);
  }
}

void EsParser::ParseStatement() {
  const EsNestingGuard guard(depth_);
  if (At(Token::Identifier) && NextIs(Token::Colon)) return ParseLabelled();
  if (Take(Token::Do)) return ParseDo();
  if (Take(Token::While)) return ParseWhile();
  if (Take(Token::For)) return ParseFor();
  ResolvePendingTargets(std::nullopt);

  switch (token_.kind) {
    case Token::OpenBrace: return ParseBlock();
    case Token::Semicolon: return NextToken();
    case Token::CloseBrace:
    case Token::End: return;
    case Token::If: return ParseIf();
    case Token::Switch: return ParseSwitch();
    case Token::With: return ParseWith();
    case Token::Try: return ParseTry();
    case Token::Var:
    case Token::Const: ParseVarList(AllowIn::Yes); break;
    case Token::Break: ParseBreakContinue(StatementContext::Kind::Break); break;
    case Token::Continue: ParseBreakContinue(StatementContext::Kind::Continue); break;
    case Token::Return: ParseReturn(); break;
    case Token::Goto: ParseGoto(); break;
    case Token::Throw:
      NextToken();
      EmitValue(ParseExpression());
      Out().Emit(Throw);
      break;
    default:
      if (At(Token::Function) && !NextIs(Token::OpenParen) && Take(Token::Function)) return ParseFunctionDeclaration();
      ParseExpressionStatement();
  }
  ExpectSemicolon();
}

void EsParser::ParseBlock() {
  Expect(Token::OpenBrace);
  ParseStatementList();
  Expect(Token::CloseBrace);
}

void EsParser::ParseInContext(StatementContext context, void (EsParser::*parse)()) {
  function_->contexts.push_back(context);
  (this->*parse)();
  function_->contexts.pop_back();
}

void EsParser::ParseExpressionStatement() {
  const EsNode* node = ParseExpression();
  if (node->kind == EsNode::Kind::Identifier && node->Name() == EsPredefined().debugger)
    return Out().Emit(SourcePosition, kEsDebuggerPosition);
  EmitValue(node);
  Scope().completion ? Out().Emit(PutTemporary, *Scope().completion) : Out().Emit(Pop);
}

std::vector<EsAtom*> EsParser::ParseVarList(AllowIn allow_in) {
  const bool needs_values = At(Token::Const);
  std::vector<EsAtom*> names;
  do {
    NextToken();
    Scope().DeclareVariable(names.emplace_back(ExpectIdentifier()));
    if (Take(Token::Assign)) {
      EmitValue(ParseAssignment(allow_in));
      Out().EmitVariable(PutName, names.back());
    } else if (needs_values) {
      EsCompilerError(EsSyntaxErrorCode::ConstWithoutValue);
    }
  } while (At(Token::Comma));
  return names;
}

void EsParser::ParseIf() {
  const EsLabel end = Out().NewLabel();
  bool has_else = true;
  while (has_else && Take(Token::If)) {
    const EsLabel otherwise = Out().NewLabel();
    EmitCondition(ParseParenthesized(), false, otherwise);
    ParseStatement();
    has_else = Take(Token::Else);
    if (has_else) Out().Emit(JumpLong, end);
    Out().PlaceLabel(otherwise);
  }
  if (has_else) ParseStatement();
  Out().PlaceLabel(end);
}

void EsParser::ParseDo() {
  const EsLabel body = Out().NewLabel();
  const EsLabel test = Out().NewLabel();
  const EsLabel end = Out().NewLabel();
  Out().PlaceLabel(body);
  ParseLoopBody(test, end);
  Out().PlaceLabel(test);
  Expect(Token::While);
  EmitCondition(ParseParenthesized(), true, body);
  Out().PlaceLabel(end);
  Take(Token::Semicolon);
}

void EsParser::ParseWhile() { ParseLoop(ParseParenthesized(), nullptr); }

void EsParser::ParseFor() {
  Expect(Token::OpenParen);
  if (At(Token::Var)) {
    const std::vector<EsAtom*> names = ParseVarList(AllowIn::No);
    if (At(Token::In) && names.size() > 1) EsCompilerError(EsSyntaxErrorCode::SeveralForInVariables);
    if (At(Token::In)) return ParseForIn(*NewIdentifier(names.front()));
  } else if (!At(Token::Semicolon)) {
    const EsNode* head = ParseExpression(AllowIn::No);
    if (At(Token::In)) return ParseForIn(*head);
    EmitEffect(head);
  }
  Expect(Token::Semicolon);
  const EsNode* condition = At(Token::Semicolon) ? nullptr : ParseExpression();
  Expect(Token::Semicolon);
  const EsNode* update = At(Token::CloseParen) ? nullptr : ParseExpression();
  Expect(Token::CloseParen);
  ParseLoop(condition, update);
}

void EsParser::ParseLoop(const EsNode* condition, const EsNode* update) {
  const EsLabel body = Out().NewLabel();
  const EsLabel next = Out().NewLabel();
  const EsLabel test = Out().NewLabel();
  const EsLabel end = Out().NewLabel();
  if (condition) Out().Emit(JumpLong, test);
  Out().PlaceLabel(body);
  ParseLoopBody(next, end);
  Out().PlaceLabel(next);
  if (update) EmitEffect(update);
  Out().PlaceLabel(test);
  condition ? EmitCondition(condition, true, body) : Out().Emit(JumpLong, body);
  Out().PlaceLabel(end);
}

void EsParser::ParseForIn(const EsNode& target) {
  if (!target.IsReference()) EsCompilerError(EsSyntaxErrorCode::BadForInTarget);
  EsEmitter& out = Out();
  const uint32_t object = out.NewTemporary(), list = out.NewTemporary(), position = out.NewTemporary();
  const EsLabel skip = out.NewLabel(), next = out.NewLabel(), exhausted = out.NewLabel(), end = out.NewLabel();

  NextToken();
  EmitValue(ParseExpression());
  Expect(Token::CloseParen);
  out.Emit({Dup, PushNull, Equal});
  out.Emit(JumpIfTrueLong, exhausted);
  out.Emit({ToObject, Dup});
  out.Emit(PutTemporary, object);
  out.Emit(ForInPrepare);
  out.Emit(PutTemporary, list);
  out.Emit({PushInt, Dup});
  out.Emit(PutTemporary, position);

  out.PlaceLabel(skip);
  out.Emit(Pop);
  out.PlaceLabel(next);
  out.Emit(GetTemporary, list);
  out.Emit(GetTemporary, position);
  out.Emit(Dup);
  out.Emit(AddImmediate, 1);
  out.Emit(PutTemporary, position);
  out.Emit({ForInNext, Dup});
  out.Emit(TestType, EsTypeTest::Boolean);
  out.Emit(JumpIfTrueLong, exhausted);
  out.Emit(Dup);
  out.Emit(GetTemporary, object);
  out.Emit(In);  // It may have been deleted meanwhile.
  out.Emit(JumpIfFalseLong, skip);
  out.Emit(ToString);
  EsCodeGen(out).EmitStoreInto(target);
  ParseLoopBody(next, end);
  out.Emit(JumpLong, next);

  out.PlaceLabel(exhausted);
  out.Emit(Pop);
  out.PlaceLabel(end);
  for (const uint32_t temporary : {list, object}) out.Emit(DeleteTemporary, temporary);
}

void EsParser::ParseLoopBody(EsLabel continue_label, EsLabel break_label) {
  ResolvePendingTargets(continue_label);
  function_->contexts.push_back({.kind = StatementContext::Kind::Break, .target = break_label});
  ParseInContext({.kind = StatementContext::Kind::Continue, .target = continue_label}, &EsParser::ParseStatement);
  function_->contexts.pop_back();
}

/// The clauses come first, and the tests that choose among them after.
void EsParser::ParseSwitch() {
  NextToken();
  const EsNode* discriminant = ParseParenthesized();
  const EsLabel dispatch = Out().NewLabel();
  const EsLabel end = Out().NewLabel();
  EsLabel default_clause = end;
  std::vector<std::pair<const EsNode*, EsLabel>> cases;
  Out().Emit(JumpLong, dispatch);
  for (Expect(Token::OpenBrace); !Take(Token::CloseBrace);) {
    const EsLabel clause = Out().NewLabel();
    if (Take(Token::Default)) {
      default_clause = clause;
    } else {
      Expect(Token::Case);
      cases.emplace_back(ParseExpression(), clause);
    }
    Expect(Token::Colon);
    Out().PlaceLabel(clause);
    ParseInContext({.kind = StatementContext::Kind::Break, .target = end}, &EsParser::ParseStatementList);
  }
  Out().Emit(JumpLong, end);

  Out().PlaceLabel(dispatch);
  EmitValue(discriminant);
  for (const auto& [value, clause] : cases) {
    const EsLabel other = Out().NewLabel();
    Out().Emit(Dup);
    EmitValue(value);
    Out().Emit(StrictEqual);
    Out().Emit(JumpIfFalseLong, other);
    Out().Emit(Pop);
    Out().Emit(JumpLong, clause);
    Out().PlaceLabel(other);
  }
  Out().Emit(Pop);
  Out().Emit(JumpLong, default_clause);
  Out().PlaceLabel(end);
}

void EsParser::ParseWith() {
  NextToken();
  Scope().NoteScopeChange();
  EmitValue(ParseParenthesized());
  Out().Emit({ToObject, PushScope});
  ParseInContext({StatementContext::Kind::Scope}, &EsParser::ParseStatement);
  Out().Emit(PopScope);
}

/// The finally part is a subroutine, which every way out of the other two parts calls.
void EsParser::ParseTry() {
  NextToken();
  Scope().NoteScopeChange();
  const EsLabel handler = Out().NewLabel(), finally = Out().NewLabel(), end = Out().NewLabel();
  Out().Emit(TryEnterLong, handler);
  ParseInContext({.kind = StatementContext::Kind::Protected, .target = finally}, &EsParser::ParseBlock);
  Out().Emit(TryLeave);
  Out().Emit(CallFinallyLong, finally);
  Out().Emit(JumpLong, end);

  Out().PlaceLabel(handler);
  if (Take(Token::Catch)) ParseCatch(finally, end);
  const uint32_t exception = Out().NewTemporary();
  Out().Emit(PutTemporary, exception);
  Out().Emit(CallFinallyLong, finally);
  Out().Emit(GetTemporary, exception);
  Out().Emit(Throw);

  Out().PlaceLabel(finally);
  if (Take(Token::Finally)) {
    // Its own value is not the statement's.
    const std::optional<uint32_t> completion = std::exchange(Scope().completion, std::nullopt);
    ParseInContext({StatementContext::Kind::Finally}, &EsParser::ParseBlock);
    Scope().completion = completion;
  }
  Out().Emit(ReturnFromFinally);
  Out().PlaceLabel(end);
}

/// Begins with the exception on the stack, and falls through with one that the catch part itself threw.
void EsParser::ParseCatch(EsLabel finally, EsLabel end) {
  Expect(Token::OpenParen);
  Out().Emit(NewObjectOfClass, EsTypeTest::PlainObject);
  Out().Emit({Dup, RotateDown3, Swap});
  Out().EmitWithConstant(PutProperty, ExpectIdentifier());
  Expect(Token::CloseParen);

  const EsLabel handler = Out().NewLabel();
  Out().Emit(PushScope);
  Out().Emit(TryEnterLong, handler);
  ParseInContext({.kind = StatementContext::Kind::Protected, .target = finally, .has_catch_scope = true},
                 &EsParser::ParseBlock);
  Out().Emit({TryLeave, PopScope});
  Out().Emit(CallFinallyLong, finally);
  Out().Emit(JumpLong, end);
  Out().PlaceLabel(handler);
  Out().Emit(PopScope);
}

void EsParser::ParseLabelled() {
  EsAtom* name = ExpectIdentifier();
  NextToken();
  std::vector<StatementContext>& contexts = function_->contexts;
  if (std::ranges::count(contexts, name, &StatementContext::name)) EsCompilerError(EsSyntaxErrorCode::DuplicateLabel);

  GotoLabel& goto_label = FindGotoLabel(name);
  goto_label.is_inside_block |=
      std::ranges::any_of(contexts, [](auto& each) { return each.kind >= StatementContext::Kind::Scope; });
  if (++goto_label.definitions == 1) Out().PlaceLabel(goto_label.label);

  const EsLabel end = Out().NewLabel();
  contexts.push_back({StatementContext::Kind::Break, name, end});
  ParseInContext({StatementContext::Kind::PendingLabel, name}, &EsParser::ParseStatement);
  contexts.pop_back();
  Out().PlaceLabel(end);
}

/// The labels directly before a statement can be continued only if it is a loop.
void EsParser::ResolvePendingTargets(std::optional<EsLabel> continue_label) {
  for (StatementContext& context : function_->contexts) {
    if (context.kind != StatementContext::Kind::PendingLabel || !context.name) continue;
    if (continue_label)
      context = {StatementContext::Kind::Continue, context.name, *continue_label};
    else
      context.name = nullptr;
  }
}

void EsParser::ParseBreakContinue(StatementContext::Kind kind) {
  NextToken();
  EsAtom* name = At(Token::Identifier) && !AtEndOfStatement() ? ExpectIdentifier() : nullptr;
  const std::vector<StatementContext>& contexts = function_->contexts;
  const auto target = std::find_if(contexts.rbegin(), contexts.rend(),
                                   [&](auto& each) { return each.kind == kind && each.name == name; });
  if (target == contexts.rend()) EsCompilerError(EsSyntaxErrorCode::MissingJumpTarget);
  LeaveContexts(contexts.rend() - target);
  Out().Emit(JumpLong, target->target);
}

void EsParser::ParseReturn() {
  if (Scope().IsProgram()) EsCompilerError(EsSyntaxErrorCode::ReturnOutsideFunction);
  NextToken();
  AtEndOfStatement() ? Out().Emit(PushUndefined) : EmitValue(ParseExpression());
  if (std::ranges::any_of(function_->contexts,
                          [](auto& each) { return each.kind >= StatementContext::Kind::Protected; })) {
    const uint32_t value = Out().NewTemporary();
    Out().Emit(PutTemporary, value);
    LeaveContexts(0);
    Out().Emit(GetTemporary, value);
  }
  Out().Emit(Return);
}

void EsParser::ParseGoto() {
  NextToken();
  GotoLabel& target = FindGotoLabel(ExpectIdentifier());
  target.is_target = true;
  LeaveContexts(0);
  Out().Emit(JumpLong, target.label);
}

EsParser::GotoLabel& EsParser::FindGotoLabel(EsAtom* name) {
  return function_->goto_labels.try_emplace(name, GotoLabel{Out().NewLabel()}).first->second;
}

void EsParser::CheckGotoLabels() const {
  for (const auto& [name, label] : function_->goto_labels) {
    if (!label.is_target) continue;
    if (label.definitions == 0) EsCompilerError(EsSyntaxErrorCode::UndefinedGotoLabel);
    if (label.definitions > 1) EsCompilerError(EsSyntaxErrorCode::DuplicateLabel);
    if (label.is_inside_block) EsCompilerError(EsSyntaxErrorCode::GotoIntoBlock);
  }
}

void EsParser::LeaveContexts(size_t kept) {
  for (size_t index = function_->contexts.size(); index-- > kept;) {
    const StatementContext& context = function_->contexts[index];
    if (context.kind == StatementContext::Kind::Scope) Out().Emit(PopScope);
    if (context.kind == StatementContext::Kind::Finally) Out().Emit(PopFinallyFrame);
    if (context.kind != StatementContext::Kind::Protected) continue;
    Out().Emit(TryLeave);
    if (context.has_catch_scope) Out().Emit(PopScope);
    Out().Emit(CallFinallyLong, context.target);
  }
}

}  // namespace torvi
