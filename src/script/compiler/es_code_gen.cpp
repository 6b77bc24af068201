/*
 * Walks the tree of an expression and emits code for a stack machine, in which an expression
 * leaves exactly one value on the stack. Conditions are emitted apart, as jumps that leave
 * nothing. Whatever reads or writes a variable or property is put together from the same few
 * steps: the base is pushed, the old value loaded, the result copied below the base, and the store
 * uses up base and value. These steps agree on one stack layout, so a change to one of them has to
 * be matched in the others.
 */
#include "script/compiler/es_node.h"
#include "script/es_engine.h"

namespace torvi {
namespace {

using enum EsOpcode;
using Kind = EsNode::Kind;

bool IsChainedOperator(const EsNode& node) {
  return node.kind == Kind::Infix || node.kind == Kind::Logical || node.kind == Kind::Comma;
}

}  // namespace

void EsCodeGen::EmitExpression(const EsNode& node) {
  const EsNestingGuard guard(depth_);
  switch (node.kind) {
    case Kind::Number: return out_.EmitNumber(node.number);
    case Kind::Constant: return out_.EmitWithConstant(node.opcode, node.constant);
    case Kind::Simple: return out_.Emit(node.opcode, node.operand);
    case Kind::Identifier:
    case Kind::Member:
    case Kind::Element: EmitBase(node); return EmitLoad(node, false);
    case Kind::Call:
    case Kind::New: return EmitCall(node);
    case Kind::Array: return EmitArray(node);
    case Kind::Object:
      out_.Emit(NewObjectLiteral);
      for (const EsNode* property : node.items) EmitExpression(*property);
      return;
    case Kind::Property: return EmitProperty(node);
    case Kind::Infix:
    case Kind::Logical:
    case Kind::Comma: return EmitOperatorChain(node);
    case Kind::Conditional: return EmitConditional(node);
    case Kind::Prefix:
      EmitExpression(*node.first);
      // With Nop the conversion to a number is the whole operation, as unary plus needs.
      out_.Emit(node.opcode == Not ? ToBoolean : ToNumber);
      if (node.opcode != Nop) out_.Emit(node.opcode);
      return;
    case Kind::Delete: return EmitDelete(*node.first);
    case Kind::Void: EmitExpression(*node.first); return out_.Emit({Pop, PushUndefined});
    case Kind::Typeof:
      // A bare name is looked up in a way that gives undefined if it does not exist, since typeof
      // must not fail on it.
      node.first->kind == Kind::Identifier ? out_.EmitVariable(GetNameOrUndefined, node.first->Name())
                                           : EmitExpression(*node.first);
      return out_.Emit(TypeOf);
    case Kind::Assignment: return EmitAssignment(node);
    case Kind::PreIncrement:
    case Kind::PostIncrement: return EmitIncrement(node);
    case Kind::Code: return out_.EmitCode(*node.code);
  }
}

// Jumps to the target when the truth of the node equals jump_when and falls through otherwise. A
// "!" only flips jump_when, so no boolean is made for it.
void EsCodeGen::EmitCondition(const EsNode& node, bool jump_when, EsLabel target) {
  const EsNestingGuard guard(depth_);
  if (node.kind == Kind::Prefix && node.opcode == Not) return EmitCondition(*node.first, !jump_when, target);
  if (node.kind != Kind::Logical) {
    EmitExpression(node);
    out_.Emit(ToBoolean);
    return out_.Emit(jump_when ? JumpIfTrueLong : JumpIfFalseLong, target);
  }
  // Only the truth of "&&" and "||" matters here, so each operand branches by itself.
  const bool decided_by = node.opcode == JumpIfTrueLong;
  // An operand that settles the result goes straight to the target if that result is the one to
  // jump on, and otherwise past the last operand. For "a && b" with jump_when false both operands
  // jump to the target; for "a || b" a true "a" skips the test of "b".
  const EsLabel decided = decided_by == jump_when ? target : out_.NewLabel();
  std::vector<const EsNode*> earlier;
  const EsNode* left = node.first;
  for (; left->kind == Kind::Logical && left->opcode == node.opcode; left = left->first)
    earlier.push_back(left->second);
  // The operands were gathered from right to left, so taking them from the back evaluates them in
  // source order: for "a && b && c" the list is b, a, and c follows after the loop.
  for (earlier.push_back(left); !earlier.empty(); earlier.pop_back())
    EmitCondition(*earlier.back(), decided_by, decided);
  EmitCondition(*node.second, jump_when, target);
  if (decided != target) out_.PlaceLabel(decided);
}

/// Without recursion to the left, where generated scripts have thousands of operands.
void EsCodeGen::EmitOperatorChain(const EsNode& node) {
  std::vector<const EsNode*> chain{&node};
  while (IsChainedOperator(*chain.back()->first)) chain.push_back(chain.back()->first);
  // For "a + b - c" the chain holds "-" and then "+". The innermost left operand "a" is emitted
  // first, then the links from the back: "+ b", "- c".
  EmitExpression(*chain.back()->first);
  for (; !chain.empty(); chain.pop_back()) {
    const EsNode& link = *chain.back();
    if (link.kind == Kind::Infix) {
      EmitInfixOperator(link.opcode, *link.second);
    } else if (link.kind == Kind::Comma) {
      out_.Emit(Pop);
      EmitExpression(*link.second);
    } else {
      const EsLabel end = out_.NewLabel();
      // The test uses up a copy, because the operand itself is the result when the jump is taken:
      // "0 || 5" drops the 0 and gives 5, while "3 || 5" jumps with the 3 still there.
      out_.Emit({Dup, ToBoolean});
      out_.Emit(link.opcode, end);
      out_.Emit(Pop);
      EmitExpression(*link.second);
      out_.PlaceLabel(end);
    }
  }
}

/// The left operand is on the stack, and is converted before the right one is evaluated.
void EsCodeGen::EmitInfixOperator(EsOpcode opcode, const EsNode& right) {
  // Works on the operand on top of the stack, so it serves for the left and the right one. The
  // ranges rely on the order of the opcodes in the enum.
  const auto convert = [&] {
    if (opcode == Add)
      out_.Emit(ToPrimitive, EsHint::Default);
    else if (opcode >= Less && opcode <= GreaterOrEqual)
      out_.Emit(ToPrimitive, EsHint::Number);
    else if (opcode >= Subtract && opcode <= BitXor)
      out_.Emit(ToNumber);
  };
  opcode == In ? out_.Emit(ToPropertyKey) : convert();
  EmitExpression(right);
  // For In, the left operand became a key above, and the right one must be an object.
  opcode == In || opcode == InstanceOf ? out_.Emit(CheckType, EsTypeTest::Object) : convert();
  out_.Emit(opcode);
}

void EsCodeGen::EmitConditional(const EsNode& node) {
  const EsLabel otherwise = out_.NewLabel();
  const EsLabel end = out_.NewLabel();
  EmitCondition(*node.first, false, otherwise);
  EmitExpression(*node.items[0]);
  out_.Emit(JumpLong, end);
  out_.PlaceLabel(otherwise);
  EmitExpression(*node.items[1]);
  out_.PlaceLabel(end);
}

void EsCodeGen::EmitArray(const EsNode& node) {
  if (node.items.size() > EsInstruction::kMaxOperand) EsCompilerError(EsSyntaxErrorCode::TooComplex);
  out_.Emit(NewArrayLiteral);
  for (uint32_t index = 0; index < node.items.size(); ++index) {
    // A hole stores nothing but still counts: items 0 and 2 of [1,,3] are put at indexes 0 and 2.
    if (!node.items[index]) continue;
    out_.Emit(Dup);
    EmitExpression(*node.items[index]);
    out_.Emit(PutIndex, index);
  }
  // Stored elements set the length by themselves, but a hole at the end does not. For the items 1
  // and hole, only index 0 is put, so the length 2 is stored here.
  if (node.items.empty() || node.items.back()) return;
  out_.Emit(Dup);
  out_.EmitNumber(static_cast<double>(node.items.size()));
  out_.EmitWithConstant(PutProperty, EsPredefined().length);
}

void EsCodeGen::EmitProperty(const EsNode& node) {
  out_.Emit(Dup);
  const bool by_name = node.opcode == PutProperty && node.first->kind == Kind::Constant;
  if (!by_name) EmitExpression(*node.first);
  EmitExpression(*node.second);
  if (by_name)
    out_.EmitWithConstant(PutProperty, node.first->constant);
  else
    node.opcode == PutProperty ? out_.Emit(PutElement) : out_.Emit({node.opcode, Pop});
}

void EsCodeGen::EmitDelete(const EsNode& operand) {
  if (operand.kind == Kind::Identifier) return out_.EmitVariable(DeleteName, operand.Name());
  const EsLabel end = out_.NewLabel();
  // The base is not converted to an object here. If it is a primitive, the key is not evaluated
  // and the result is true, as it is for an operand that is no reference.
  EmitExpression(operand.IsReference() ? *operand.first : operand);
  if (operand.IsReference()) {
    const EsLabel no_object = out_.NewLabel();
    out_.Emit(Dup);
    out_.Emit(TestType, EsTypeTest::Object);
    out_.Emit(JumpIfFalseLong, no_object);
    operand.kind == Kind::Member ? out_.EmitWithConstant(PushString, operand.constant)
                                 : EmitExpression(*operand.second);
    out_.Emit({ToPropertyKey, DeleteElement});
    out_.Emit(JumpLong, end);
    out_.PlaceLabel(no_object);
  }
  out_.Emit(Pop);
  out_.Emit(PushBoolean, true);
  out_.PlaceLabel(end);
}

void EsCodeGen::EmitAssignment(const EsNode& node) {
  const EsNode& target = *node.first;
  const bool compound = node.opcode != Nop;
  if (target.kind == Kind::Array) {
    if (compound) EsCompilerError(EsSyntaxErrorCode::CompoundAssignmentToPattern);
    EmitExpression(*node.second);
    return EmitDestructuring(target);
  }
  if (!target.IsReference()) {
    // Both sides are still evaluated, in order, and the error is thrown when the code runs, not
    // when it is compiled.
    EmitExpression({.kind = Kind::Comma, .first = &target, .second = node.second});
    return EmitReferenceError();
  }
  // The base is evaluated once, before the right side. For "o.x += 1" the stack goes from o to o,
  // old, then o, new, then new, o, new, and the store leaves new as the value of the expression.
  EmitBase(target);
  if (compound) EmitLoad(target, true);
  compound ? EmitInfixOperator(node.opcode, *node.second) : EmitExpression(*node.second);
  EmitCopyBelowBase(target);
  EmitStore(target);
}

void EsCodeGen::EmitDestructuring(const EsNode& pattern) {
  // The assigned value stays on the stack as the result, while its object form is kept in a
  // temporary. Each target is then an ordinary assignment from an element of that temporary, so
  // nested patterns work by recursion.
  const EsNode source{.kind = Kind::Simple, .opcode = GetTemporary, .operand = out_.NewTemporary()};
  out_.Emit({Dup, ToObject});
  out_.Emit(PutTemporary, source.operand);
  for (size_t index = 0; index < pattern.items.size(); ++index) {
    if (!pattern.items[index]) continue;
    const EsNode key{.kind = Kind::Number, .number = static_cast<double>(index)};
    const EsNode element{.kind = Kind::Element, .first = &source, .second = &key};
    EmitExpression({.kind = Kind::Assignment, .first = pattern.items[index], .second = &element});
    out_.Emit(Pop);
  }
  out_.Emit(DeleteTemporary, source.operand);
}

void EsCodeGen::EmitIncrement(const EsNode& node) {
  const EsNode& target = *node.first;
  if (!target.IsReference()) {
    EmitExpression(target);
    return EmitReferenceError();
  }
  EmitBase(target);
  EmitLoad(target, true);
  out_.Emit(ToNumber);
  // The copy becomes the result, so its place decides between old and new value. It comes after
  // ToNumber: a postfix increment of "5" gives the number 5 and stores 6.
  if (node.kind == Kind::PostIncrement) EmitCopyBelowBase(target);
  // The step passes through int32_t because converting a negative double directly to an unsigned
  // type is undefined in C++.
  out_.Emit(AddImmediate, static_cast<uint32_t>(static_cast<int32_t>(node.number)));
  if (node.kind == Kind::PreIncrement) EmitCopyBelowBase(target);
  EmitStore(target);
}

void EsCodeGen::EmitCall(const EsNode& node) {
  if (node.items.size() > EsInstruction::kMaxIndex) EsCompilerError(EsSyntaxErrorCode::TooComplex);
  const EsNode& callee = *node.first;
  EsCallKind kind = EsCallKind::Function;
  std::optional<EsLabel> eval_done;
  if (node.kind == Kind::New || !callee.IsReference()) {
    EmitExpression(callee);
    // Call expects the function, then its this value, then the arguments. Null fills the second
    // place where there is no base.
    out_.Emit(PushNull);
    if (node.kind == Kind::New) kind = EsCallKind::Construct;
  } else if (callee.kind == Kind::Identifier) {
    if (callee.Name() == EsPredefined().eval) EmitDirectEval(node, eval_done.emplace(out_.NewLabel()));
    out_.EmitVariable(GetNameWithBase, callee.Name());
  } else {
    EmitExpression(*callee.first);
    out_.Emit({ToObject, Dup});
    if (callee.kind == Kind::Element) {
      EmitExpression(*callee.second);
      out_.Emit(ToPropertyKey);
    }
    EmitLoad(callee, false);
    // Loading used up one copy of the object and left the function above the other; swapping gives
    // the order that Call expects.
    out_.Emit(Swap);
    kind = EsCallKind::Method;
  }
  for (const EsNode* argument : node.items) EmitExpression(*argument);
  out_.code.push_back(EsInstruction::Make(Call, static_cast<uint32_t>(node.items.size()), static_cast<uint32_t>(kind)));
  if (eval_done) out_.PlaceLabel(*eval_done);
}

/// Falls through when "eval" turns out to name something else.
void EsCodeGen::EmitDirectEval(const EsNode& call, EsLabel done) {
  // The arguments are generated twice, so evals nested in them would double the code again and again.
  constexpr int kMaxNestedEvals = 8;
  // Each level generates its arguments here and again for the ordinary call, so eight levels give
  // up to 2^8 = 256 copies of the innermost ones.
  if (++eval_depth_ > kMaxNestedEvals) EsCompilerError(EsSyntaxErrorCode::TooComplex);
  const EsLabel ordinary = out_.NewLabel();
  out_.EmitVariable(ResolveBase, call.first->Name());
  out_.Emit(Dup);
  out_.EmitWithConstant(GetProperty, call.first->Name());
  out_.Emit(TestGlobalEval);
  out_.Emit(JumpIfFalseLong, ordinary);
  if (call.items.empty()) out_.Emit(PushUndefined);
  for (const EsNode* argument : call.items) {
    EmitExpression(*argument);
    // All arguments are evaluated for their effects, but only the first stays: eval(a, b) goes on
    // with a.
    if (argument != call.items.front()) out_.Emit(Pop);
  }
  out_.Emit(Dup);
  out_.Emit(TestType, EsTypeTest::String);
  // A value that is not a string is itself the result of eval, so it is left on the stack and
  // nothing is compiled.
  out_.Emit(JumpIfFalseLong, done);
  out_.Emit(Eval, EsEvalScope::Caller);
  out_.Emit(JumpLong, done);
  out_.PlaceLabel(ordinary);
  --eval_depth_;
}

void EsCodeGen::EmitStoreInto(const EsNode& target) {
  EmitBase(target);
  // The value was there before the base, so it is brought back to the top: value, object, key
  // becomes object, key, value.
  if (target.kind != Kind::Identifier) out_.Emit(target.kind == Kind::Member ? Swap : RotateUp3);
  EmitStore(target);
}

void EsCodeGen::EmitBase(const EsNode& reference) {
  if (reference.kind == Kind::Identifier) return;
  EmitExpression(*reference.first);
  out_.Emit(ToObject);
  if (reference.kind == Kind::Member) return;
  EmitExpression(*reference.second);
  out_.Emit(ToPropertyKey);
}

void EsCodeGen::EmitLoad(const EsNode& reference, bool keep_base) {
  if (reference.kind == Kind::Identifier) return out_.EmitVariable(GetName, reference.Name());
  if (keep_base) out_.Emit(reference.kind == Kind::Member ? Dup : Dup2);
  reference.kind == Kind::Member ? out_.EmitWithConstant(GetProperty, reference.constant) : out_.Emit(GetElement);
}

// Puts a copy of the top value under the object, or under object and key, where it outlasts the
// store. A name has no base on the stack, so Dup is enough.
void EsCodeGen::EmitCopyBelowBase(const EsNode& reference) {
  out_.Emit(Dup);
  if (reference.kind != Kind::Identifier) out_.Emit(reference.kind == Kind::Member ? RotateDown3 : RotateDown4);
}

void EsCodeGen::EmitStore(const EsNode& reference) {
  if (reference.kind == Kind::Identifier) return out_.EmitVariable(PutName, reference.Name());
  reference.kind == Kind::Member ? out_.EmitWithConstant(PutProperty, reference.constant) : out_.Emit(PutElement);
}

void EsCodeGen::EmitReferenceError() {
  out_.code.push_back(EsInstruction::Make(NewError, 0, static_cast<uint32_t>(EsErrorKind::ReferenceError)));
  out_.Emit(Throw);
}

}  // namespace torvi
