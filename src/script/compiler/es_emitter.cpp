/*
 * Gathers a function's instructions in one list, where label marks stand among them and branches
 * name labels instead of positions. So words can still be moved, replaced or turned into Nops
 * until Assemble takes the marks out and works out the distances. Cells are referred to by their
 * index among the constants, and a name whose index is too large for the short form gets a longer,
 * indirect sequence. Assemble comes last, as it moves code and constants out of the emitter.
 */
#include "script/compiler/es_emitter.h"

#include <algorithm>

#include "foundation/status.h"

namespace torvi {
namespace {

using enum EsOpcode;

// Ends the compilation where a number would not fit, since a cut-down operand would mean another
// constant, label or distance.
uint32_t CheckedOperand(size_t operand) {
  if (operand > EsInstruction::kMaxOperand) EsCompilerError(EsSyntaxErrorCode::TooComplex);
  return static_cast<uint32_t>(operand);
}

EsOpcode IndirectForm(EsOpcode opcode) {
  switch (opcode) {
    case GetName: return GetNameIndirect;
    case PutName: return PutNameIndirect;
    case ResolveBase: return ResolveBaseIndirect;
    case GetNameWithBase: return GetNameWithBaseIndirect;
    case DeclareVariable: return DeclareVariableIndirect;
    default: EsCompilerError(EsSyntaxErrorCode::TooComplex);
  }
}

// TryEnter has no backward form, so its label has to be placed after it.
EsOpcode ShortForm(EsOpcode branch, bool backward) {
  switch (branch) {
    case JumpIfFalseLong: return backward ? JumpIfFalseBack : JumpIfFalse;
    case JumpIfTrueLong: return backward ? JumpIfTrueBack : JumpIfTrue;
    case CallFinallyLong: return backward ? CallFinallyBack : CallFinally;
    case TryEnterLong: return TryEnter;
    default: return backward ? JumpBack : Jump;
  }
}

}  // namespace

void EsCompilerError(EsSyntaxErrorCode code) { RaiseError(Status{kEsSyntaxErrorStatusBase + static_cast<int>(code)}); }

void EsEmitter::Emit(std::initializer_list<EsOpcode> opcodes) {
  for (const EsOpcode opcode : opcodes) Emit(opcode);
}

bool EsEmitter::IsImmediate(double value) {
  return EsValue::Number(value).IsInt32() && value >= -EsInstruction::kMaxImmediate - 1 &&
         value <= EsInstruction::kMaxImmediate;
}

void EsEmitter::EmitNumber(double value) {
  if (IsImmediate(value)) return Emit(PushInt, static_cast<uint32_t>(EsValue::Number(value).AsInt32()));
  for (const EsInstruction word : EsEncodeDouble(std::bit_cast<uint64_t>(value))) code.push_back(word);
}

// The words are appended as they are, so labels and constants in them must already be numbered by
// this emitter. With 1000 words held and 5000 to add, room for 6564 is asked for.
void EsEmitter::EmitCode(std::span<const EsInstruction> words) {
  // A large literal would otherwise be followed by an instruction that doubles the room once more.
  if (code.capacity() - code.size() < words.size()) code.reserve(code.size() + words.size() + code.size() / 2 + 64);
  code.insert(code.end(), words.begin(), words.end());
}

void EsEmitter::EmitVariable(EsOpcode opcode, EsAtom* name, uint32_t count) {
  const uint32_t index = AddConstant(name);
  if (index <= EsInstruction::kMaxIndex) return code.push_back(EsInstruction::Make(opcode, index, count));
  // Makes Classify refuse slots: the index now stands in the code as a number of its own, where
  // ResolveVariable would not find it.
  uses_indirect_names = true;
  if (opcode == GetNameOrUndefined || opcode == DeleteName) return EmitThroughScopeObject(opcode, index);
  EmitNumber(index);
  if (opcode != DeclareVariable) EmitNumber(0);
  code.push_back(EsInstruction::Make(IndirectForm(opcode), 0, count));
}

// Either branch leaves one value: for a name found nowhere, true for delete and undefined
// otherwise. Delete needs the scope object again after the test, hence the Dup, and the Pop where
// the name is missing.
void EsEmitter::EmitThroughScopeObject(EsOpcode opcode, uint32_t index) {
  const bool deletes = opcode == DeleteName;
  const EsLabel missing = NewLabel();
  const EsLabel end = NewLabel();
  EmitNumber(index);
  EmitNumber(0);
  Emit(ResolveBaseIndirect);
  if (deletes) Emit(Dup);
  Emit(ToBoolean);
  Emit(JumpIfFalseLong, missing);
  if (deletes) {
    Emit(PushString, index);
    Emit(DeleteElement);
  } else {
    EmitNumber(index);
    EmitNumber(0);
    Emit(GetNameIndirect);
  }
  Emit(JumpLong, end);
  PlaceLabel(missing);
  if (deletes) Emit(Pop);
  deletes ? Emit(PushBoolean, 1) : Emit(PushUndefined);
  PlaceLabel(end);
}

EsLabel EsEmitter::NewLabel() { return EsLabel{CheckedOperand(label_count_++)}; }

uint32_t EsEmitter::AddConstant(EsCell* constant) {
  // The index is the size before the push, and a cell added again keeps its first index.
  const auto [entry, is_new] = constant_indexes_.try_emplace(constant, CheckedOperand(constants.size()));
  if (is_new) constants.push_back(constant);
  return entry->second;
}

std::vector<size_t> EsEmitter::FindLabels() const {
  std::vector<size_t> positions(label_count_);
  for (size_t position = 0; position < code.size(); ++position)
    if (code[position].Opcode() == kLabelMark) positions[code[position].Operand()] = position;
  return positions;
}

void EsEmitter::Assemble(EsFunctionCode& function) {
  // Label marks and Nops are taken out in place, so that a large function's code is never held twice.
  std::vector<size_t> targets(label_count_);
  size_t kept = 0;
  // A label's target is the number of words kept before its mark: after a Nop and one instruction,
  // it is 1.
  for (const EsInstruction instruction : code) {
    if (instruction.Opcode() == kLabelMark)
      targets[instruction.Operand()] = kept;
    else if (instruction.Opcode() != Nop)
      code[kept++] = instruction;
  }
  code.resize(kept);
  for (size_t next = 1; next <= code.size(); ++next) {
    EsInstruction& branch = code[next - 1];
    if (EsInfoOf(branch.Opcode()).operand != EsOperandKind::Label) continue;
    // Distances count from the word after the branch. For a branch at 4, next is 5: target 2 gives
    // 3 backward, target 9 gives 4 forward, and target 5 gives 0 forward.
    const size_t target = targets[branch.Operand()];
    const bool backward = target < next;
    branch = EsInstruction::Make(ShortForm(branch.Opcode(), backward),
                                 CheckedOperand(backward ? next - target : target - next));
  }
  if (code.capacity() - code.size() > code.size() / 8) code.shrink_to_fit();
  function.words = std::move(code);
  function.constants = std::move(constants);
  function.constants.shrink_to_fit();
  // The compiler lives until the whole script has been compiled, and this is not needed after this point.
  std::unordered_map<EsCell*, uint32_t>().swap(constant_indexes_);
}

}  // namespace torvi
