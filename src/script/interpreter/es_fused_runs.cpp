#include "script/interpreter/es_fused_runs.h"

#include <algorithm>
#include <array>

namespace torvi {
namespace {

using enum EsOpcode;

std::optional<EsFusedOpcode> WithImmediate(EsOpcode operation, bool from_local) {
  switch (operation) {
#define ES_FUSED_CASE(name) \
  case name: return from_local ? EsFusedOpcode::Local##name##Immediate : EsFusedOpcode::name##Immediate;
    ES_FUSED_IMMEDIATE_OPERATIONS(ES_FUSED_CASE)
#undef ES_FUSED_CASE
    default: return std::nullopt;
  }
}

bool IsShortConditionalBranch(EsOpcode opcode) {
  return opcode == JumpIfTrue || opcode == JumpIfFalse || opcode == JumpIfTrueBack || opcode == JumpIfFalseBack;
}

/// Of a comparison followed by a short conditional branch, after nothing, a small integer, a local and a small
/// integer, or two locals.
enum class Before { Nothing, Immediate, LocalAndImmediate, TwoLocals };

std::optional<EsFusedOpcode> WithBranch(EsOpcode comparison, EsOpcode next, Before before) {
  if (!IsShortConditionalBranch(next)) return std::nullopt;
  if (before == Before::Nothing) {
    switch (comparison) {
#define ES_FUSED_CASE(name) \
  case name: return EsFusedOpcode::name##Branch;
      ES_FUSED_COMPARISONS(ES_FUSED_CASE)
#undef ES_FUSED_CASE
      default: return std::nullopt;
    }
  }
  if (before == Before::TwoLocals) {
    switch (comparison) {
#define ES_FUSED_CASE(name) \
  case name: return EsFusedOpcode::LocalPair##name##Branch;
      ES_FUSED_ORDERINGS(ES_FUSED_CASE)
#undef ES_FUSED_CASE
      default: return std::nullopt;
    }
  }
  if (comparison == StrictEqual) comparison = Equal;
  if (comparison == StrictNotEqual) comparison = NotEqual;
  switch (comparison) {
#define ES_FUSED_CASE(name)                                                     \
  case name:                                                                    \
    return before == Before::Immediate ? EsFusedOpcode::Immediate##name##Branch \
                                       : EsFusedOpcode::Local##name##ImmediateBranch;
    ES_FUSED_NUMBER_COMPARISONS(ES_FUSED_CASE)
#undef ES_FUSED_CASE
    default: return std::nullopt;
  }
}

/// The run of three or four that begins with two local reads, if the third instruction is one to fuse.
std::optional<std::pair<EsFusedOpcode, size_t>> PairRun(EsOpcode third, EsOpcode fourth) {
  if (const auto fused = WithBranch(third, fourth, Before::TwoLocals)) return std::pair(*fused, 4);
  if (third == GetElement) return std::pair(EsFusedOpcode::LocalPairGetElement, 3);
  switch (third) {
#define ES_FUSED_CASE(name) \
  case name: return std::pair(EsFusedOpcode::LocalPair##name, 3);
    ES_FUSED_PAIR_OPERATIONS(ES_FUSED_CASE)
#undef ES_FUSED_CASE
    default: return std::nullopt;
  }
}

bool IsLocalWrite(EsInstruction instruction) { return instruction.Opcode() == PutSlot && instruction.Count() == 0; }

EsOpcode OpcodeAt(const std::vector<EsInstruction>& words, size_t position) {
  return position < words.size() ? words[position].Opcode() : Nop;
}

/// The length of the run that opens each pass of a for-in loop, in the words its compiler gives it.
constexpr size_t kForInStepLength = 14;

/// The slot that a read of a local or of a temporary reads.
uint32_t SlotRead(EsInstruction read) { return read.Opcode() == GetLocal ? read.LocalSlot() : read.Operand(); }

/// Whether the run that begins at `position` is the one that opens a pass of a for-in loop: it reads the list and
/// the position, keeps the position moved on, takes the name there, leaves the loop past the last, goes to the next
/// pass when the object no longer has it, and makes it a string. The list, the position and the object are three
/// different locals, or three different temporaries.
bool IsForInStep(const std::vector<EsInstruction>& words, size_t position) {
  if (position + kForInStepLength > words.size()) return false;
  const EsInstruction* const run = &words[position];
  const EsOpcode read = run[0].Opcode();
  if (read != GetLocal && read != GetTemporary) return false;
  const std::array<EsOpcode, kForInStepLength> shape = {
      read,      read,         Dup,         AddImmediate,      read == GetLocal ? PutSlot : PutTemporary,
      ForInNext, Dup,          TestType,    JumpIfTrue,        Dup,
      read,      EsOpcode::In, JumpIfFalse, EsOpcode::ToString};
  for (size_t at = 0; at < kForInStepLength; ++at) {
    EsOpcode opcode = run[at].Opcode();
    if (opcode == JumpIfTrueBack || opcode == JumpIfTrueLong) opcode = JumpIfTrue;
    if (opcode == JumpIfFalseBack || opcode == JumpIfFalseLong) opcode = JumpIfFalse;
    if (opcode != shape[at]) return false;
  }
  const uint32_t list = SlotRead(run[0]), counter = SlotRead(run[1]), object = SlotRead(run[10]);
  const uint32_t written = read == GetLocal ? run[4].Index() : run[4].Operand();
  return (read == GetTemporary || IsLocalWrite(run[4])) && written == counter && run[3].Immediate() == 1 &&
         run[7].Operand() == static_cast<uint32_t>(EsTypeTest::Boolean) && list != counter && object != counter &&
         list != object && std::max({list, counter, object}) <= EsInstruction::kMaxIndex;
}

/// A read of a temporary as the read of a local of the same slot, which it is.
void ReadAsLocal(EsInstruction& read) {
  if (read.Opcode() == GetTemporary) read = EsInstruction::GetLocal(read.Operand());
}

/// The run of three or four that begins with a local read at `position`, if any.
std::optional<std::pair<EsFusedOpcode, size_t>> LongRunAt(const std::vector<EsInstruction>& words, size_t position) {
  if (OpcodeAt(words, position) != GetLocal) return std::nullopt;
  const EsOpcode second = OpcodeAt(words, position + 1), third = OpcodeAt(words, position + 2);
  if (second == AddImmediate && position + 2 < words.size() && IsLocalWrite(words[position + 2]))
    return std::pair(EsFusedOpcode::IncrementLocal, 3);
  if (second == GetLocal) return PairRun(third, OpcodeAt(words, position + 3));
  if (second != PushInt) return std::nullopt;
  if (const auto fused = WithBranch(third, OpcodeAt(words, position + 3), Before::LocalAndImmediate))
    return std::pair(*fused, 4);
  if (const auto fused = WithImmediate(third, true)) return std::pair(*fused, 3);
  return std::nullopt;
}

/// The fused opcode for the run that begins at `position`, if any, and how many words it takes.
std::optional<std::pair<EsFusedOpcode, size_t>> FusedAt(const std::vector<EsInstruction>& words, size_t position) {
  const EsOpcode first = OpcodeAt(words, position), second = OpcodeAt(words, position + 1);
  if (IsForInStep(words, position)) return std::pair(EsFusedOpcode::NextForInName, kForInStepLength);
  if (first == Dup && second == GetProperty && OpcodeAt(words, position + 2) == Swap)
    return std::pair(EsFusedOpcode::GetMethod, 3);
  if (first == GetLocal) {
    if (const auto run = LongRunAt(words, position)) return run;
    // A local read before a long run of its own is better left to that run.
    if (second == GetLocal && !LongRunAt(words, position + 1)) return std::pair(EsFusedOpcode::GetLocalPair, 2);
    return std::nullopt;
  }
  if (first == PushInt) {
    if (const auto fused = WithBranch(second, OpcodeAt(words, position + 2), Before::Immediate))
      return std::pair(*fused, 3);
    if (const auto fused = WithImmediate(second, false)) return std::pair(*fused, 2);
    return std::nullopt;
  }
  if (IsLocalWrite(words[position]) && second == GetLocal && !LongRunAt(words, position + 1))
    return std::pair(EsFusedOpcode::PutLocalGetLocal, 2);
  if (first == GetName && second == AddImmediate && OpcodeAt(words, position + 2) == PutName &&
      words[position + 2].Operand() == words[position].Operand())
    return std::pair(EsFusedOpcode::IncrementName, 3);
  if (first == ToBoolean && IsShortConditionalBranch(second)) return std::pair(EsFusedOpcode::ToBooleanBranch, 2);
  if (const auto fused = WithBranch(first, second, Before::Nothing)) return std::pair(*fused, 2);
  return std::nullopt;
}

}  // namespace

void EsFuseRuns(EsFunctionCode& code) {
  if (code.runs_fused) return;
  code.runs_fused = true;
  std::vector<EsInstruction>& words = code.words;
  for (size_t position = 0; position < words.size();) {
    if (words[position].Opcode() == PushDouble) {
      position += 3;
      continue;
    }
    const auto fused = FusedAt(words, position);
    if (!fused) {
      ++position;
      continue;
    }
    if (fused->first == EsFusedOpcode::NextForInName)
      for (const size_t read : {position, position + 1, position + 10}) ReadAsLocal(words[read]);
    words[position] = {(words[position].word & ~uint32_t{0xFF}) | EsFusedNumber(fused->first)};
    position += fused->second;
  }
  for (EsCell* constant : code.constants)
    if (constant->Kind() == EsCellKind::Code) EsFuseRuns(*static_cast<EsFunctionCode*>(constant));
}

}  // namespace torvi
