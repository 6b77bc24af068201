// The instructions that do the work of a library function. Precompiled files may use any of them; the compiler needs
// only NewError and NewObjectOfClass.

#include <algorithm>

#include "foundation/time/calendar.h"
#include "foundation/time/clock.h"
#include "foundation/time/date_text.h"
#include "script/interpreter/es_interpreter.h"
#include "script/library/es_native.h"

namespace torvi {
namespace {

using Op = EsOpcode;

/// An instruction that is a library function, or a method whose this is the first operand.
struct Twin {
  EsOpcode opcode;
  // A reference to the table itself, since ExecuteIntrinsic tells methods from plain functions by
  // its address.
  const EsNativeTable& table;
  std::string_view name;
};

// These must stay references: a copy would have another address, and its entries would no longer
// be seen as methods.
const EsNativeTable& kString = kEsStringNatives.methods;
const EsNativeTable& kNumber = kEsNumberNatives.methods;
const EsNativeTable& kRegExp = kEsRegExpNatives.methods;
const EsNativeTable& kMath = kEsMathFunctions;

// Searched from the front by opcode, and the library's own function then does the work, so
// instruction and function cannot drift apart. An opcode without an entry goes to Compute. A new
// method from a table other than kString, kNumber or kRegExp also needs that table added to
// is_method, or its this would be passed as an argument.
const Twin kTwins[] = {
    {Op::ParseInt, kEsGlobalFunctions, "parseInt"},
    {Op::ParseFloat, kEsGlobalFunctions, "parseFloat"},
    {Op::StringToLowerCase, kString, "toLowerCase"},
    {Op::StringToUpperCase, kString, "toUpperCase"},
    {Op::StringCharAt, kString, "charAt"},
    {Op::StringCharCodeAt, kString, "charCodeAt"},
    {Op::StringIndexOf, kString, "indexOf"},
    {Op::StringLastIndexOf, kString, "lastIndexOf"},
    {Op::StringSubstring, kString, "substring"},
    {Op::StringFromCharCode, kEsStringNatives.statics, "fromCharCode"},
    {Op::RegExpExec, kRegExp, "exec"},
    {Op::RegExpCompile, kRegExp, "compile"},
    {Op::NumberToPrecision, kNumber, "toPrecision"},
    {Op::NumberToFixed, kNumber, "toFixed"},
    {Op::NumberToExponential, kNumber, "toExponential"},
    {Op::NumberToRadixString, kNumber, "toString"},
    {Op::MathMax, kMath, "max"},
    {Op::MathMin, kMath, "min"},
    {Op::MathAbs, kMath, "abs"},
    {Op::MathFloor, kMath, "floor"},
    {Op::MathAcos, kMath, "acos"},
    {Op::MathAsin, kMath, "asin"},
    {Op::MathAtan, kMath, "atan"},
    {Op::MathAtan2, kMath, "atan2"},
    {Op::MathCeil, kMath, "ceil"},
    {Op::MathCos, kMath, "cos"},
    {Op::MathExp, kMath, "exp"},
    {Op::MathLog, kMath, "log"},
    {Op::MathPow, kMath, "pow"},
    {Op::MathRandom, kMath, "random"},
    {Op::MathRound, kMath, "round"},
    {Op::MathSin, kMath, "sin"},
    {Op::MathSqrt, kMath, "sqrt"},
    {Op::MathTan, kMath, "tan"},
};

constexpr std::pair<EsOpcode, EsDateField> kDateFields[] = {
    {Op::DateYearFromTime, EsDateField::FullYear}, {Op::DateMonthFromTime, EsDateField::Month},
    {Op::DateDateFromTime, EsDateField::Date},     {Op::DateWeekDay, EsDateField::WeekDay},
    {Op::DateHourFromTime, EsDateField::Hours},    {Op::DateMinFromTime, EsDateField::Minutes},
    {Op::DateSecFromTime, EsDateField::Seconds},   {Op::DateMsFromTime, EsDateField::Milliseconds},
};

// The two time formats share one entry of EsDateFormat, while the dates have a separate locale
// form.
constexpr std::pair<EsOpcode, EsDateFormat> kDateFormats[] = {
    {Op::DateToString, EsDateFormat::WithOffset},     {Op::DateToUTCString, EsDateFormat::Utc},
    {Op::DateToDateString, EsDateFormat::Date},       {Op::DateToTimeString, EsDateFormat::Time},
    {Op::DateToLocaleString, EsDateFormat::Locale},   {Op::DateToLocaleDateString, EsDateFormat::LocaleDate},
    {Op::DateToLocaleTimeString, EsDateFormat::Time},
};

// The last stop for an opcode: date fields by table, the rest by the switch, and anything unknown
// aborts. Integer results come back as double, which holds every int32 and uint32 exactly.
double ComputeNumber(EsOpcode opcode, const EsCall& operands) {
  const auto number = [&](size_t index) { return EsToNumber(operands[index]); };
  for (const auto& [each, field] : kDateFields)
    if (each == opcode) return EsDateFieldOf(number(0), field);
  switch (opcode) {
    case Op::ToInteger: return EsToInteger(operands[0]);
    case Op::ToInt32: return EsToInt32(operands[0]);
    case Op::ToUint32: return EsToUint32(operands[0]);
    // Takes the size of the first operand and the sign of the second, so that code can tell -0
    // from 0: 1 with -0 gives -1.
    case Op::CopySign: return std::copysign(number(0), number(1));
    case Op::StringLength: return EsToString(operands[0])->Length();
    case Op::DateNow: return CurrentTimeMs();
    case Op::DateUtcFromLocal: return EsUtcFromLocal(number(0));
    case Op::DateLocalTime: return EsLocalTime(number(0));
    case Op::DateMakeDate: return MakeDate(number(0), number(1));
    case Op::DateMakeDay: return MakeDay(number(0), number(1), number(2));
    case Op::DateMakeTime: return MakeTime(number(0), number(1), number(2), number(3));
    case Op::DateParse: return DateTimeParse(EsToString(operands[0])->Text());
    case Op::DateTimeClip: return TimeClip(number(0));
    case Op::DateDay: return DayFromTime(number(0));
    // The day is rounded down, so the rest is not negative before 1970 either: for -1 the day is
    // -1 and the result 86399999.
    case Op::DateTimeWithinDay: return number(0) - DayFromTime(number(0)) * kMsPerDay;
    default: RaiseError(EsStatusAbort);
  }
}

// Makes the object with a starting value of its class, such as the invalid time NaN for a Date. A
// selector without a case here, MathObject for one, gets a plain object.
EsObject* NewObjectOfClass(EsRuntime& runtime, EsTypeTest selector) {
  switch (selector) {
    case EsTypeTest::StringObject:
      return runtime.CreateWrapperObject(EsStandardClass::String, EsValue(EsPredefined().empty));
    case EsTypeTest::BooleanObject:
      return runtime.CreateWrapperObject(EsStandardClass::Boolean, EsValue::Boolean(false));
    case EsTypeTest::NumberObject: return runtime.CreateWrapperObject(EsStandardClass::Number, EsValue::Int32(0));
    case EsTypeTest::DateObject: return runtime.CreateWrapperObject(EsStandardClass::Date, EsValue::NaN());
    case EsTypeTest::ArrayObject: return runtime.NewArray();
    case EsTypeTest::ErrorObject:
      return EsObject::Create(runtime.GetPrototype(EsStandardClass::Error), EsClassId::Error);
    default: return runtime.NewObject();
  }
}

EsObject* NewRegExp(EsRuntime& runtime, EsValue pattern, EsValue flags) {
  EsObject* const prototype = runtime.GetPrototype(EsStandardClass::RegExp);
  // The view points into a string that may have no other holder. It lasts because garbage is
  // collected only between slices, and this runs within one.
  const WideView letters = flags.IsUndefined() ? u"" : EsToString(flags)->Text();
  // A pattern that is already a regular expression is cloned rather than turned into text and
  // compiled again.
  const EsRegExpObject* original = EsObject::Cast<EsRegExpObject>(pattern);
  if (!original) return EsRegExpObject::Create(prototype, *EsToString(pattern), letters);
  // Without flags the clone stays as global as the original; with flags the letter g alone
  // decides. So a copy of /a/g is global, but with "i" as flags it is not.
  return original->Clone(prototype, flags.IsUndefined() ? original->IsGlobal() : letters.find(u'g') != letters.npos);
}

// Does the work for opcodes that have no library function in kTwins. Date formats are looked up
// first, then come the results that aren't numbers, and the rest goes to ComputeNumber.
EsValue Compute(EsInstruction instruction, const EsCall& operands) {
  EsRuntime& runtime = operands.runtime;
  const auto text = [&](size_t index) { return EsToString(operands[index])->Text(); };
  // A conversion that returns no string reaches the script as null, not as an exception, so the
  // calling code has to test for it.
  const auto text_or_null = [](EsString* string) { return string ? EsValue(string) : EsValue::Null(); };
  for (const auto& [opcode, format] : kDateFormats)
    if (opcode == instruction.Opcode()) return EsValue(EsFormatDate(EsToNumber(operands[0]), format));
  switch (instruction.Opcode()) {
    case Op::NewError:
      return EsValue(
          runtime.NewError(static_cast<EsErrorKind>(instruction.Count()), EsValue(EsString::FromText(u"Error"))));
    case Op::NewObjectOfClass:
      return EsValue(NewObjectOfClass(runtime, static_cast<EsTypeTest>(instruction.Operand())));
    case Op::NewRegExp: return EsValue(NewRegExp(runtime, operands[0], operands[1]));
    case Op::UriEncode: return text_or_null(EsUriEncode(text(0), text(1)));
    case Op::UriDecode: return text_or_null(EsUriDecode(text(0), text(1)));
    // The cast keeps the low 16 bits: 65601 is treated as 65, the letter A.
    case Op::IsEscapeSafeChar: return EsValue::Boolean(EsIsEscapeSafe(static_cast<char16_t>(EsToUint32(operands[0]))));
    case Op::PushCodeText: return EsValue(EsString::FromText(kEsCodeText));
    // The operands are text, start, text, start and a shared length, which is why range takes the
    // index of a text and finds its start one further on.
    case Op::StringCompareRange: {
      const auto range = [&](size_t index) {
        // substr throws if the start lies past the end, so the start is clamped first; a length
        // that is too long is simply cut. With start 2 and length 3, "abcdef" gives "cde" and
        // "xxcd" gives "cd".
        return text(index).substr(EsClampPosition(operands[index + 1], static_cast<uint32_t>(text(index).size())),
                                  EsToUint32(operands[4]));
      };
      // Only the sign of the result has a meaning: negative, zero or positive as the first range
      // sorts before, with or after the second.
      return EsValue::Int32(range(0).compare(range(2)));
    }
    case Op::GetObjectInfo: {
      const EsObject& object = runtime.ToObject(operands[0]);
      if (static_cast<EsObjectInfo>(instruction.Operand()) == EsObjectInfo::ClassName)
        return EsValue(EsString::FromAscii(object.GetClassName()));
      // The class name of a host's object may be read, its prototype not, so this test stands
      // between the two.
      if (object.HasHost()) EsThrowError(EsErrorKind::TypeError);
      return object.Prototype() ? EsValue(object.Prototype()) : EsValue::Null();
    }
    case Op::SetPrototype: {
      // A host's prototype is part of what keeps its origin's objects apart.
      EsObject& object = runtime.ToObject(operands[0]);
      if (object.HasHost()) EsThrowError(EsErrorKind::TypeError);
      // Any value that isn't an object, null included, leaves the object without a prototype.
      object.SetPrototype(operands[1].IsObject() ? operands[1].AsObject() : nullptr);
      return {};
    }
    default: return EsValue::Number(ComputeNumber(instruction.Opcode(), operands));
  }
}

}  // namespace

void EsInterpreter::ExecuteIntrinsic(EsInstruction instruction) {
  const EsOpcode opcode = instruction.Opcode();
  const EsOpcodeInfo& info = EsInfoOf(opcode);
  // A view of the operands where they lie, deepest first. They stay on the stack until the result
  // is ready, so that the instruction can run again.
  std::span<const EsValue> operands(sp_ - info.pops, sp_);
  // A negative digit count stands for none given. The operand is dropped, and toExponential then
  // writes as many digits as the number needs.
  if (opcode == Op::NumberToExponential && EsToNumber(operands[1]) < 0) operands = operands.first(1);

  const Twin* twin = std::ranges::find(kTwins, opcode, &Twin::opcode);
  const EsNative* native = twin == std::end(kTwins) ? nullptr : EsFindNative(twin->table, twin->name);
  // For a method the first operand becomes this and is cut from the arguments, as is_method counts
  // as 1 in subspan. StringCharAt on "abc" and 1 passes "abc" as this and 1 as the argument;
  // MathMax on 3 and 5 passes both as arguments.
  const bool is_method = native && (&twin->table == &kString || &twin->table == &kNumber || &twin->table == &kRegExp);
  EsCall call(*this, *Current().runtime, is_method ? operands[0] : EsValue(), operands.subspan(is_method),
              native ? native->selector : 0, false);
  EsValue result = native ? native->body(call) : Compute(instruction, call);
  // The function wants to go on in the next slice. Nothing has been popped yet, so the repeated
  // instruction finds its operands in place.
  if (call.GetRequest() == EsCall::Request::NextSlice) return RepeatAfter(Stop::SliceEnd);
  // Any other request needs something that cannot be done from within an instruction, so it ends
  // as a TypeError and the result is not used.
  if (call.GetRequest() != EsCall::Request::None) EsThrowError(EsErrorKind::TypeError);

  // Without a match the result isn't an object and passes through as it is, whatever the mode.
  if (opcode == Op::RegExpExec && result.IsObject()) {
    const auto mode = static_cast<EsRegExpExecMode>(instruction.Mode());
    // Relies on the exec that has just run having set last_match_, so no other match may come
    // between. For /b+/ on "abbc", Position gives 1, Text gives "bb", and any other mode keeps the
    // whole match array.
    if (mode == EsRegExpExecMode::Position) result = EsValue::Int32(last_match_[0]->start);
    if (mode == EsRegExpExecMode::Text) result = result.AsObject()->GetQuietly(EsKey(0u));
  }
  // The operands go only now that nothing can fail or repeat any more. An opcode that pushes
  // nothing drops its result.
  sp_ -= info.pops;
  if (info.pushes > 0) Push(result);
}

}  // namespace torvi
