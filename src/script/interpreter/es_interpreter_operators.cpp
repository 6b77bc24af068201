// The operators and conversions in their general form; the main loop has shortcuts for numbers.

#include "script/es_conversions.h"
#include "script/es_engine.h"
#include "script/interpreter/es_interpreter.h"

namespace torvi {
namespace {

// A value that isn't a number counts as NaN here, so Finite, Infinite and Integral turn it down
// without converting it: the string "5" is not Integral.
bool PassesTypeTest(EsValue value, EsTypeTest test) {
  const auto is_a = [&](EsClassId id) { return value.IsObject() && value.AsObject()->ClassId() == id; };
  const double number = value.IsNumber() ? value.AsNumber() : std::numeric_limits<double>::quiet_NaN();
  switch (test) {
    case EsTypeTest::Object: return value.IsObject();
    case EsTypeTest::RegExpObject: return is_a(EsClassId::RegExp);
    case EsTypeTest::StringObject: return is_a(EsClassId::String);
    case EsTypeTest::BooleanObject: return is_a(EsClassId::Boolean);
    case EsTypeTest::NumberObject: return is_a(EsClassId::Number);
    case EsTypeTest::PlainObject: return is_a(EsClassId::Object);
    case EsTypeTest::Callable: return EsIsCallable(value);
    case EsTypeTest::ArrayObject: return is_a(EsClassId::Array);
    case EsTypeTest::DateObject: return is_a(EsClassId::Date);
    case EsTypeTest::ErrorObject: return is_a(EsClassId::Error);
    case EsTypeTest::MathObject: return is_a(EsClassId::Math);
    case EsTypeTest::String: return value.IsString();
    case EsTypeTest::Boolean: return value.IsBoolean();
    case EsTypeTest::Number: return value.IsNumber();
    case EsTypeTest::Null: return value.IsNull();
    case EsTypeTest::Undefined: return value.IsUndefined();
    case EsTypeTest::Finite: return std::isfinite(number);
    case EsTypeTest::NotANumber: return std::isnan(number);
    case EsTypeTest::Infinite: return std::isinf(number);
    // Infinity equals its own truncation, so only the isfinite test keeps it out.
    case EsTypeTest::Integral: return std::isfinite(number) && number == std::trunc(number);
    case EsTypeTest::TypeofObject: return value.IsObject() && EsTypeOf(value) == EsPredefined().object_text;
  }
  // The operand is cast to a test unchecked; a number that names none ends here and fails.
  return false;
}

// Two strings compare by UTF-16 code units, any other pair as numbers: "10" is less than "9", but
// not less than 9. A NaN on either side makes the result unordered, so all four relational
// operators answer false. That is why none of them may be written as the negation of another.
std::partial_ordering Compare(EsValue a, EsValue b) {
  if (a.IsString() && b.IsString()) return a.AsString()->Text() <=> b.AsString()->Text();
  return EsToNumber(a) <=> EsToNumber(b);
}

EsValue Add(EsValue a, EsValue b) {
  // As in "item" + i: the number's text goes straight behind the string.
  if (a.IsString() && b.IsInt32()) return EsValue(EsString::Concat(*a.AsString(), EsIntegerText(b.AsInt32()).View()));
  // One string is enough to make this a concatenation: 1 + "2" gives "12", while true + 1 falls
  // through to the sum and gives 2.
  if (a.IsString() || b.IsString()) return EsValue(EsString::Concat(*EsToString(a), *EsToString(b)));
  return EsValue::Number(EsToNumber(a) + EsToNumber(b));
}

bool IsInstanceOf(EsValue value, EsValue constructor, EsPropertyAccess& access) {
  if (!constructor.IsObject() || constructor.AsObject()->ClassId() != EsClassId::Function)
    EsThrowError(EsErrorKind::TypeError);
  // The constructor is checked first, so a primitive on the left is false only for a real function
  // and a TypeError otherwise.
  if (!value.IsObject()) return false;
  // A read that yields no value counts as undefined, which ends in the TypeError below.
  const EsValue prototype = access.Get(*constructor.AsObject(), EsPredefined().prototype).value_or(EsValue());
  if (!prototype.IsObject()) EsThrowError(EsErrorKind::TypeError);
  // The walk starts at the value's prototype, not at the value, so F.prototype is not itself an
  // instance of F. It compares identities and runs out at null.
  const EsObject* ancestor = value.AsObject()->ResolveHost().Prototype();
  while (ancestor && ancestor != prototype.AsObject()) ancestor = ancestor->Prototype();
  return ancestor != nullptr;
}

// True only when the callee is the eval function of its own runtime and is called on that same
// runtime as its base. The same function under another base, or any other function, is an ordinary
// call.
bool IsGlobalEval(EsValue base, EsValue callee) {
  const EsFunction* function = EsObject::Cast<EsFunction>(callee);
  return function && function == &function->runtime.GetHelper(EsHelper::Eval) &&
         base.IsSame(EsValue(&function->runtime));
}

// Both operands arrive as int32_t; the operation's own parameter types decide whether the bits are
// then taken as signed or unsigned.
template <class Operation>
EsValue ApplyToBits(EsValue a, EsValue b, Operation operation) {
  return EsValue::Integer(operation(EsToInt32(a), EsToInt32(b)));
}

}  // namespace

// Works on the top of the stack, the left operand in Top(1) and the right one in Top(). Objects
// are dealt with before the switch, so the arithmetic and relational cases below it see
// primitives.
void EsInterpreter::ExecuteOperator(EsInstruction instruction) {
  const auto test = static_cast<EsTypeTest>(instruction.Operand());
  const auto answer = [this](bool truth) { Replace(2, EsValue::Boolean(truth)); };
  // An object added that the library's own methods make primitive at once, a String object above all, is converted
  // here, and the addition done, without running the instruction again.
  if (instruction.Opcode() == EsOpcode::Add && (Top(1).IsObject() || Top().IsObject()) && TryAddConverted(sp_)) {
    // The sum is already in the left operand's slot; only the right one has to go.
    --sp_;
    if (EsHeap::Get().IsOverThreshold()) steps_ = 0;
    return;
  }
  // The code may leave the conversion of an operand to the operator, which makes the left one primitive first.
  if (const std::optional<EsHint> hint = EsOperandHint(instruction.Opcode())) {
    const int count = EsInfoOf(instruction.Opcode()).pops;
    // Goes from the deepest operand up and converts one for each run of the instruction. For a - b
    // with two objects, the first run converts a, the second b, and the third subtracts. The order
    // shows, since a conversion may call the script's own valueOf.
    for (int depth = count - 1; depth >= 0; --depth)
      if (Top(depth).IsObject()) return ConvertAndRepeat(Top(depth), *hint);
  }
  switch (instruction.Opcode()) {
    case EsOpcode::ToObject: return Replace(1, EsValue(&ToObject(Top())));
    case EsOpcode::CheckType:
      if (!PassesTypeTest(Top(), test)) EsThrowError(EsErrorKind::TypeError);
      return;
    case EsOpcode::TestType: return Replace(1, EsValue::Boolean(PassesTypeTest(Top(), test)));
    case EsOpcode::TypeOf: return Replace(1, EsValue(EsTypeOf(Top())));
    case EsOpcode::Negate: return Replace(1, EsValue::Number(-EsToNumber(Top())));
    // Adds as numbers even when the operand is a string: "5" and an immediate of 1 give 6, not
    // "51".
    case EsOpcode::AddImmediate: return Replace(1, EsValue::Number(EsToNumber(Top()) + instruction.Immediate()));
    case EsOpcode::BitNot: return Replace(1, EsValue::Int32(~EsToInt32(Top())));
    case EsOpcode::Add:
      Replace(2, Add(Top(1), Top()));
      // Strings can be large, and garbage is collected only between slices.
      if (EsHeap::Get().IsOverThreshold()) steps_ = 0;
      return;
    case EsOpcode::Subtract: return Replace(2, EsValue::Number(EsToNumber(Top(1)) - EsToNumber(Top())));
    case EsOpcode::Multiply: return Replace(2, EsValue::Number(EsToNumber(Top(1)) * EsToNumber(Top())));
    case EsOpcode::Divide: return Replace(2, EsValue::Number(EsToNumber(Top(1)) / EsToNumber(Top())));
    case EsOpcode::BitAnd: return Replace(2, ApplyToBits(Top(1), Top(), std::bit_and()));
    case EsOpcode::BitOr: return Replace(2, ApplyToBits(Top(1), Top(), std::bit_or()));
    case EsOpcode::BitXor: return Replace(2, ApplyToBits(Top(1), Top(), std::bit_xor()));
    case EsOpcode::ShiftLeft:
      // The mask keeps the count within 0 to 31, as C++ leaves larger or negative shifts
      // undefined: 1 << 33 shifts by 1 and gives 2.
      return Replace(2, ApplyToBits(Top(1), Top(), [](int32_t a, int32_t b) { return a << (b & 31); }));
    case EsOpcode::ShiftRight:
      return Replace(2, ApplyToBits(Top(1), Top(), [](int32_t a, int32_t b) { return a >> (b & 31); }));
    case EsOpcode::ShiftRightUnsigned:
      // Taking the left operand as uint32_t brings in zeros from the top: -1 >>> 28 is 15, where
      // the signed shift gives -1.
      return Replace(2, ApplyToBits(Top(1), Top(), [](uint32_t a, int32_t b) { return a >> (b & 31); }));
    // fmod keeps the sign of the dividend, as the language asks: -5 % 3 is -2. A divisor of 0
    // gives NaN.
    case EsOpcode::Remainder: return Replace(2, EsValue::Number(std::fmod(EsToNumber(Top(1)), EsToNumber(Top()))));
    case EsOpcode::Less: return answer(Compare(Top(1), Top()) < 0);
    case EsOpcode::LessOrEqual: return answer(Compare(Top(1), Top()) <= 0);
    case EsOpcode::Greater: return answer(Compare(Top(1), Top()) > 0);
    case EsOpcode::GreaterOrEqual: return answer(Compare(Top(1), Top()) >= 0);
    case EsOpcode::StrictEqual: return answer(EsStrictEqual(Top(1), Top()));
    case EsOpcode::StrictNotEqual: return answer(!EsStrictEqual(Top(1), Top()));
    case EsOpcode::Equal: return Equal(true);
    case EsOpcode::NotEqual: return Equal(false);
    case EsOpcode::InstanceOf: return answer(IsInstanceOf(Top(1), Top(), access_));
    case EsOpcode::TestGlobalEval: return answer(IsGlobalEval(Top(1), Top()));
    default: return Convert(instruction);
  }
}

void EsInterpreter::Convert(EsInstruction instruction) {
  const EsOpcode opcode = instruction.Opcode();
  EsValue& value = Top();
  // Comes before the operand is looked at, so an object is converted whatever the flag says. The
  // repeated instruction then finds a primitive: with a valueOf that returns "5", ToNumber first
  // leaves "5" and on the second run makes it 5.
  if (value.IsObject()) {
    const auto asked = static_cast<EsHint>(instruction.Operand());
    return ConvertAndRepeat(value, opcode == EsOpcode::ToPrimitive ? asked
                                   : opcode == EsOpcode::ToNumber  ? EsHint::Number
                                                                   : EsHint::String);
  }
  // With this flag a primitive stays as it is, so a string can still reach a later operator as a
  // string.
  if (instruction.Operand() == kEsConvertObjectsOnly) return;
  if (opcode == EsOpcode::ToString) value = EsValue(EsToString(value));
  if (opcode == EsOpcode::ToNumber) value = EsValue::Number(EsToNumber(value));
}

/// ECMA-262 §11.9.3.
void EsInterpreter::Equal(bool wanted) {
  EsValue& a = Top(1);
  EsValue& b = Top();
  bool equal;
  // Has to come before the numeric comparison: null equals undefined and nothing else, yet as a
  // number it is 0 and would equal 0.
  if (a.IsNullOrUndefined() || b.IsNullOrUndefined())
    equal = a.IsNullOrUndefined() && b.IsNullOrUndefined();
  else if (a.IsObject() != b.IsObject())
    return ConvertAndRepeat(a.IsObject() ? a : b, EsHint::Default);
  else if (a.IsObject() || (a.IsString() && b.IsString()))
    equal = EsStrictEqual(a, b);
  else
    equal = EsToNumber(a) == EsToNumber(b);
  // Reached with primitives or two objects. For NaN != NaN, equal is false and so is wanted, which
  // gives true.
  Replace(2, EsValue::Boolean(equal == wanted));
}

}  // namespace torvi
