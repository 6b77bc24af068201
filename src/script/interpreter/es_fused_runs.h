#pragma once

#include <array>

#include "script/bytecode/es_function_code.h"

namespace torvi {

// The interpreter's own opcodes, which no file may carry. Each stands in place of the first instruction of a common
// run of two to four, and does the whole run at once when its operands are its simple case, or else that first
// instruction alone. The run's other words stay as they were, so a branch into the run, and every position that sites
// and errors are known by, find what the compiler left there.
#define ES_FUSED_IMMEDIATE_OPERATIONS(X) \
  X(Add)                                 \
  X(Subtract)                            \
  X(BitAnd)                              \
  X(BitOr)                               \
  X(BitXor)                              \
  X(ShiftLeft)                           \
  X(ShiftRight)                          \
  X(ShiftRightUnsigned)
#define ES_FUSED_COMPARISONS(X) \
  X(Less)                       \
  X(LessOrEqual)                \
  X(Greater)                    \
  X(GreaterOrEqual)             \
  X(Equal)                      \
  X(StrictEqual)                \
  X(NotEqual)                   \
  X(StrictNotEqual)
/// The comparisons of the runs whose first instruction is not the comparison: two numbers compare alike whether
/// equality is strict or not.
#define ES_FUSED_NUMBER_COMPARISONS(X) \
  X(Less)                              \
  X(LessOrEqual)                       \
  X(Greater)                           \
  X(GreaterOrEqual)                    \
  X(Equal)                             \
  X(NotEqual)
#define ES_FUSED_ORDERINGS(X) \
  X(Less)                     \
  X(LessOrEqual)              \
  X(Greater)                  \
  X(GreaterOrEqual)
#define ES_FUSED_PAIR_OPERATIONS(X) \
  X(Add)                            \
  X(Subtract)                       \
  X(BitAnd)

enum class EsFusedOpcode : uint16_t {
  First = 204,
  /// GetLocal, GetLocal.
  GetLocalPair = First,
  /// PutSlot of a local, GetLocal.
  PutLocalGetLocal,
  /// GetLocal, AddImmediate, PutSlot of a local: most loops' counter.
  IncrementLocal,
#define ES_FUSED_NAME(operation) Local##operation##Immediate,
  /// GetLocal, PushInt, then the operation.
  ES_FUSED_IMMEDIATE_OPERATIONS(ES_FUSED_NAME)
#undef ES_FUSED_NAME
#define ES_FUSED_NAME(operation) operation##Immediate,
  /// PushInt, then the operation.
  ES_FUSED_IMMEDIATE_OPERATIONS(ES_FUSED_NAME)
#undef ES_FUSED_NAME
#define ES_FUSED_NAME(comparison) comparison##Branch,
  /// The comparison, then one of the four short conditional branches.
  ES_FUSED_COMPARISONS(ES_FUSED_NAME)
#undef ES_FUSED_NAME
#define ES_FUSED_NAME(comparison) Immediate##comparison##Branch,
  /// PushInt, the comparison, then a short conditional branch.
  ES_FUSED_NUMBER_COMPARISONS(ES_FUSED_NAME)
#undef ES_FUSED_NAME
#define ES_FUSED_NAME(comparison) Local##comparison##ImmediateBranch,
  /// GetLocal, PushInt, the comparison, then a short conditional branch.
  ES_FUSED_NUMBER_COMPARISONS(ES_FUSED_NAME)
#undef ES_FUSED_NAME
#define ES_FUSED_NAME(operation) LocalPair##operation,
  /// GetLocal, GetLocal, then the operation.
  ES_FUSED_PAIR_OPERATIONS(ES_FUSED_NAME)
#undef ES_FUSED_NAME
#define ES_FUSED_NAME(comparison) LocalPair##comparison##Branch,
  /// GetLocal, GetLocal, the comparison, then a short conditional branch.
  ES_FUSED_ORDERINGS(ES_FUSED_NAME)
#undef ES_FUSED_NAME
  /// GetLocal, GetLocal, GetElement.
  LocalPairGetElement,
  /// ToBoolean, then a short conditional branch.
  ToBooleanBranch,
  /// GetName, AddImmediate, then PutName of the same name: the counter of a loop at the top level.
  IncrementName,
  /// The fourteen instructions that open each pass of a for-in loop, from the read of its list of names to the name
  /// made a string: the next name, the position moved past it, while the object still has it. Its three reads are
  /// of locals; those of temporaries, as a program or an eval text keeps the loop's, are made reads of the same
  /// slots as locals.
  NextForInName,
  /// Dup, GetProperty, Swap: the method and its this, for a call.
  GetMethod,
  End,
};
// Each is the low byte of an instruction word.
static_assert(static_cast<size_t>(EsFusedOpcode::End) <= 256);
// None is the number of an instruction that the compiler makes.
#define ES_OPCODE(number, name, pops, pushes, operand) static_assert(number < static_cast<int>(EsFusedOpcode::First));
#include "script/bytecode/es_opcodes.inc"
#undef ES_OPCODE

constexpr uint8_t EsFusedNumber(EsFusedOpcode opcode) { return static_cast<uint8_t>(opcode); }

inline constexpr auto kEsUnfused = [] {
  using enum EsOpcode;
  std::array<EsOpcode, 256> table{};
  for (size_t number = 0; number < table.size(); ++number) table[number] = static_cast<EsOpcode>(number);
  table[EsFusedNumber(EsFusedOpcode::GetLocalPair)] = GetLocal;
  table[EsFusedNumber(EsFusedOpcode::PutLocalGetLocal)] = PutSlot;
  table[EsFusedNumber(EsFusedOpcode::IncrementLocal)] = GetLocal;
#define ES_FUSED_ENTRY(operation)                                              \
  table[EsFusedNumber(EsFusedOpcode::Local##operation##Immediate)] = GetLocal; \
  table[EsFusedNumber(EsFusedOpcode::operation##Immediate)] = PushInt;
  ES_FUSED_IMMEDIATE_OPERATIONS(ES_FUSED_ENTRY)
#undef ES_FUSED_ENTRY
#define ES_FUSED_ENTRY(comparison) table[EsFusedNumber(EsFusedOpcode::comparison##Branch)] = comparison;
  ES_FUSED_COMPARISONS(ES_FUSED_ENTRY)
#undef ES_FUSED_ENTRY
#define ES_FUSED_ENTRY(comparison)                                              \
  table[EsFusedNumber(EsFusedOpcode::Immediate##comparison##Branch)] = PushInt; \
  table[EsFusedNumber(EsFusedOpcode::Local##comparison##ImmediateBranch)] = GetLocal;
  ES_FUSED_NUMBER_COMPARISONS(ES_FUSED_ENTRY)
#undef ES_FUSED_ENTRY
#define ES_FUSED_ENTRY(name) table[EsFusedNumber(EsFusedOpcode::LocalPair##name)] = GetLocal;
  ES_FUSED_PAIR_OPERATIONS(ES_FUSED_ENTRY)
#undef ES_FUSED_ENTRY
#define ES_FUSED_ENTRY(name) table[EsFusedNumber(EsFusedOpcode::LocalPair##name##Branch)] = GetLocal;
  ES_FUSED_ORDERINGS(ES_FUSED_ENTRY)
#undef ES_FUSED_ENTRY
  table[EsFusedNumber(EsFusedOpcode::LocalPairGetElement)] = GetLocal;
  table[EsFusedNumber(EsFusedOpcode::ToBooleanBranch)] = ToBoolean;
  table[EsFusedNumber(EsFusedOpcode::IncrementName)] = GetName;
  table[EsFusedNumber(EsFusedOpcode::NextForInName)] = GetLocal;
  table[EsFusedNumber(EsFusedOpcode::GetMethod)] = Dup;
  return table;
}();

/// The instruction that a fused one stands in place of, and which it does alone when its case is not simple.
inline EsInstruction EsUnfused(EsInstruction instruction) {
  constexpr uint32_t kOpcodeMask = 0xFF;
  return {(instruction.word & ~kOpcodeMask) | static_cast<uint32_t>(kEsUnfused[instruction.word & kOpcodeMask])};
}

/// Puts the fused opcodes in place of the runs they do in verified code and the functions inside it.
void EsFuseRuns(EsFunctionCode& code);

}  // namespace torvi
