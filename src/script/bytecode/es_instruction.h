#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <numbers>
#include <optional>

namespace torvi {

enum class EsOpcode : uint8_t {
#define ES_OPCODE(number, name, pops, pushes, operand) name = number,
#include "script/bytecode/es_opcodes.inc"
#undef ES_OPCODE
};

/// What an instruction's operand means, as far as it has to be checked.
enum class EsOperandKind : uint8_t {
  Invalid,  ///< There is no such opcode.
  Plain,    ///< Any value is safe.
  Forward,
  Backward,
  Label,
  Call,
  Double,
  NumberConstant,
  Name,      ///< These five: an index into the constant pool.
  Variable,  ///< In the low 16 bits.
  String,
  Function,
  Object,
  Slot,
  Local,
  Temporary,
};

struct EsOpcodeInfo {
  uint8_t pops = 0;
  uint8_t pushes = 0;
  EsOperandKind operand = EsOperandKind::Invalid;
};

inline constexpr auto kEsOpcodeInfo = [] {
  std::array<EsOpcodeInfo, 256> table;
#define ES_OPCODE(number, name, pops, pushes, operand) table[number] = {pops, pushes, EsOperandKind::operand};
#include "script/bytecode/es_opcodes.inc"
#undef ES_OPCODE
  return table;
}();

constexpr const EsOpcodeInfo& EsInfoOf(EsOpcode opcode) { return kEsOpcodeInfo[static_cast<size_t>(opcode)]; }

/// One word of code: an opcode in the low byte and a 24-bit operand, which some opcodes split into 16 and 8 bits.
struct EsInstruction {
  static constexpr uint32_t kMaxOperand = 0xFFFFFF;
  static constexpr uint32_t kMaxIndex = 0xFFFF;
  static constexpr uint32_t kMaxCount = 0xFF;
  static constexpr int32_t kMaxImmediate = 0x7FFFFF;
  static constexpr uint32_t kModeMask = 3;
  static constexpr int kOperandShift = 8;
  static constexpr int kCountShift = 24;
  /// GetLocal keeps its slot in the high 16 bits.
  static constexpr int kLocalSlotShift = 16;

  static constexpr EsInstruction Make(EsOpcode opcode, uint32_t operand = 0) {
    return {static_cast<uint32_t>(opcode) | operand << kOperandShift};
  }
  static constexpr EsInstruction Make(EsOpcode opcode, uint32_t index, uint32_t count) {
    return Make(opcode, index | count << (kCountShift - kOperandShift));
  }
  static constexpr EsInstruction GetLocal(uint32_t slot) {
    return Make(EsOpcode::GetLocal, slot << (kLocalSlotShift - kOperandShift));
  }

  constexpr EsOpcode Opcode() const { return static_cast<EsOpcode>(word); }
  constexpr uint32_t Operand() const { return word >> kOperandShift; }
  constexpr int32_t Immediate() const { return static_cast<int32_t>(word) >> kOperandShift; }
  constexpr uint32_t Index() const { return Operand() & kMaxIndex; }
  constexpr uint32_t Count() const { return word >> kCountShift; }
  constexpr uint32_t LocalSlot() const { return word >> kLocalSlotShift; }
  /// The choice that Eval and RegExpExec take from the low two bits of their operand.
  constexpr uint32_t Mode() const { return Operand() & kModeMask; }

  uint32_t word;
};

/// PushDouble and the two words after it, whose low bytes keep them from reading as instructions.
constexpr std::array<EsInstruction, 3> EsEncodeDouble(uint64_t bits) {
  constexpr uint32_t kFiller = 0xFF;
  return {EsInstruction::Make(EsOpcode::PushDouble, static_cast<uint32_t>(bits >> 40)),
          {static_cast<uint32_t>(bits >> 20) << 12 | kFiller},
          {static_cast<uint32_t>(bits) << 12 | kFiller}};
}

constexpr uint64_t EsDecodeDouble(const EsInstruction* words) {
  return uint64_t{words[0].Operand()} << 40 | uint64_t{words[1].word >> 12} << 20 | words[2].word >> 12;
}

/// What PushNumberConstant indexes.
inline constexpr std::array<double, 14> kEsNumberConstants = {std::numbers::pi,
                                                              std::numbers::e,
                                                              std::numbers::ln10,
                                                              std::numbers::ln2,
                                                              std::numbers::log2e,
                                                              std::numbers::log10e,
                                                              std::numbers::sqrt2 / 2,
                                                              std::numbers::sqrt2,
                                                              std::numeric_limits<double>::max(),
                                                              std::numeric_limits<double>::denorm_min(),
                                                              -std::numeric_limits<double>::infinity(),
                                                              std::numeric_limits<double>::infinity(),
                                                              -0.0,
                                                              std::numeric_limits<double>::quiet_NaN()};

// The operands that name a choice.

enum class EsCallKind : uint8_t { Function, Method, Construct };
enum class EsHint : uint8_t { Default, String, Number };
enum class EsEvalScope : uint8_t { Caller, Global, GlobalThenThis };
enum class EsRegExpExecMode : uint8_t { Position, Text, Array };
/// The hint with which an operator makes an operand that is an object primitive itself, the left one first, so that
/// the code need not convert it before; nothing for the operators that take their operands as they are.
constexpr std::optional<EsHint> EsOperandHint(EsOpcode opcode) {
  if (opcode == EsOpcode::Add) return EsHint::Default;
  const bool numeric = (opcode >= EsOpcode::Negate && opcode <= EsOpcode::BitNot) ||
                       (opcode >= EsOpcode::Less && opcode <= EsOpcode::GreaterOrEqual);
  return numeric ? std::optional(EsHint::Number) : std::nullopt;
}

/// Whether `conversion` does to the operand before `operation` what the operator would do itself.
constexpr bool EsConversionLeftToOperator(EsInstruction conversion, EsOpcode operation) {
  const std::optional<EsHint> hint = EsOperandHint(operation);
  if (!hint) return false;
  // A comparison of two texts compares them as texts, so it makes them primitive only.
  const bool compares = operation >= EsOpcode::Less && operation <= EsOpcode::GreaterOrEqual;
  if (conversion.Opcode() == EsOpcode::ToNumber) return *hint == EsHint::Number && !compares;
  return conversion.Opcode() == EsOpcode::ToPrimitive && conversion.Operand() == static_cast<uint32_t>(*hint);
}

/// Of Checkpoint: what the host is told of.
enum class EsCheckpoint : uint32_t { VariablesDeclared = 1 };
/// Of GetObjectInfo.
enum class EsObjectInfo : uint32_t { ClassName, Prototype };
/// The SourcePosition that a debugger statement leaves in the code.
inline constexpr uint32_t kEsDebuggerPosition = EsInstruction::kMaxOperand;
/// Of ToString and ToNumber.
inline constexpr uint32_t kEsConvertObjectsOnly = 1;
/// Bits of DeclareVariable's count.
inline constexpr uint32_t kEsDeclareDontEnum = 1;
inline constexpr uint32_t kEsDeclareDontDelete = 2;

/// Of CheckType and TestType; NewObjectOfClass uses the same numbers.
enum class EsTypeTest : uint32_t {
  Object,
  RegExpObject,
  StringObject,
  BooleanObject,
  NumberObject,
  PlainObject,
  Callable,
  ArrayObject,
  DateObject,
  ErrorObject,
  MathObject,
  String,
  Boolean,
  Number,
  Null,
  Undefined,
  Finite,
  NotANumber,
  Infinite,
  Integral,
  TypeofObject = 31,
};

}  // namespace torvi
