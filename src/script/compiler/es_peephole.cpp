// The code generator converts every operand and keeps every value; this takes out what turns out not to be needed.

#include <algorithm>

#include "script/compiler/es_emitter.h"

namespace torvi {
namespace {

using enum EsOpcode;

enum class Yield { Unknown, Primitive, Number, Boolean, String, Object };

Yield YieldOf(EsInstruction instruction) {
  const EsOpcode opcode = instruction.Opcode();
  if (opcode >= Subtract && opcode <= BitNot) return Yield::Number;
  if (opcode >= InstanceOf && opcode <= DeleteElement) return Yield::Boolean;
  switch (opcode) {
    case PushInt:
    case ToNumber:
    case Negate:
    case AddImmediate: return Yield::Number;
    case PushBoolean:
    case ToBoolean:
    case Not:
    case TestType:
    case DeleteName: return Yield::Boolean;
    case PushString:
    case ToString:
    case TypeOf: return Yield::String;
    case Add:
    case ToPrimitive:
    case ToPropertyKey: return Yield::Primitive;
    case PushRegExpLiteral:
    case NewObjectLiteral:
    case NewArrayLiteral:
    case MakeClosure:
    case PushThis:
    case ToObject: return Yield::Object;
    default: return Yield::Unknown;
  }
}

/// The low byte of the two words after PushDouble.
constexpr auto kFiller = static_cast<EsOpcode>(0xFF);

bool IsConstantPush(EsInstruction instruction) {
  switch (instruction.Opcode()) {
    case PushInt:
    case PushString:
    case PushNumberConstant:
    case PushBoolean:
    case PushNull:
    case PushUndefined: return true;
    default: return false;
  }
}

/// Whether a binary operator converts its left operand as `conversion` does, and its right one.
bool ConvertsBothOperands(EsInstruction conversion, EsOpcode operation) {
  return EsInfoOf(operation).pops == 2 && EsConversionLeftToOperator(conversion, operation);
}

/// The rewrites of the code around a conversion may bring it next to an operator that converts its operand itself,
/// or a constant's push away from it.
void DropConversionsBeforeOperators(std::vector<EsInstruction>& code) {
  for (size_t position = 0; position + 1 < code.size(); ++position) {
    const EsInstruction conversion = code[position];
    const EsOpcode next = code[position + 1].Opcode();
    const size_t after_push = position + 1 + (IsConstantPush(code[position + 1]) ? 1 : next == PushDouble ? 3 : 0);
    if (EsConversionLeftToOperator(conversion, next) || (after_push > position + 1 && after_push < code.size() &&
                                                         ConvertsBothOperands(conversion, code[after_push].Opcode())))
      code[position] = EsInstruction::Make(Nop);
  }
}

bool ChangesNothing(EsInstruction conversion, Yield operand) {
  switch (conversion.Opcode()) {
    case ToNumber: return operand == Yield::Number;
    case ToBoolean: return operand == Yield::Boolean;
    case ToString: return operand == Yield::String;
    case ToPropertyKey:
    case ToPrimitive: return operand != Yield::Unknown && operand != Yield::Object;
    case CheckType:
      return operand == Yield::Object && static_cast<EsTypeTest>(conversion.Operand()) == EsTypeTest::Object;
    case ToObject: return operand == Yield::Object;
    default: return false;
  }
}

std::optional<EsOpcode> OppositeOf(EsOpcode opcode) {
  constexpr std::pair<EsOpcode, EsOpcode> kOpposites[] = {
      {JumpIfTrueLong, JumpIfFalseLong}, {StrictEqual, StrictNotEqual}, {Equal, NotEqual}};
  for (const auto& [one, other] : kOpposites)
    if (opcode == one || opcode == other) return opcode == one ? other : one;
  return std::nullopt;
}

/// Rewrites the end of the code as it grows. A label mark matches no pattern, so nothing is moved across one. Every
/// rewrite makes the code shorter, so it is rewritten in place: what is written never passes what has been read.
class Peephole {
 public:
  Peephole(std::vector<EsInstruction>& code, std::span<EsCell* const> constants) : code_(code), constants_(constants) {}

  void Run() {
    for (size_t position = 0; position < code_.size(); ++position) Add(code_[position]);
    code_.resize(size_);
  }

 private:
  void Add(EsInstruction instruction) {
    code_[size_++] = instruction;
    while (size_ >= 2 && Rewrite()) continue;
  }

  /// Each group of patterns is tried only after an opcode that one of them ends with.
  bool Rewrite() {
    const EsOpcode last = Back(0).Opcode();
    if (!EndsSomePattern(last)) return false;
    if (last == Pop) return DropUnusedValue();
    if (DropConversion()) return true;
    const bool folds =
        last == Negate || last == Subtract || last == Not || last == JumpIfTrueLong || last == JumpIfFalseLong;
    if (folds) return FoldOperators();
    return last >= StrictEqual && last <= NotEqual && FuseTypeTest();
  }

  /// Whether a pattern below may end with the opcode: most instructions end none, and are passed at once. A new
  /// pattern adds its last opcode here.
  static bool EndsSomePattern(EsOpcode opcode) {
    switch (opcode) {
      case ToNumber:
      case ToBoolean:
      case ToString:
      case ToPropertyKey:
      case ToPrimitive:
      case CheckType:
      case ToObject:
      case GetProperty:
      case GetElement:
      case Pop:
      case Negate:
      case Subtract:
      case Not:
      case JumpIfTrueLong:
      case JumpIfFalseLong: return true;
      default: return (opcode >= StrictEqual && opcode <= NotEqual) || EsOperandHint(opcode).has_value();
    }
  }

  bool DropConversion() {
    if (ChangesNothing(Back(0), YieldOf(Back(1)))) return Replace(2, {Back(1)});
    // An operator that converts its operands itself, the left one first, needs no conversion of the right one, nor
    // of the left one when the right one is a constant, which no conversion can change.
    const EsOpcode operation = Back(0).Opcode();
    if (EsConversionLeftToOperator(Back(1), operation)) return Replace(2, {Back(0)});
    if (size_ >= 3 && IsConstantPush(Back(1)) && ConvertsBothOperands(Back(2), operation))
      return Replace(3, {Back(1), Back(0)});
    if (size_ >= 5 && EndsWith({PushDouble, kFiller, kFiller, operation}) && ConvertsBothOperands(Back(4), operation))
      return Replace(5, {Back(3), Back(2), Back(1), Back(0)});
    // GetProperty makes the same check, and reads from a primitive without wrapping it. So does GetElement, which
    // may check after a key that is a constant, and which makes its key primitive itself.
    if (EndsWith({ToObject, GetProperty})) return Replace(2, {Back(0)});
    if (EndsWith({ToPropertyKey, GetElement})) return Replace(2, {Back(0)});
    if (size_ >= 3 && operation == GetElement && Back(2).Opcode() == ToObject && IsConstantPush(Back(1)))
      return Replace(3, {Back(1), Back(0)});
    if (EndsWith({ToObject, Dup, GetProperty})) return Replace(3, {Back(1), Back(0)});
    return false;
  }

  bool DropUnusedValue() {
    if (EndsWith({Dup, PutName, Pop})) return Replace(3, {Back(1)});
    if (EndsWith({Dup, RotateDown3, PutProperty, Pop}) || EndsWith({Dup, RotateDown4, PutElement, Pop}))
      return Replace(4, {Back(1)});
    if (EndsWith({Dup, AddImmediate, PutName, Pop})) return Replace(4, {Back(2), Back(1)});
    if (EndsWith({Dup, RotateDown3, AddImmediate, PutProperty, Pop})) return Replace(5, {Back(2), Back(1)});
    return EndsWith({PushUndefined, Pop}) && Replace(2, {});
  }

  bool FoldOperators() {
    const EsInstruction last = Back(0);
    const EsInstruction before = Back(1);
    const bool can_negate = before.Immediate() != 0 && before.Immediate() >= -EsInstruction::kMaxImmediate;
    if (can_negate && (EndsWith({PushInt, Negate}) || EndsWith({PushInt, Subtract})))
      return Replace(2, {EsInstruction::Make(last.Opcode() == Negate ? PushInt : AddImmediate, -before.Immediate())});
    if (EndsWith({Not, Not})) return Replace(2, {});
    if (EndsWith({Not, JumpIfTrueLong}) || EndsWith({Not, JumpIfFalseLong}))
      return Replace(2, {EsInstruction::Make(*OppositeOf(last.Opcode()), last.Operand())});
    if (const auto opposite = OppositeOf(before.Opcode());
        opposite && YieldOf(before) == Yield::Boolean && last.Opcode() == Not)
      return Replace(2, {EsInstruction::Make(*opposite)});
    if (EndsWith({PushBoolean, JumpIfTrueLong}) || EndsWith({PushBoolean, JumpIfFalseLong})) {
      const bool taken = (before.Operand() != 0) == (last.Opcode() == JumpIfTrueLong);
      return taken ? Replace(2, {EsInstruction::Make(JumpLong, last.Operand())}) : Replace(2, {});
    }
    return false;
  }

  bool FuseTypeTest() {
    constexpr std::pair<WideView, EsTypeTest> kTests[] = {{u"string", EsTypeTest::String},
                                                          {u"undefined", EsTypeTest::Undefined},
                                                          {u"boolean", EsTypeTest::Boolean},
                                                          {u"number", EsTypeTest::Number}};
    const EsOpcode comparison = Back(0).Opcode();
    if (comparison < StrictEqual || comparison > NotEqual || !EndsWith({TypeOf, PushString, comparison})) return false;
    for (const auto& [name, test] : kTests) {
      if (static_cast<EsString*>(constants_[Back(1).Operand()])->Text() != name) continue;
      Replace(3, {EsInstruction::Make(TestType, static_cast<uint32_t>(test))});
      if (comparison == StrictNotEqual || comparison == NotEqual) code_[size_++] = EsInstruction::Make(Not);
      return true;
    }
    return false;
  }

  EsInstruction Back(size_t distance) const { return code_[size_ - 1 - distance]; }

  /// Compared from the last opcode back, where most patterns already differ.
  bool EndsWith(std::initializer_list<EsOpcode> opcodes) const {
    if (size_ < opcodes.size()) return false;
    const EsInstruction* word = code_.data() + size_;
    for (const EsOpcode* opcode = opcodes.end(); opcode != opcodes.begin();)
      if ((--word)->Opcode() != *--opcode) return false;
    return true;
  }

  /// Never longer than the words it replaces.
  bool Replace(size_t count, std::initializer_list<EsInstruction> replacement) {
    size_ -= count;
    for (const EsInstruction instruction : replacement) code_[size_++] = instruction;
    return true;
  }

  std::vector<EsInstruction>& code_;
  std::span<EsCell* const> constants_;
  size_t size_ = 0;  ///< Of the code rewritten so far.
};

}  // namespace

void EsEmitter::Optimise() {
  Peephole(code, constants).Run();
  DropConversionsBeforeOperators(code);
  ThreadJumps();
}

void EsEmitter::DropConversionsOfPrimitiveLocals(uint32_t first_local, std::optional<uint32_t> arguments_slot) {
  // Which variables are ever given a value that may be an object: what a call puts in, or an assignment of a value
  // whose kind is not known.
  std::vector<bool> may_hold_object;
  const auto mark = [&may_hold_object](uint32_t slot) {
    if (slot >= may_hold_object.size()) may_hold_object.resize(slot + 1);
    may_hold_object[slot] = true;
  };
  for (uint32_t slot = 0; slot < first_local; ++slot) mark(slot);
  if (arguments_slot) mark(*arguments_slot);
  for (size_t position = 0; position < code.size(); ++position) {
    const EsInstruction instruction = code[position];
    if (instruction.Opcode() != PutSlot || instruction.Count() != 0) continue;
    size_t source = position;
    while (source > 0 && code[source - 1].Opcode() == Dup) --source;
    const Yield assigned = source > 0 ? YieldOf(code[source - 1]) : Yield::Unknown;
    if (assigned == Yield::Unknown || assigned == Yield::Object) mark(instruction.Index());
  }
  const auto holds_primitive = [&may_hold_object](EsInstruction read) {
    return read.Opcode() == GetLocal &&
           (read.LocalSlot() >= may_hold_object.size() || !may_hold_object[read.LocalSlot()]);
  };
  // A primitive becomes a number without any effect, so its conversion may wait for the operator that takes it off
  // the stack, when that makes its operands numbers itself and only instructions of a known effect on the stack come
  // between.
  const auto makes_numbers = [](EsOpcode opcode) {
    return EsOperandHint(opcode) == EsHint::Number && (opcode < Less || opcode > GreaterOrEqual);
  };
  const auto converted_later = [&](size_t position) {
    for (uint32_t above = 0; position < code.size(); ++position) {
      const EsOpcode opcode = code[position].Opcode();
      const EsOpcodeInfo& info = EsInfoOf(opcode);
      if (info.operand == EsOperandKind::Invalid || info.operand == EsOperandKind::Call ||
          (info.operand >= EsOperandKind::Forward && info.operand <= EsOperandKind::Label))
        return false;
      if (info.pops > above) return makes_numbers(opcode);
      above += info.pushes - info.pops;
      if (opcode == PushDouble) position += EsEncodeDouble(0).size() - 1;
    }
    return false;
  };
  for (size_t position = 0; position + 1 < code.size(); ++position) {
    if (!holds_primitive(code[position])) continue;
    EsInstruction& next = code[position + 1];
    const bool waits = next.Opcode() == ToNumber && converted_later(position + 2);
    if (next.Opcode() == ToPrimitive || next.Opcode() == ToPropertyKey || waits) next = EsInstruction::Make(Nop);
  }
  // Nothing but the function's own code writes its variables, so the conversion of a left operand may wait past a
  // right one that is a variable for the operator that converts both itself, the left one first, and an element's
  // base for the read of the element.
  for (size_t position = 0; position + 2 < code.size(); ++position) {
    if (code[position + 1].Opcode() != GetLocal) continue;
    size_t operation = position + 2;
    while (operation + 1 < code.size() && code[operation].Opcode() == Nop) ++operation;
    const bool element_read = code[position].Opcode() == ToObject && code[operation].Opcode() == GetElement;
    if (ConvertsBothOperands(code[position], code[operation].Opcode()) || element_read)
      code[position] = EsInstruction::Make(Nop);
  }
  // So may an element's base and key for its write, which makes its key primitive itself, when the value as well as
  // the key is a variable or a constant.
  const auto past_nops = [this](size_t position) {
    while (position + 1 < code.size() && code[position].Opcode() == Nop) ++position;
    return position;
  };
  const auto simple_push = [](EsInstruction instruction) {
    return instruction.Opcode() == GetLocal || IsConstantPush(instruction);
  };
  for (size_t position = 0; position + 3 < code.size(); ++position) {
    if (code[position].Opcode() != ToObject) continue;
    const size_t key = past_nops(position + 1);
    if (!simple_push(code[key])) continue;
    const size_t after_key = past_nops(key + 1);
    const bool converts_key = code[after_key].Opcode() == ToPropertyKey;
    const size_t value = converts_key ? past_nops(after_key + 1) : after_key;
    if (!simple_push(code[value]) || value + 1 >= code.size() || code[past_nops(value + 1)].Opcode() != PutElement)
      continue;
    code[position] = EsInstruction::Make(Nop);
    if (converts_key) code[after_key] = EsInstruction::Make(Nop);
  }
}

void EsEmitter::ThreadJumps() {
  constexpr int kMaxHops = 4;
  const std::vector<size_t> labels = FindLabels();
  // Every function ends with a Return, so there is an instruction after any label.
  const auto landing = [&](EsInstruction branch) {
    size_t position = labels[branch.Operand()];
    while (code[position].Opcode() == kLabelMark) ++position;
    return code[position];
  };
  for (EsInstruction& branch : code) {
    const EsOpcode opcode = branch.Opcode();
    if (opcode == CallFinallyLong && landing(branch).Opcode() == ReturnFromFinally) branch = EsInstruction::Make(Nop);
    if (opcode != JumpLong && opcode != JumpIfTrueLong && opcode != JumpIfFalseLong) continue;
    for (int hop = 0; hop < kMaxHops && landing(branch).Opcode() == JumpLong; ++hop)
      branch = EsInstruction::Make(opcode, landing(branch).Operand());
  }
}

}  // namespace torvi
