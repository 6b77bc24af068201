// Every statement leaves the stack empty: what it has to keep across other statements goes into temporaries.

#include <algorithm>

#include "script/compiler/es_parser.h"
#include "script/es_engine.h"

namespace torvi {

using enum EsOpcode;
using Token = EsTokenKind;

// Parses statements and emits their bytecode in the same pass. Expressions come back as trees,
// which a statement emits when their place in the code comes, so a condition or a case value can
// be parsed before a body and emitted after it. A stack of contexts on the current function
// records the loops, labels, scopes and try parts around the point being parsed; jumping
// statements search or unwind it. Goto labels are gathered per function and judged later, since a
// goto may come before its label. Trees are dropped after each statement of a list, so none may be
// kept for a later one.
void EsParser::ParseStatementList() {
  while (!At(Token::CloseBrace) && !At(Token::Case) && !At(Token::Default) && !At(Token::End)) {
    const TreeMark mark = Mark();
    ParseStatement();
    DropSince(mark);
  }
}

// Cases that return here finish their own syntax; those that break out of the switch go on to the
// check for a semicolon at the end.
void EsParser::ParseStatement() {
  const EsNestingGuard guard(depth_);
  if (At(Token::Identifier) && NextIs(Token::Colon)) return ParseLabelled();
  if (Take(Token::Do)) return ParseDo();
  if (Take(Token::While)) return ParseWhile();
  if (Take(Token::For)) return ParseFor();
  // The loops are dispatched above this line because they turn the labels before them into
  // continue targets themselves. For other statements those labels stop being candidates here.
  ResolvePendingTargets(std::nullopt);

  switch (token_.kind) {
    case Token::OpenBrace: return ParseBlock();
    case Token::Semicolon: return NextToken();
    // The token is left for the caller, and the loop in ParseStatementList stops at both kinds, so
    // an empty statement here cannot make it spin.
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
      Emitter().Emit(Throw);
      break;
    default:
      // A function followed directly by a parenthesis has no name and is parsed as an expression.
      // The start is read before Take moves past the keyword.
      if (const size_t start = token_.start; At(Token::Function) && !NextIs(Token::OpenParen) && Take(Token::Function))
        return ParseFunctionDeclaration(start);
      ParseExpressionStatement();
  }
  ExpectSemicolon();
}

void EsParser::ParseBlock() {
  Expect(Token::OpenBrace);
  ParseStatementList();
  Expect(Token::CloseBrace);
}

// The context is popped from whatever function_ is current afterwards, so a parse method that
// switches to a nested function has to switch back before it returns.
void EsParser::ParseInContext(StatementContext context, void (EsParser::*parse)()) {
  function_->contexts.push_back(context);
  (this->*parse)();
  function_->contexts.pop_back();
}

void EsParser::ParseExpressionStatement() {
  const EsNode* node = ParseExpression();
  // The word debugger arrives as a plain identifier. Alone as a statement it becomes a special
  // source position and is not evaluated as a variable.
  if (node->kind == EsNode::Kind::Identifier && node->Name() == EsPredefined().debugger)
    return Emitter().Emit(SourcePosition, kEsDebuggerPosition);
  EmitValue(node);
  // With a completion temporary, the last expression statement to run leaves its value there;
  // without one the value is discarded.
  Scope().completion ? Emitter().Emit(PutTemporary, *Scope().completion) : Emitter().Emit(Pop);
}

// Returns the declared names in order, so that ParseFor can tell whether a single variable stands
// before an `in`.
std::vector<EsAtom*> EsParser::ParseVarList(AllowIn allow_in) {
  const bool needs_values = At(Token::Const);
  std::vector<EsAtom*> names;
  do {
    // Skips the keyword on the first turn and the comma on later ones.
    NextToken();
    Scope().DeclareVariable(names.emplace_back(ExpectIdentifier()));
    if (Take(Token::Assign)) {
      EmitValue(ParseAssignment(allow_in));
      Emitter().EmitVariable(PutName, names.back());
    } else if (needs_values) {
      EsCompilerError(EsSyntaxErrorCode::ConstWithoutValue);
    }
  } while (At(Token::Comma));
  return names;
}

// An else-if chain is handled by the loop and not by recursion, so its length does not add to the
// nesting depth. For `if (a) b; else if (c) d; else e;` the loop runs twice, then leaves with
// has_else still true and e is parsed below. Without a last else, has_else is false and nothing
// more is parsed.
void EsParser::ParseIf() {
  const EsLabel end = Emitter().NewLabel();
  bool has_else = true;
  while (has_else && Take(Token::If)) {
    const EsLabel otherwise = Emitter().NewLabel();
    EmitCondition(ParseParenthesized(), false, otherwise);
    ParseStatement();
    has_else = Take(Token::Else);
    // Emitted before the label is placed, so that a branch that ran jumps over the rest of the
    // chain while a failed condition lands just behind this jump.
    if (has_else) Emitter().Emit(JumpLong, end);
    Emitter().PlaceLabel(otherwise);
  }
  if (has_else) ParseStatement();
  Emitter().PlaceLabel(end);
}

void EsParser::ParseDo() {
  const EsLabel body = Emitter().NewLabel();
  const EsLabel test = Emitter().NewLabel();
  const EsLabel end = Emitter().NewLabel();
  Emitter().PlaceLabel(body);
  // A continue goes to the test, not to the start of the body.
  ParseLoopBody(test, end);
  Emitter().PlaceLabel(test);
  Expect(Token::While);
  EmitCondition(ParseParenthesized(), true, body);
  Emitter().PlaceLabel(end);
  // The semicolon is optional here even with another statement on the same line, as in `do a();
  // while (b) c();`.
  Take(Token::Semicolon);
}

void EsParser::ParseWhile() { ParseLoop(ParseParenthesized(), nullptr); }

void EsParser::ParseFor() {
  Expect(Token::OpenParen);
  if (At(Token::Var)) {
    // With AllowIn::No an initial value ends before `in`, which would otherwise be taken as an
    // operator and hide a for-in loop.
    const std::vector<EsAtom*> names = ParseVarList(AllowIn::No);
    if (At(Token::In) && names.size() > 1) EsCompilerError(EsSyntaxErrorCode::SeveralForInVariables);
    if (At(Token::In)) return ParseForIn(*NewIdentifier(names.front()));
  } else if (!At(Token::Semicolon)) {
    // Nothing is emitted for the head until the next token is known: before `in` it is a target to
    // store into, otherwise an expression evaluated once for its effect.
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

// The code is laid out as body, update, test, with a jump to the test on entry, so each further
// turn costs one conditional jump. For `for (i = 0; i < 3; i++)` the entry jump skips i++, and the
// test sends control back to the body for 0, 1 and 2. Without a condition there is no entry jump,
// and the one at the bottom is unconditional.
void EsParser::ParseLoop(const EsNode* condition, const EsNode* update) {
  const EsLabel body = Emitter().NewLabel();
  const EsLabel next = Emitter().NewLabel();
  const EsLabel test = Emitter().NewLabel();
  const EsLabel end = Emitter().NewLabel();
  if (condition) Emitter().Emit(JumpLong, test);
  Emitter().PlaceLabel(body);
  ParseLoopBody(next, end);
  // The target of continue lies before the update, so that a continued turn still advances the
  // loop.
  Emitter().PlaceLabel(next);
  if (update) EmitEffect(update);
  Emitter().PlaceLabel(test);
  condition ? EmitCondition(condition, true, body) : Emitter().Emit(JumpLong, body);
  Emitter().PlaceLabel(end);
}

// Three temporaries carry the loop's state, because the body consists of statements and needs an
// empty stack: the object, the list of names made from it, and the position of the next name.
void EsParser::ParseForIn(const EsNode& target) {
  if (!target.IsReference()) EsCompilerError(EsSyntaxErrorCode::BadForInTarget);
  EsEmitter& out = Emitter();
  const uint32_t object = out.NewTemporary(), list = out.NewTemporary(), position = out.NewTemporary();
  const EsLabel skip = out.NewLabel(), next = out.NewLabel(), exhausted = out.NewLabel(), end = out.NewLabel();

  NextToken();
  EmitValue(ParseExpression());
  Expect(Token::CloseParen);
  // Equal is the loose comparison, so undefined ends the loop as null does. The value itself stays
  // on the stack for the Pop at exhausted.
  out.Emit({Dup, PushNull, Equal});
  out.Emit(JumpIfTrueLong, exhausted);
  out.Emit({ToObject, Dup});
  out.Emit(PutTemporary, object);
  out.Emit(ForInPrepare);
  out.Emit(PutTemporary, list);
  // One copy sets the position. The other is only there for the Pop at skip, which the first turn
  // falls into and which otherwise removes the name of a property that is gone.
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
  // A boolean instead of a name marks the end of the list. It is still on the stack at the jump,
  // so exhausted has one value to pop, whichever way it is reached.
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
  // A break arrives here with an empty stack and must therefore pass over the Pop above.
  out.PlaceLabel(end);
  for (const uint32_t temporary : {list, object}) out.Emit(DeleteTemporary, temporary);
}

void EsParser::ParseLoopBody(EsLabel continue_label, EsLabel break_label) {
  // This has to happen before the body is parsed: ParseStatement would clear the names of labels
  // that are still pending. In `a: b: while (c) d;` both a and b get this loop's continue label.
  ResolvePendingTargets(continue_label);
  function_->contexts.push_back({.kind = StatementContext::Kind::Break, .target = break_label});
  ParseInContext({.kind = StatementContext::Kind::Continue, .target = continue_label}, &EsParser::ParseStatement);
  function_->contexts.pop_back();
}

/// The clauses come first, and the tests that choose among them after.
void EsParser::ParseSwitch() {
  NextToken();
  const EsNode* discriminant = ParseParenthesized();
  const EsLabel dispatch = Emitter().NewLabel();
  const EsLabel end = Emitter().NewLabel();
  // Without a default clause, a value that matches no case goes straight to the end.
  EsLabel default_clause = end;
  std::vector<std::pair<const EsNode*, EsLabel>> cases;
  Emitter().Emit(JumpLong, dispatch);
  for (Expect(Token::OpenBrace); !Take(Token::CloseBrace);) {
    const EsLabel clause = Emitter().NewLabel();
    if (Take(Token::Default)) {
      default_clause = clause;
    } else {
      Expect(Token::Case);
      cases.emplace_back(ParseExpression(), clause);
    }
    Expect(Token::Colon);
    Emitter().PlaceLabel(clause);
    // The bodies follow one another in source order with no jump between them, so a clause without
    // a break runs on into the next.
    ParseInContext({.kind = StatementContext::Kind::Break, .target = end}, &EsParser::ParseStatementList);
  }
  Emitter().Emit(JumpLong, end);

  Emitter().PlaceLabel(dispatch);
  EmitValue(discriminant);
  // The values are evaluated in source order, up to the first match. In `switch (x) { case 1: a();
  // default: b(); case 2: c(); }` x is compared with 1 and 2 before default is chosen, and b()
  // then runs on into c().
  for (const auto& [value, clause] : cases) {
    const EsLabel other = Emitter().NewLabel();
    Emitter().Emit(Dup);
    EmitValue(value);
    Emitter().Emit(StrictEqual);
    Emitter().Emit(JumpIfFalseLong, other);
    // The discriminant is removed before the jump, as a clause starts with an empty stack. When no
    // case matches, the Pop after the loop removes it.
    Emitter().Emit(Pop);
    Emitter().Emit(JumpLong, clause);
    Emitter().PlaceLabel(other);
  }
  Emitter().Emit(Pop);
  Emitter().Emit(JumpLong, default_clause);
  Emitter().PlaceLabel(end);
}

void EsParser::ParseWith() {
  NextToken();
  Scope().NoteScopeChange();
  EmitValue(ParseParenthesized());
  Emitter().Emit({ToObject, PushScope});
  // The Scope context makes a break, continue or goto out of the body emit its own PopScope, since
  // it never reaches the one below.
  ParseInContext({StatementContext::Kind::Scope}, &EsParser::ParseStatement);
  Emitter().Emit(PopScope);
}

/// The finally part is a subroutine, which every way out of the other two parts calls.
void EsParser::ParseTry() {
  NextToken();
  Scope().NoteScopeChange();
  const EsLabel handler = Emitter().NewLabel(), finally = Emitter().NewLabel(), end = Emitter().NewLabel();
  Emitter().Emit(TryEnterLong, handler);
  ParseInContext({.kind = StatementContext::Kind::Protected, .target = finally}, &EsParser::ParseBlock);
  // The handler is taken off before the finally part is called, so an exception thrown there goes
  // outwards and not back into this statement.
  Emitter().Emit(TryLeave);
  Emitter().Emit(CallFinallyLong, finally);
  Emitter().Emit(JumpLong, end);

  Emitter().PlaceLabel(handler);
  if (Take(Token::Catch)) ParseCatch(finally, end);
  // The exception that was not caught, or that the catch part threw, waits in a temporary while
  // the finally part runs, and is then thrown on.
  const uint32_t exception = Emitter().NewTemporary();
  Emitter().Emit(PutTemporary, exception);
  Emitter().Emit(CallFinallyLong, finally);
  Emitter().Emit(GetTemporary, exception);
  Emitter().Emit(Throw);

  Emitter().PlaceLabel(finally);
  if (Take(Token::Finally)) {
    // Its own value is not the statement's.
    const std::optional<uint32_t> completion = std::exchange(Scope().completion, std::nullopt);
    ParseInContext({StatementContext::Kind::Finally}, &EsParser::ParseBlock);
    Scope().completion = completion;
  }
  // Emitted even without a finally part. The subroutine is then just this instruction, and
  // EsEmitter::ThreadJumps turns direct calls of it into Nops.
  Emitter().Emit(ReturnFromFinally);
  Emitter().PlaceLabel(end);
}

/// Begins with the exception on the stack, and falls through with one that the catch part itself threw.
void EsParser::ParseCatch(EsLabel finally, EsLabel end) {
  Expect(Token::OpenParen);
  Emitter().Emit(NewObjectOfClass, EsTypeTest::PlainObject);
  // Goes from exception, object to object, object, exception. PutProperty takes the upper two, and
  // the object that is left becomes the scope holding the caught variable.
  Emitter().Emit({Dup, RotateDown3, Swap});
  Emitter().EmitWithConstant(PutProperty, ExpectIdentifier());
  Expect(Token::CloseParen);

  const EsLabel handler = Emitter().NewLabel();
  Emitter().Emit(PushScope);
  Emitter().Emit(TryEnterLong, handler);
  // The catch block is protected in its turn, so that an exception thrown in it still passes
  // through the finally part. has_catch_scope tells LeaveContexts that there is a scope to pop as
  // well.
  ParseInContext({.kind = StatementContext::Kind::Protected, .target = finally, .has_catch_scope = true},
                 &EsParser::ParseBlock);
  Emitter().Emit({TryLeave, PopScope});
  Emitter().Emit(CallFinallyLong, finally);
  Emitter().Emit(JumpLong, end);
  Emitter().PlaceLabel(handler);
  // The scope was pushed before the handler was entered, so it has to be popped on this path too.
  // The new exception stays on the stack for ParseTry.
  Emitter().Emit(PopScope);
}

void EsParser::ParseLabelled() {
  EsAtom* name = ExpectIdentifier();
  NextToken();
  std::vector<StatementContext>& contexts = function_->contexts;
  // Only enclosing labels count as duplicates; a name may be used again once its statement has
  // ended.
  if (std::ranges::count(contexts, name, &StatementContext::name)) EsCompilerError(EsSyntaxErrorCode::DuplicateLabel);

  GotoLabel& goto_label = FindGotoLabel(name);
  // Remembers whether any definition lies in a context of kind Scope or later, which a goto could
  // not enter properly. CheckGotoLabels rejects it only if some goto uses the name.
  goto_label.is_inside_block |=
      std::ranges::any_of(contexts, [](auto& each) { return each.kind >= StatementContext::Kind::Scope; });
  // A label is placed once only; further definitions are merely counted.
  if (++goto_label.definitions == 1) Emitter().PlaceLabel(goto_label.label);

  const EsLabel end = Emitter().NewLabel();
  // The named Break context lets any labelled statement be left by a break. The PendingLabel
  // inside it becomes a Continue only if a loop follows.
  contexts.push_back({StatementContext::Kind::Break, name, end});
  ParseInContext({StatementContext::Kind::PendingLabel, name}, &EsParser::ParseStatement);
  contexts.pop_back();
  Emitter().PlaceLabel(end);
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
  // The search runs from the innermost context outwards. Without a label the name is null, so a
  // plain break passes over labelled statements and finds the nearest loop or switch.
  const auto target = std::find_if(contexts.rbegin(), contexts.rend(),
                                   [&](auto& each) { return each.kind == kind && each.name == name; });
  if (target == contexts.rend()) EsCompilerError(EsSyntaxErrorCode::MissingJumpTarget);
  // The distance to rend is the target's index plus one, so the target itself is kept. In `while
  // (a) with (b) break;` the contexts are Break, Continue, Scope; the target has index 0, one
  // context is kept, and the Scope gets its PopScope.
  LeaveContexts(contexts.rend() - target);
  Emitter().Emit(JumpLong, target->target);
}

void EsParser::ParseReturn() {
  if (Scope().IsProgram()) EsCompilerError(EsSyntaxErrorCode::ReturnOutsideFunction);
  NextToken();
  AtEndOfStatement() ? Emitter().Emit(PushUndefined) : EmitValue(ParseExpression());
  // Only try parts need unwinding before a return; inside nothing but a `with` the value goes
  // directly to Return. Otherwise it waits in a temporary while the finally parts run.
  if (std::ranges::any_of(function_->contexts,
                          [](auto& each) { return each.kind >= StatementContext::Kind::Protected; })) {
    const uint32_t value = Emitter().NewTemporary();
    Emitter().Emit(PutTemporary, value);
    LeaveContexts(0);
    Emitter().Emit(GetTemporary, value);
  }
  Emitter().Emit(Return);
}

void EsParser::ParseGoto() {
  NextToken();
  GotoLabel& target = FindGotoLabel(ExpectIdentifier());
  target.is_target = true;
  // Everything is left, because a permitted target lies outside all scopes and try parts of the
  // function.
  LeaveContexts(0);
  Emitter().Emit(JumpLong, target.label);
}

// Creates the entry on first use, whether that is the goto or the label, so the two may come in
// either order.
EsParser::GotoLabel& EsParser::FindGotoLabel(EsAtom* name) {
  return function_->goto_labels.try_emplace(name, GotoLabel{Emitter().NewLabel()}).first->second;
}

// Needs the whole function to have been parsed. Names that no goto uses are passed over, since `a:
// x(); a: y();` is legal without one.
void EsParser::CheckGotoLabels() const {
  for (const auto& [name, label] : function_->goto_labels) {
    if (!label.is_target) continue;
    if (label.definitions == 0) EsCompilerError(EsSyntaxErrorCode::UndefinedGotoLabel);
    if (label.definitions > 1) EsCompilerError(EsSyntaxErrorCode::DuplicateLabel);
    if (label.is_inside_block) EsCompilerError(EsSyntaxErrorCode::GotoIntoBlock);
  }
}

// Emits the way out of all contexts from index kept upwards, innermost first. The context stack
// itself is unchanged, as parsing goes on inside it after the jump.
void EsParser::LeaveContexts(size_t kept) {
  for (size_t index = function_->contexts.size(); index-- > kept;) {
    const StatementContext& context = function_->contexts[index];
    if (context.kind == StatementContext::Kind::Scope) Emitter().Emit(PopScope);
    if (context.kind == StatementContext::Kind::Finally) Emitter().Emit(PopFinallyFrame);
    if (context.kind != StatementContext::Kind::Protected) continue;
    // The same order as at the normal end of a catch block: handler, scope, then the finally call,
    // which so runs with both already gone.
    Emitter().Emit(TryLeave);
    if (context.has_catch_scope) Emitter().Emit(PopScope);
    Emitter().Emit(CallFinallyLong, context.target);
  }
}

}  // namespace torvi
