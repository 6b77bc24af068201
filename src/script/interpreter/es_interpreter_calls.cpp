#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <new>
#include <span>
#include <vector>

#include "script/compiler/es_compiler.h"
#include "script/compiler/es_data_literal.h"
#include "script/es_conversions.h"
#include "script/es_engine.h"
#include "script/interpreter/es_interpreter.h"
#include "script/library/es_native.h"
#include "script/objects/es_hosted_object.h"

namespace torvi {
namespace {

char LetterFor(std::string_view signature, size_t index) {
  return signature.empty() ? '-' : signature[std::min(index, signature.size() - 1)];
}

constexpr size_t kNothingToConvert = SIZE_MAX;

/// The first of the values of a call, this then the arguments, that is an object the signature wants a primitive of.
size_t FirstToConvert(std::span<const EsValue> values, std::string_view signature) {
  for (size_t index = 0; index < values.size(); ++index) {
    if (!values[index].IsObject()) continue;
    const char letter = LetterFor(signature, index);
    if (letter == 't' && values.size() == 1) continue;
    if (letter == 's' || letter == 'S' || letter == 't' || letter == 'n') return index;
  }
  return kNothingToConvert;
}

EsExportedValue ExportAs(char letter, EsValue value) {
  if (letter == 's' || (letter == 'S' && !value.IsNull()))
    return EsExportedValue(std::in_place_type<WideString>, EsToString(value)->Text());
  if (letter == 'n') return EsToNumber(value);
  if (letter == 'b') return EsToBoolean(value);
  return EsValueExport(value);
}

/// The arguments of a host call in their exported form. Most calls pass a few, which then need no block of their
/// own; only the values a call passes are made, as clearing room for the rest costs more than a short call does.
class ExportedArguments {
 public:
  explicit ExportedArguments(size_t count) : count_(count) {
    if (count > kInline) more_.resize(count);
  }
  ExportedArguments(const ExportedArguments&) = delete;
  ExportedArguments& operator=(const ExportedArguments&) = delete;
  ~ExportedArguments() {
    if (count_ <= kInline) std::destroy_n(InlineValues(), made_);
  }

  /// Made where it is kept, so that a text passed is not moved again on its way.
  template <class Make>
  void Set(size_t index, Make make) {
    if (count_ > kInline) {
      more_[index] = make();
    } else {
      ::new (static_cast<void*>(InlineValues() + index)) EsExportedValue(make());
      made_ = index + 1;
    }
  }
  /// Good once every value up to the count is set.
  std::span<const EsExportedValue> All() const {
    return count_ > kInline ? std::span<const EsExportedValue>(more_)
                            : std::span<const EsExportedValue>(InlineValues(), made_);
  }

 private:
  static constexpr size_t kInline = 4;

  EsExportedValue* InlineValues() { return std::launder(reinterpret_cast<EsExportedValue*>(room_)); }
  const EsExportedValue* InlineValues() const { return std::launder(reinterpret_cast<const EsExportedValue*>(room_)); }

  size_t count_;
  size_t made_ = 0;
  alignas(EsExportedValue) std::byte room_[kInline * sizeof(EsExportedValue)];
  std::vector<EsExportedValue> more_;
};

/// The library's own valueOf or toString that `object` has by `name`, reached without a host or an accessor, with
/// the object that holds it and its place there: each gives its value without running script or changing anything,
/// so that a conversion may call it at once.
struct LibraryMethod {
  const EsFunction* function = nullptr;
  EsObject* holder = nullptr;
  uint32_t position = 0;
};

LibraryMethod LibraryConversion(EsObject& object, const EsAtom* name, std::string_view text) {
  for (EsObject* holder = &object; holder; holder = holder->Prototype()) {
    if (holder->HasHost()) return {};
    if (const EsSlot slot = holder->Properties().Find(name)) {
      if (slot.value->IsInternal()) return {};
      const EsFunction* const function = EsObject::Cast<EsFunction>(*slot.value);
      if (!function || !function->native || function->native->name != text) return {};
      return {function, holder, static_cast<uint32_t>(slot.value - &holder->Properties().SlotAt(0))};
    }
  }
  return {};
}

/// Where the values end once copied to `to`: a few of them, one by one, which costs less than a call of memmove.
EsValue* CopyFew(std::span<const EsValue> values, EsValue* to) {
  for (const EsValue value : values) *to++ = value;
  return to;
}

/// The method that the kept conversion found first, when it holds for the object: one of the same shape, at the same
/// version, and prototype, in the same generation of kept reads, as each prototype on the way to the holder is
/// watched; and the holder's slot still holds the method, as a write of a value moves no generation.
[[gnu::always_inline]] inline const EsFunction* KeptConversionFor(const EsKeptConversion& kept, EsObject& object) {
  const EsShape* const shape = object.Properties().Shape();
  if (kept.generation != EsCachedRead::Generation() || kept.shape != shape || kept.prototype != object.Prototype() ||
      object.HasHost() || (shape && shape->Version() != kept.version))
    return nullptr;
  const EsValue held = kept.holder->Properties().SlotAt(kept.position);
  return held.IsObject() && held.AsObject() == kept.method ? kept.method : nullptr;
}

/// Keeps the first method that the conversion of the object found on one of its prototypes, for the next object of
/// its shape and prototype.
void KeepConversion(EsKeptConversion& kept, EsObject& object, const LibraryMethod& found) {
  if (!found.function || found.holder == &object) return;
  for (EsObject* each = object.Prototype(); each; each = each->Prototype()) {
    each->Properties().Watch();
    if (each == found.holder) break;
  }
  const EsShape* const shape = object.Properties().Shape();
  kept = {EsCachedRead::Generation(),
          shape,
          shape ? shape->Version() : 0,
          object.Prototype(),
          found.function,
          found.holder,
          found.position};
}

}  // namespace

void EsInterpreter::Call(EsInstruction instruction) {
  const bool constructs =
      instruction.Opcode() == EsOpcode::Call && static_cast<EsCallKind>(instruction.Count()) == EsCallKind::Construct;
  if ((constructs && TryQuickConstruct(instruction)) || TryCallNative(instruction) != NativeCall::NotTaken) return;
  const bool has_list = instruction.Opcode() == EsOpcode::CallWithArgumentList;
  const bool construct = !has_list && static_cast<EsCallKind>(instruction.Count()) == EsCallKind::Construct;
  if (Current().pending_argument_count == Frame::kNone) {
    if (!TakeStep()) return;
    Current().pending_argument_count = has_list ? 1 : static_cast<int>(instruction.Index());
    if (has_list) SpreadArgumentList();
  }

  while (true) {
    const int count = Current().pending_argument_count;
    EsValue& callee = Top(count + Current().pending_kept_count + 1);
    if (EsFunction* function = EsObject::Cast<EsFunction>(callee)) {
      if (construct && !function->is_constructor) break;
      if (!function->native)
        return EnterFunction(*function, count, construct ? Frame::Kind::Construct : Frame::Kind::Call);
      if (CallNative(*function, construct)) return;
    } else if (EsObject::Cast<EsRegExpObject>(callee) && !construct) {
      Top(count) = callee;
      callee = callee.AsObject()->GetQuietly(EsPredefined().exec);
      if (EsObject::Cast<EsRegExpObject>(callee)) break;
    } else if (callee.IsObject() && callee.AsObject()->ClassId() == EsClassId::Function) {
      EsObject& target = callee.AsObject()->ResolveHost();
      if (target.HasHost()) return CallHost(static_cast<EsHostedObject&>(target), construct);
      callee = EsValue(&target);
    } else {
      break;
    }
  }
  EsThrowError(EsErrorKind::TypeError);
}

/// A construction by a built-in constructor whose quick course takes its arguments as they are, when the slice has a
/// step left: the object takes the place of the callee. Out of line, as most calls that come here are not such.
bool EsInterpreter::TryQuickConstruct(EsInstruction instruction) {
  if (steps_ <= 0 || Current().pending_argument_count != Frame::kNone) return false;
  const uint32_t count = instruction.Index();
  EsValue* const base = sp_ - count - 2;
  const EsFunction* const function = EsObject::Cast<EsFunction>(base[0]);
  if (!function || !function->native || !function->native->quick_construct || !function->is_constructor) return false;
  const std::optional<EsValue> made =
      function->native->quick_construct(function->runtime, std::span<const EsValue>(base + 2, count));
  if (!made) return false;
  --steps_;
  sp_ = base;
  Push(*made);
  if (EsHeap::Get().IsOverThreshold()) steps_ = 0;
  return true;
}

/// A plain call or construction of a native function whose this and arguments need no script to convert them, when
/// the slice has a step left: the body runs at once and its result takes the place of the callee, or what it asks for
/// is done.
EsInterpreter::NativeCall EsInterpreter::TryCallNative(EsInstruction instruction) {
  if (instruction.Opcode() != EsOpcode::Call || steps_ <= 0) return NativeCall::NotTaken;
  Frame& frame = Current();
  if (frame.pending_argument_count != Frame::kNone) return NativeCall::NotTaken;
  const bool construct = static_cast<EsCallKind>(instruction.Count()) == EsCallKind::Construct;
  const uint32_t count = instruction.Index();
  EsValue* const base = sp_ - count - 2;
  EsFunction* const function = EsObject::Cast<EsFunction>(base[0]);
  if (!function || !function->native || (construct && !function->is_constructor)) return NativeCall::NotTaken;
  const EsNative& native = *function->native;
  const std::span<EsValue> values(base + 1, count + 1);
  if (FirstToConvert(values, native.signature) != kNothingToConvert) return NativeCall::NotTaken;
  --steps_;
  frame.pending_argument_count = static_cast<int>(count);
  if ((native.signature.starts_with('s') || native.signature.starts_with('t')) && values.front().IsNullOrUndefined())
    values.front() = EsValue(&function->runtime);
  EsCall call(*this, function->runtime, values.front(), values.subspan(1), native.selector, construct);
  const EsValue result = native.body(call);
  if (call.GetRequest() != EsCall::Request::None) {
    if (!AnswerNative(call, *function, values)) Call(instruction);
    return NativeCall::Asked;
  }
  frame.pending_argument_count = Frame::kNone;
  sp_ = base;
  Push(result);
  if (EsHeap::Get().IsOverThreshold()) steps_ = 0;
  return NativeCall::Done;
}

/// False when the native has put another callee in its place.
bool EsInterpreter::CallNative(EsFunction& function, bool construct) {
  const int count = Current().pending_argument_count;
  const int kept = Current().pending_kept_count;
  // This, the arguments, then what the body kept.
  const std::span<EsValue> values(&Top(count + kept), sp_);
  const std::string_view signature = function.native->signature;
  if ((signature.starts_with('s') || signature.starts_with('t')) && values.front().IsNullOrUndefined())
    values.front() = EsValue(&function.runtime);
  // A native that keeps values has run before in this call, with this and the arguments as it needs them.
  if (kept == 0 && !CoerceArguments(values.first(count + 1), signature)) return true;

  EsCall call(*this, function.runtime, values.front(), values.subspan(1, count), function.native->selector, construct);
  call.kept = values.last(kept);
  const EsValue result = function.native->body(call);
  if (call.GetRequest() == EsCall::Request::None) {
    CompleteCall(result);
    return true;
  }
  return AnswerNative(call, function, values);
}

/// What a native body asked for besides its result, with the values of its call: this, its arguments and what it
/// kept. False when the native has put another callee in its place.
bool EsInterpreter::AnswerNative(const EsCall& call, EsFunction& function, std::span<EsValue> values) {
  const int count = Current().pending_argument_count;
  switch (call.GetRequest()) {
    case EsCall::Request::None: break;
    case EsCall::Request::FallBack: EnterFunction(function, count, Frame::Kind::Call); break;
    case EsCall::Request::ConvertToNumber: ConvertAndRepeat(values[1 + call.GetRequestIndex()], EsHint::Number); break;
    case EsCall::Request::ConvertToString: ConvertAndRepeat(values[1 + call.GetRequestIndex()], EsHint::String); break;
    case EsCall::Request::NextSlice:
      if (call.Keeps()) KeepForNative(call.ToKeep(), 0);
      RepeatAfter(Stop::SliceEnd);
      break;
    case EsCall::Request::CallBack: CallBackFromNative(call); break;
    case EsCall::Request::Suspend: RepeatAfter(Stop::Suspended); break;
    case EsCall::Request::CallThis: DropCallee(1); return false;
    case EsCall::Request::CallFirstArgument: DropCallee(2); return false;
    case EsCall::Request::ApplyFirstArgument:
    case EsCall::Request::ApplyThis:
      DropCallee(call.GetRequest() == EsCall::Request::ApplyThis ? 1 : 2);
      SpreadArgumentList();
      // apply() can be made to apply itself for ever.
      if (steps_ > 0) return Charge(1), false;
      RepeatAfter(Stop::SliceEnd);
  }
  return true;
}

/// Puts what a native keeps, and `extra` places after it, in place of what it kept before.
void EsInterpreter::KeepForNative(std::span<const EsValue> keep, uint32_t extra) {
  Frame& frame = Current();
  sp_ -= frame.pending_kept_count;
  if (keep.data() == sp_) {
    sp_ += keep.size();
    EnsureStack(extra);
  } else {
    EnsureStack(keep.size() + extra);
    sp_ = std::ranges::copy(keep, sp_).out;
  }
  sp_ = std::fill_n(sp_, extra, EsValue());
  frame.pending_kept_count = static_cast<uint8_t>(keep.size() + extra);
}

/// The native's call instruction runs again once the function has returned into the place after what it keeps. A
/// native may call back once for each of many matches or elements, so the room for all of it is made at once, and a
/// function whose variables live on the stack gets its frame without the general course: each argument is written
/// straight to its place, a parameter's slot or, past them, above the variables.
[[gnu::always_inline]] inline void EsInterpreter::EnterCallBack(const EsCall& call) {
  EsFunction& function = *call.CallBackFunction();
  EsFunctionCode& code = *function.code;
  const std::span<const EsValue> keep = call.ToKeep();
  const std::span<const EsValue> arguments = call.CallBackArguments();
  const auto count = static_cast<uint32_t>(arguments.size());
  Frame& caller = Current();
  --caller.pc;
  sp_ -= caller.pending_kept_count;
  const size_t room = 3 + count + std::max<uint32_t>(code.variable_count, code.temporary_count) + code.max_stack_depth;
  // What a resumed native keeps is most often in its place already.
  if (keep.data() == sp_) {
    sp_ += keep.size();
    EnsureStack(room);
  } else {
    EnsureStack(keep.size() + room);
    sp_ = CopyFew(keep, sp_);
  }
  EsValue* const result = sp_;
  *result = EsValue();
  caller.pending_kept_count = static_cast<uint8_t>(keep.size() + 1);
  EsValue* const base = result + 1;
  base[0] = EsValue(&function);
  base[1] = EsValue::Null();
  EsValue* const locals = base + 2;
  Frame* callee;
  // Where the list of frames has room under the limit, the frame is made there, and the list stays where it is.
  if (code.HasSlotsOnStack() && std::to_address(frames_.end()) < frame_room_end_) {
    const uint32_t local_count = code.variable_count;
    ChargeValues(local_count);
    const uint32_t bound = std::min<uint32_t>(count, code.parameter_count);
    CopyFew(arguments.first(bound), locals);
    std::fill(locals + bound, locals + local_count, EsValue());
    sp_ = CopyFew(arguments.subspan(bound), locals + local_count);
    if (frames_.size() == frames_.capacity()) __builtin_unreachable();
    callee = &frames_.emplace_back(&code, &function.runtime, function.scope, base, locals, sp_, count,
                                   Frame::Kind::EngineCall);
  } else {
    sp_ = CopyFew(arguments, locals);
    EnterFunction(function, count, Frame::Kind::EngineCall);
    callee = &Current();
  }
  callee->result_index = static_cast<int>(result - stack_.data());
  callee->resumes_native = true;
  if (steps_ > 0)
    --steps_;
  else
    Charge(1);
}

/// Out of line for the first call back of a native; a native that resumes calls back again from ResumeNative itself.
void EsInterpreter::CallBackFromNative(const EsCall& call) { EnterCallBack(call); }

/// Straight from the return: the callee, this, arguments and what the native kept are where it left them, as script
/// never reaches the operands of the frame below its own. This and the arguments were made what the native wants
/// before its first call, so its body runs again at once; most ask to call back once more.
void EsInterpreter::ResumeNative(EsInstruction instruction) {
  const Frame& frame = Current();
  const int count = frame.pending_argument_count;
  const int kept = frame.pending_kept_count;
  EsValue* const values = sp_ - kept - count - 1;
  EsFunction* const function = EsObject::Cast<EsFunction>(values[-1]);
  if (!function || !function->native) return Call(instruction);
  const bool construct =
      instruction.Opcode() == EsOpcode::Call && static_cast<EsCallKind>(instruction.Count()) == EsCallKind::Construct;
  EsCall call(*this, function->runtime, values[0], std::span(values + 1, count), function->native->selector, construct);
  call.kept = std::span(values + 1 + count, kept);
  if (stack_.data() + stack_.size() - sp_ >= static_cast<std::ptrdiff_t>(EsCall::kMaxKept))
    call.KeepInPlace(values + 1 + count);
  const EsValue result = function->native->body(call);
  switch (call.GetRequest()) {
    case EsCall::Request::None: return CompleteCall(result);
    case EsCall::Request::CallBack: return EnterCallBack(call);
    default:
      if (!AnswerNative(call, *function, std::span(values, sp_))) Call(instruction);
  }
}

/// False when script has to convert one of them first.
bool EsInterpreter::CoerceArguments(std::span<EsValue> values, std::string_view signature) {
  const size_t index = FirstToConvert(values, signature);
  if (index == kNothingToConvert) return true;
  ConvertAndRepeat(values[index], LetterFor(signature, index) == 'n' ? EsHint::Number : EsHint::String);
  return false;
}

void EsInterpreter::CallHost(EsHostedObject& function, bool construct) {
  const int count = Current().pending_argument_count;
  const std::span<EsValue> values(sp_ - count, sp_);
  if (!CoerceArguments(values, function.Signature())) return;

  std::optional<EsExportedValue> restart;
  ExportedArguments exported(host_call_restart_ ? 0 : values.size());
  if (host_call_restart_) {
    restart = EsValueExport(*std::exchange(host_call_restart_, std::nullopt));
  } else {
    for (size_t i = 0; i < values.size(); ++i)
      exported.Set(i, [&] { return ExportAs(LetterFor(function.Signature(), i), values[i]); });
  }
  const std::span<const EsExportedValue> arguments = exported.All();

  const EsValue this_value = Top(count);
  const EsHostCall call{access_.Caller(), this_value.IsNullOrUndefined() ? *Current().runtime : ToObject(this_value),
                        arguments, restart ? &*restart : nullptr};
  EsExportedValue result;
  switch (construct ? function.Host()->Construct(call, result) : function.Host()->Call(call, result)) {
    case EsCallResult::ValueThenYield: RequestYield(); [[fallthrough]];
    case EsCallResult::Value: CompleteCall(EsValueImport(result)); break;
    case EsCallResult::Restart: host_call_restart_ = EsValueImport(result); return RepeatAfter(Stop::Suspended);
    case EsCallResult::Exception: return Unwind(EsValueImport(result));
    case EsCallResult::Error: EsThrowError(EsErrorKind::Error);
    case EsCallResult::NotConstructible: EsThrowError(EsErrorKind::TypeError);
    case EsCallResult::Abort: Abort();
    case EsCallResult::NoMemory: RaiseOutOfMemory();
  }
  CheckRequestedAbort();
  if (requested_stop_) stop_ = requested_stop_;
}

/// Removes the first values of the call being made, so that later ones become its callee and its this.
void EsInterpreter::DropCallee(uint32_t count) {
  EnsureStack(count);
  int& argument_count = Current().pending_argument_count;
  for (; argument_count < static_cast<int>(count); ++argument_count) Push({});
  EsValue* const base = &Top(argument_count + 1);
  sp_ = std::copy(base + count, sp_, base);
  argument_count -= static_cast<int>(count);
}

/// Replaces the last argument of the call being made by its elements.
void EsInterpreter::SpreadArgumentList() {
  EsObject& list = ToObject(Pop());
  // An array's length is its own; its elements are taken as they lie, and only a hole, or a place past them, is read
  // in the general way.
  const EsArray* const array = EsObject::Cast<EsArray>(EsValue(&list));
  const uint32_t length = array ? array->Length() : EsToUint32(list.GetQuietly(EsPredefined().length));
  EnsureStack(length);
  ChargeValues(length);
  std::span<const EsValue> dense;
  if (array && list.HasPlainElements() && list.Elements().IsDense()) dense = list.Elements().Dense();
  for (uint32_t index = 0; index < length; ++index)
    Push(index < dense.size() && !dense[index].IsAbsent() ? dense[index] : list.GetQuietly(EsKey(index)));
  Current().pending_argument_count += static_cast<int>(length) - 1;
}

void EsInterpreter::CompleteCall(EsValue result) {
  Frame& frame = Current();
  Replace(std::exchange(frame.pending_argument_count, Frame::kNone) + std::exchange(frame.pending_kept_count, 0) + 2,
          result);
  if (EsHeap::Get().IsOverThreshold()) steps_ = 0;
}

/// The callee, this and the arguments are on the stack.
EsInterpreter::Frame& EsInterpreter::PushFrame(EsFunctionCode& code, EsRuntime& runtime, EsScopeLink* scope,
                                               uint32_t argument_count, Frame::Kind kind) {
  CheckControlDepth();
  const uint32_t local_count = code.HasSlotsOnStack() ? code.variable_count : code.temporary_count;
  // A precompiled file may declare far more slots than its code uses; the call pays for clearing them.
  ChargeValues(code.IsSlotForm() ? code.variable_count : code.temporary_count);
  EnsureStack(local_count + code.max_stack_depth);
  EsValue* const arguments = sp_ - argument_count;
  EsValue* locals = sp_;
  if (code.HasSlotsOnStack()) {
    // The parameters are the first slots. Arguments beyond them move up, past the variables.
    const uint32_t bound = std::min<uint32_t>(argument_count, code.parameter_count);
    locals = arguments;
    sp_ = locals + local_count + (argument_count - bound);
    if (argument_count > bound)
      std::memmove(locals + local_count, locals + bound, (argument_count - bound) * sizeof(EsValue));
    std::fill(locals + bound, locals + local_count, EsValue());
  } else {
    sp_ = std::fill_n(sp_, local_count, EsValue());
  }
  Frame& frame = frames_.emplace_back(&code, &runtime, scope, arguments - 2, locals, sp_, argument_count, kind);
  MeasureFrameRoom();
  return frame;
}

void EsInterpreter::EnterFunction(EsFunction& function, uint32_t argument_count, Frame::Kind kind) {
  if (kind != Frame::Kind::EngineCall) Current().pending_argument_count = Frame::kNone;
  Frame& frame = PushFrame(*function.code, function.runtime, function.scope, argument_count, kind);
  EsValue& this_value = frame.base[1];
  if (kind == Frame::Kind::Construct) {
    const EsValue prototype = function.GetQuietly(EsPredefined().prototype);
    this_value = EsValue(Construct(*function.code, prototype.IsObject()
                                                       ? *prototype.AsObject()
                                                       : *function.runtime.GetPrototype(EsStandardClass::Object)));
  } else if (!this_value.IsObject() && !this_value.IsNullOrUndefined()) {
    this_value = EsValue(&ToObject(this_value));
  }
  if (!function.code->HasSlotsOnStack() && !function.code->is_program) Activate(frame, function);
}

/// Gives the call variables that may outlive it.
void EsInterpreter::Activate(Frame& frame, EsFunction& function) {
  const EsFunctionCode& code = *function.code;
  const auto passed = [&](uint32_t index) { return index < frame.argument_count ? frame.base[2 + index] : EsValue(); };
  if (code.IsSlotForm()) {
    frame.scope = EsScopeLink::PushSlots(function.scope, code.variable_count);
    frame.locals = frame.scope->Slots();
    for (uint32_t index = 0; index < code.parameter_count; ++index) frame.locals[index] = passed(index);
  } else {
    // More names than fit in a cell get their room at once, where adding them one by one would grow it twice.
    const uint32_t names = code.declared_name_count;
    const bool in_cell = names <= EsObject::kMostInlineSlots;
    EsObject& variables = *EsObject::Create(nullptr, EsClassId::Object, in_cell ? static_cast<uint8_t>(names) : 1);
    if (!in_cell) variables.Properties().Reserve(names);
    frame.scope = EsScopeLink::Push(function.scope, variables, EsScopeLink::Role::Variables);
    for (uint32_t index = 0; index < code.parameter_count; ++index)
      frame.scope->object->DefineProperty(code.parameter_names[index], passed(index), kEsPermanent);
  }
  if (!code.flags.Has(EsCodeFlag::UsesArguments)) return;
  const EsValue arguments(MakeArguments(frame, frame.scope));
  if (!code.IsSlotForm()) frame.scope->object->DefineProperty(EsPredefined().arguments, arguments, kEsPermanent);
  if (code.IsSlotForm() && code.arguments_slot) frame.locals[*code.arguments_slot] = arguments;
}

EsValue EsInterpreter::ArgumentOf(const Frame& frame, uint32_t index) const {
  const EsFunctionCode& code = *frame.code;
  if (index >= frame.argument_count) return {};
  if (code.IsSlotForm() && index < code.parameter_count) return frame.locals[index];
  return code.HasSlotsOnStack() ? frame.locals[code.variable_count + index - code.parameter_count]
                                : frame.base[2 + index];
}

EsArguments* EsInterpreter::MakeArguments(Frame& frame, EsScopeLink* activation) {
  std::vector<EsValue> values(frame.argument_count);
  for (uint32_t index = 0; index < values.size(); ++index) values[index] = ArgumentOf(frame, index);
  frame.arguments = EsHeap::New<EsArguments>(*EsObject::Cast<EsFunction>(frame.base[0]), std::move(values), activation);
  return frame.arguments;
}

EsArguments* EsInterpreter::MaterializeArguments(EsFunction& function) {
  const auto frame = std::find_if(frames_.rbegin(), frames_.rend(),
                                  [&](const Frame& each) { return each.base[0].IsSame(EsValue(&function)); });
  if (frame == frames_.rend()) return nullptr;
  return frame->arguments ? frame->arguments : MakeArguments(*frame, nullptr);
}

/// Its result goes to `result`, which is on the stack, or nowhere.
void EsInterpreter::CallHelper(EsHelper helper, std::initializer_list<EsValue> arguments, EsValue* result) {
  const int result_index = result ? static_cast<int>(result - stack_.data()) : Frame::kNone;
  EsFunction& function = Current().runtime->GetHelper(helper);
  EnsureStack(arguments.size() + 2);
  Push(EsValue(&function));
  Push(EsValue::Null());
  sp_ = std::ranges::copy(arguments, sp_).out;
  EnterFunction(function, static_cast<uint32_t>(arguments.size()), Frame::Kind::EngineCall);
  Current().result_index = result_index;
}

void EsInterpreter::ConvertAndRepeat(EsValue& object, EsHint hint) {
  const bool string_first =
      hint == EsHint::String || (hint == EsHint::Default && object.AsObject()->ClassId() == EsClassId::Date);
  --Current().pc;
  if (const std::optional<EsValue> primitive = PrimitiveAtOnce(*object.AsObject(), string_first)) {
    object = *primitive;
    return;
  }
  CallHelper(EsHelper::ToPrimitive, {object, EsValue::Boolean(string_first)}, &object);
}

/// What the library's own method gives at once for the object as its this; nothing when its body must ask for more.
std::optional<EsValue> EsInterpreter::CallConversion(const EsFunction& method, EsObject& object) {
  const EsNative& native = *method.native;
  if (native.quick) {
    if (const std::optional<EsValue> result = native.quick(EsValue(&object), {}, native.selector)) return result;
  }
  return CallConversionBody(method, object);
}

/// The body of that method, out of line, as most conversions take its quick course.
std::optional<EsValue> EsInterpreter::CallConversionBody(const EsFunction& method, EsObject& object) {
  const EsNative& native = *method.native;
  EsValue this_value(&object);
  if (FirstToConvert(std::span(&this_value, 1), native.signature) != kNothingToConvert) return std::nullopt;
  EsCall call(*this, method.runtime, this_value, {}, native.selector, false);
  const EsValue result = native.body(call);
  if (call.GetRequest() != EsCall::Request::None) return std::nullopt;
  return result;
}

/// What the script's conversion gives, when the methods it calls are the library's own and answer at once: most
/// objects that are converted are dates, numbers and strings, or take their methods from Object. Where the first
/// method was found is kept, as objects made alike are converted alike, a String object joined to a string above all.
std::optional<EsValue> EsInterpreter::PrimitiveAtOnce(EsObject& object, bool string_first) {
  EsKeptConversion& kept = kept_conversions_[string_first ? 1 : 0];
  if (const EsFunction* const method = KeptConversionFor(kept, object)) {
    const std::optional<EsValue> result = CallConversion(*method, object);
    if (result && !result->IsObject()) return result;
  }
  return LookUpPrimitive(object, string_first);
}

/// The conversion with the methods looked up, which keeps the first one found.
std::optional<EsValue> EsInterpreter::LookUpPrimitive(EsObject& object, bool string_first) {
  EsKeptConversion& kept = kept_conversions_[string_first ? 1 : 0];
  const EsNames& names = EsPredefined();
  for (const bool to_string : {string_first, !string_first}) {
    const LibraryMethod method =
        LibraryConversion(object, to_string ? names.to_string : names.value_of, to_string ? "toString" : "valueOf");
    if (!method.function) return std::nullopt;
    if (to_string == string_first) KeepConversion(kept, object, method);
    const std::optional<EsValue> result = CallConversion(*method.function, object);
    if (!result) return std::nullopt;
    if (!result->IsObject()) return result;
  }
  return std::nullopt;
}

/// Makes an object operand primitive in place, with the hint of an addition, when the library's own methods answer at
/// once; false, with nothing changed, when the general course must convert it.
bool EsInterpreter::TryPrimitiveInPlace(EsValue& value) {
  EsObject& object = *value.AsObject();
  const bool string_first = object.ClassId() == EsClassId::Date;
  // The kept method's quick course first, in line: what a String object joined in a loop takes each time.
  if (const EsFunction* const method = KeptConversionFor(kept_conversions_[string_first ? 1 : 0], object);
      method && method->native->quick) {
    const std::optional<EsValue> result = method->native->quick(value, {}, method->native->selector);
    if (result && !result->IsObject()) return value = *result, true;
  }
  const std::optional<EsValue> primitive = LookUpPrimitive(object, string_first);
  if (!primitive) return false;
  value = *primitive;
  return true;
}

void EsInterpreter::Eval(EsEvalScope scope_mode) {
  if (!TakeStep()) return;
  EsRuntime& runtime = *Current().runtime;
  const EsString& text = *EsToString(Pop());
  // A text of data alone, as scripts decode JSON, is made at once; any other is compiled.
  if (const std::optional<EsValue> data = EsReadDataLiteral(runtime, access_, text.Text())) return Push(*data);
  EsFunctionCode& code = EsCompileEval(text);
  const EsValue this_value = scope_mode == EsEvalScope::Global ? EsValue::Null() : Current().base[1];
  EsScopeLink* scope = scope_mode == EsEvalScope::Caller ? Current().scope : &runtime.GlobalScope();
  if (scope_mode == EsEvalScope::GlobalThenThis && this_value.IsObject())
    scope = EsScopeLink::Push(scope, this_value.AsObject()->ResolveHost(), EsScopeLink::Role::Variables);
  EnsureStack(2);
  Push({});
  Push(this_value);
  PushFrame(code, runtime, scope, 0, Frame::Kind::Call);
}

void EsInterpreter::Return() {
  const Frame& frame = Current();
  const EsValue value = frame.kind == Frame::Kind::Construct && !Top().IsObject() ? frame.base[1] : Top();
  if (frame.kind == Frame::Kind::Program) {
    result_ = value;
    stop_ = Stop::Finished;
    return;
  }
  sp_ = frame.base;
  if (frame.kind != Frame::Kind::EngineCall)
    Push(value);
  else if (frame.result_index != Frame::kNone)
    stack_[frame.result_index] = value;
  frames_.pop_back();
  while (!handlers_.empty() && handlers_.back().frame_count > frames_.size()) handlers_.pop_back();
}

void EsInterpreter::PushHandler(bool is_finally, const EsInstruction* pc) {
  CheckControlDepth();
  handlers_.push_back({is_finally, frames_.size(), pc, Current().scope});
  MeasureFrameRoom();
}

EsInterpreter::Handler EsInterpreter::PopHandler(bool is_finally) {
  if (handlers_.empty() || handlers_.back().is_finally != is_finally || handlers_.back().frame_count != frames_.size())
    Abort();
  const Handler handler = handlers_.back();
  handlers_.pop_back();
  return handler;
}

void EsInterpreter::Unwind(EsValue exception) {
  while (!handlers_.empty() && handlers_.back().is_finally) handlers_.pop_back();
  if (handlers_.empty()) {
    result_ = exception;
    stop_ = Stop::Uncaught;
    return;
  }
  frames_.erase(frames_.begin() + static_cast<std::ptrdiff_t>(handlers_.back().frame_count), frames_.end());
  const Handler handler = PopHandler(false);
  Frame& frame = Current();
  frame.pc = handler.pc;
  frame.scope = handler.scope;
  frame.pending_argument_count = Frame::kNone;
  frame.pending_kept_count = 0;
  sp_ = frame.floor;
  Push(exception);
}

}  // namespace torvi
