#include "script/interpreter/es_fused_runs.h"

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

std::optional<EsFusedOpcode> WithBranch(EsOpcode comparison, EsOpcode next) {
  if (next != JumpIfTrue && next != JumpIfFalse && next != JumpIfTrueBack && next != JumpIfFalseBack)
    return std::nullopt;
  switch (comparison) {
#define ES_FUSED_CASE(name) \
  case name: return EsFusedOpcode::name##Branch;
    ES_FUSED_COMPARISONS(ES_FUSED_CASE)
#undef ES_FUSED_CASE
    default: return std::nullopt;
  }
}

bool IsLocalWrite(EsInstruction instruction) { return instruction.Opcode() == PutSlot && instruction.Count() == 0; }

EsOpcode OpcodeAt(const std::vector<EsInstruction>& words, size_t position) {
  return position < words.size() ? words[position].Opcode() : Nop;
}

/// Whether a run of three that begins with a local read begins at `position`.
bool BeginsRunOfThree(const std::vector<EsInstruction>& words, size_t position) {
  if (OpcodeAt(words, position) != GetLocal) return false;
  const EsOpcode second = OpcodeAt(words, position + 1);
  if (second == AddImmediate) return position + 2 < words.size() && IsLocalWrite(words[position + 2]);
  return second == PushInt && WithImmediate(OpcodeAt(words, position + 2), true);
}

/// The fused opcode for the run that begins at `position`, if any, and how many words it takes.
std::optional<std::pair<EsFusedOpcode, size_t>> FusedAt(const std::vector<EsInstruction>& words, size_t position) {
  const EsOpcode first = OpcodeAt(words, position), second = OpcodeAt(words, position + 1);
  if (first == GetLocal) {
    if (BeginsRunOfThree(words, position))
      return std::pair(
          second == AddImmediate ? EsFusedOpcode::IncrementLocal : *WithImmediate(OpcodeAt(words, position + 2), true),
          3);
    // A local read before a run of three of its own is better left to that run.
    if (second == GetLocal && !BeginsRunOfThree(words, position + 1)) return std::pair(EsFusedOpcode::GetLocalPair, 2);
    return std::nullopt;
  }
  if (first == PushInt) {
    if (const auto fused = WithImmediate(second, false)) return std::pair(*fused, 2);
    return std::nullopt;
  }
  if (IsLocalWrite(words[position]) && second == GetLocal && !BeginsRunOfThree(words, position + 1))
    return std::pair(EsFusedOpcode::PutLocalGetLocal, 2);
  if (const auto fused = WithBranch(first, second)) return std::pair(*fused, 2);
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
    words[position] = {(words[position].word & ~uint32_t{0xFF}) | EsFusedNumber(fused->first)};
    position += fused->second;
  }
  for (EsCell* constant : code.constants)
    if (constant->Kind() == EsCellKind::Code) EsFuseRuns(*static_cast<EsFunctionCode*>(constant));
}

}  // namespace torvi
