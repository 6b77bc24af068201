/*
 * Collects the names that a function declares while its body is emitted, then decides whether its
 * variables live in slots or are found by name. Close runs once the body is complete and puts the
 * declarations in front of it. Finish, called on the outermost scope, first classifies the whole
 * tree of functions and then builds each one, inner ones first. Building rewrites the accesses by
 * name in place and ends by moving the code into the function's record, so no rewriting can follow
 * it.
 */
#include "script/compiler/es_function_scope.h"

#include <algorithm>

#include "script/es_engine.h"

namespace torvi {

using enum EsOpcode;

EsFunctionScope::EsFunctionScope(const EsCompileRequest& request, EsFunctionScope* enclosing)
    : request_(request),
      enclosing_(enclosing),
      depth_(enclosing ? enclosing->depth_ + 1 : 0),
      code_(EsHeap::New<EsFunctionCode>()) {
  // ResolveVariable writes the number of scopes between a use and its variable into the count
  // field, so nesting may go no deeper than that field holds.
  if (depth_ > static_cast<int>(EsInstruction::kMaxCount)) EsCompilerError(EsSyntaxErrorCode::TooComplex);
  code_->is_program = !enclosing && !request.parameter_names;
  code_->trust_level = request.privilege_level;
  code_->flags.Set(EsCodeFlag::Marked, request.mark_code);
  if (IsProgram() && request.keep_completion_value) completion = emitter.NewTemporary();
}

// Parameters must be declared before any other name, because the first parameter_count_ entries of
// locals_ are taken to be them. For parameters a, b, a, locals_ holds three entries and a means
// slot 2.
void EsFunctionScope::DeclareParameter(EsAtom* name) {
  if (++parameter_count_ > EsInstruction::kMaxIndex) EsCompilerError(EsSyntaxErrorCode::TooComplex);
  slots_[name] = static_cast<uint32_t>(locals_.size());  // Of two with one name, the later is meant.
  locals_.push_back(name);
}

void EsFunctionScope::DeclareVariable(EsAtom* name) { SlotOf(name); }

// A variable named like a parameter gets the parameter's slot, not a second one.
uint32_t EsFunctionScope::SlotOf(EsAtom* name) {
  const auto [entry, is_new] = slots_.try_emplace(name, locals_.size());
  if (is_new) locals_.push_back(name);
  return entry->second;
}

void EsFunctionScope::DeclareFunction(EsAtom* name, EsFunctionScope& function) {
  DeclareVariable(name);
  declared_functions_.emplace_back(name, &function);
}

void EsFunctionScope::DeclareFunctionExpressionName(EsAtom* name, EsFunctionScope& function) {
  DeclareFunction(name, function);
  read_only_name_ = name;
}

void EsFunctionScope::NoteIdentifier(EsAtom* name) {
  mentions_arguments_ |= name == EsPredefined().arguments;
  mentions_eval_ |= name == EsPredefined().eval;
}

void EsFunctionScope::Close() {
  EsAtom* const arguments = EsPredefined().arguments;
  const bool is_parameter = slots_.contains(arguments) && slots_[arguments] < parameter_count_;
  // A mention of eval counts too, since the evaluated text may use the arguments object. A
  // parameter of that name hides the object, so none is needed.
  needs_arguments_ = !IsProgram() && (mentions_arguments_ || mentions_eval_) && !is_parameter;
  if (needs_arguments_) DeclareVariable(arguments);

  completion ? emitter.Emit(GetTemporary, *completion) : emitter.Emit(PushUndefined);
  emitter.Emit(Return);
  const auto body_length = std::ssize(emitter.code);
  EmitDeclarations();
  // The names are known only after the body, so the declarations are emitted behind it and turned
  // to the front: 10 words of body and 4 of declarations become the 4, then the 10. Branches
  // survive this because their labels move along as marks.
  std::ranges::rotate(emitter.code, emitter.code.begin() + body_length);
}

void EsFunctionScope::EmitDeclarations() {
  const uint32_t attributes = IsProgram() && request_.is_eval ? 0 : kEsDeclareDontDelete;
  for (EsAtom* name : std::span(locals_).subspan(parameter_count_))
    emitter.EmitVariable(EsOpcode::DeclareVariable, name, attributes);
  // Closures are stored in source order of declaration, so of two functions with one name the
  // later stays.
  for (const auto& [name, function] : declared_functions_) {
    emitter.EmitWithConstant(MakeClosure, &function->Code());
    emitter.EmitVariable(PutName, name);
  }
  if (IsProgram()) emitter.Emit(Checkpoint, EsCheckpoint::VariablesDeclared);
}

void EsFunctionScope::Finish() {
  // Must be finished for the whole tree before any Build, since resolving a name in an inner
  // function reads has_slots_ of the functions around it.
  Classify();
  Build();
}

/// A function can have slots only when those inside it have: the others find its variables by name.
bool EsFunctionScope::Classify() {
  bool children_have_slots = true;
  // The &= does not short-circuit, so every child is classified even after one has failed.
  for (EsFunctionScope& child : children_) children_have_slots &= child.Classify();
  const bool fits = locals_.size() + emitter.temporary_count < EsInstruction::kMaxIndex && !emitter.uses_indirect_names;
  // The outermost scope has no enclosing_ and so never gets slots, which is what ends the walk in
  // ResolveVariable.
  has_slots_ = request_.optimisation_level > 0 && enclosing_ && children_have_slots && fits && !mentions_eval_ &&
               !changes_scope_;
  return has_slots_;
}

void EsFunctionScope::Build() {
  for (EsFunctionScope& child : children_) child.Build();
  if (request_.optimisation_level > 0) emitter.Optimise();
  // Has to come before ResolveVariables, which turns PutName into PutSlot and would hide these
  // assignments.
  DropReadOnlyAssignments();

  code_->parameter_count = static_cast<uint16_t>(parameter_count_);
  code_->flags.Set(EsCodeFlag::UsesArguments, needs_arguments_);
  if (has_slots_) {
    ResolveVariables();
    code_->flags.Set(EsCodeFlag::SlotForm);
    code_->flags.Set(EsCodeFlag::StackSlots, children_.empty());
    code_->variable_count = static_cast<uint16_t>(locals_.size() + emitter.temporary_count);
    if (needs_arguments_) code_->arguments_slot = SlotOf(EsPredefined().arguments);
    if (children_.empty())
      emitter.DropConversionsOfPrimitiveLocals(static_cast<uint32_t>(parameter_count_), code_->arguments_slot);
  } else {
    code_->declared_name_count = static_cast<uint32_t>(locals_.size() + (needs_arguments_ ? 1 : 0));
  }
  // Kept in slot form too, where only a function's text reads them.
  code_->parameter_names.assign(locals_.begin(), locals_.begin() + parameter_count_);
  emitter.Assemble(*code_);
}

void EsFunctionScope::ResolveVariables() {
  for (EsInstruction& instruction : emitter.code) {
    const EsOpcode opcode = instruction.Opcode();
    // Temporaries lie behind the locals: with 3 locals, temporary 1 is slot 4.
    const auto temporary_slot = static_cast<uint32_t>(locals_.size()) + instruction.Operand();
    if (opcode == EsOpcode::DeclareVariable || opcode == DeleteTemporary)
      instruction = EsInstruction::Make(Nop);
    else if (opcode == GetTemporary)
      instruction = EsInstruction::GetLocal(temporary_slot);
    else if (opcode == PutTemporary)
      instruction = EsInstruction::Make(PutSlot, temporary_slot, 0);
    else if (EsInfoOf(opcode).operand == EsOperandKind::Variable)
      instruction = ResolveVariable(instruction);
  }
}

/// An assignment to the name of an enclosing function expression has no effect (ES3 §13): its value is dropped.
void EsFunctionScope::DropReadOnlyAssignments() {
  for (EsInstruction& instruction : emitter.code) {
    if (instruction.Opcode() != PutName) continue;
    if (IsReadOnlyHere(static_cast<EsAtom*>(emitter.constants[instruction.Index()])))
      instruction = EsInstruction::Make(Pop);
  }
}

/// Whether `name` here means the name of an enclosing function expression. A scope that "with", a catch or eval can
/// change is not looked through.
bool EsFunctionScope::IsReadOnlyHere(EsAtom* name) const {
  for (const EsFunctionScope* scope = this; scope; scope = scope->enclosing_) {
    // The nearest declaration decides, so an inner variable of the same name stays assignable. The
    // scope that declares the read-only name is exempt, because its own PutName stores the
    // function there.
    if (scope->slots_.contains(name)) return scope != this && scope->read_only_name_ == name;
    if (scope->changes_scope_ || scope->mentions_eval_) return false;
  }
  return false;
}

EsInstruction EsFunctionScope::ResolveVariable(EsInstruction access) const {
  auto* const name = static_cast<EsAtom*>(emitter.constants[access.Index()]);
  uint32_t depth = 0;
  // Stopping at the first scope without slots misses none, as no scope around it can have them
  // either. A variable in slot 3 two scopes out is read by GetSlot with 3 and depth 2.
  for (const EsFunctionScope* scope = this; scope->has_slots_; scope = scope->enclosing_, ++depth) {
    const auto found = scope->slots_.find(name);
    if (found == scope->slots_.end()) continue;
    switch (access.Opcode()) {
      case PutName: return EsInstruction::Make(PutSlot, found->second, depth);
      case GetNameWithBase: return EsInstruction::Make(GetSlotCallee, found->second, depth);
      case DeleteName: return EsInstruction::Make(PushBoolean, false);
      default:
        return depth == 0 ? EsInstruction::GetLocal(found->second) : EsInstruction::Make(GetSlot, found->second, depth);
    }
  }
  // Still an access by name, now carrying the number of slot scopes already ruled out.
  return EsInstruction::Make(access.Opcode(), access.Index(), depth);
}

}  // namespace torvi
