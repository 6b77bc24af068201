#pragma once

#include <algorithm>

#include "script/bytecode/es_function_code.h"
#include "script/es_context.h"
#include "script/es_runtime.h"
#include "script/heap/es_heap.h"
#include "script/objects/es_object.h"
#include "script/objects/es_property_access.h"
#include "script/objects/es_regexp_object.h"

namespace torvi {

class EsCall;
struct EsNative;

/// One thread of script. It never calls itself: calls, conversions by script and accessors all become frames on its
/// own stacks, so it can stop between any two instructions. An instruction that cannot complete yet leaves its
/// operands in place and is run again.
/// The object or array that `make` makes for the code at `position`, given how many properties or elements to make
/// room for: as many as the last one made there had by then, or more if one before had more. It is noted there.
template <class Make>
EsObject* EsMakeAtSite(EsFunctionCode& code, uint32_t position, bool array, Make make) {
  EsLiteralSite& site = code.LiteralSiteAt(position);
  const uint64_t collection = EsHeap::Get().CollectionNumber();
  if (site.position != position) {
    site = {position};
  } else if (site.last && site.collection == collection) {
    const size_t size = array ? site.last->Elements().Dense().size() : site.last->Properties().Count();
    site.size = std::max(site.size, static_cast<uint32_t>(std::min<size_t>(size, EsInstruction::kMaxOperand)));
  }
  EsObject* const made = make(site.size);
  site.last = made;
  site.collection = collection;
  return made;
}

/// Where a conversion of an object found the library's own method that it calls first, on a prototype: `position` in
/// `holder`'s slots.
struct EsKeptConversion {
  uint64_t generation = 0;
  const EsShape* shape = nullptr;  ///< Of the object converted; null for one without properties.
  uint32_t version = 0;            ///< Of that shape.
  const EsObject* prototype = nullptr;
  const EsFunction* method = nullptr;
  EsObject* holder = nullptr;
  uint32_t position = 0;
};

class EsInterpreter final : public EsRootHolder {
 public:
  enum class Stop { SliceEnd, Suspended, Yielded, Finished, Uncaught, Aborted };

  EsInterpreter(EsRuntime& runtime, EsObject* this_object, EsHostRuntime* host_runtime);
  ~EsInterpreter() override;

  void Reset();
  /// `operands` are on the stack when the code starts.
  void Load(EsFunctionCode& code, EsScopeLink* scope, std::span<const EsValue> operands = {});
  /// A step is a backward branch, a call or an eval. Raises a lack of memory. What is left of the steps may come back
  /// negative, by what a charge went beyond them.
  Stop Run(int& steps);
  void RequestYield();
  /// Aborts at the next instruction boundary that looks, or when the next run starts; no text with an empty reason.
  void RequestAbort(WideView reason);

  /// The completion value or the uncaught exception.
  EsValue Result() const { return result_; }
  WideView AbortText() const { return abort_text_; }
  EsRuntime& Runtime() const { return runtime_; }
  EsValue ThisValue() const { return this_; }
  /// Of the innermost running call of the function; null when there is none.
  EsArguments* MaterializeArguments(EsFunction& function);

  // For native bodies.
  EsPropertyAccess& Access() { return access_; }
  /// What the slice has not left goes on the bill of the next ones.
  void Charge(size_t steps) {
    const size_t taken = std::min<size_t>(steps, steps_);
    steps_ -= static_cast<int>(taken);
    overdraft_ = std::min<size_t>(overdraft_ + (steps - taken), kMaxOverdraft);
  }
  /// One instruction's work on many values costs a step for each kValuesPerStep of them, so that a script that
  /// repeats it still ends its slice.
  void ChargeValues(size_t count) {
    if (count >= kValuesPerStep) Charge(count / kValuesPerStep);
  }
  /// Whether the slice has no step left, so that a native that goes on by itself should keep where it is and stop.
  bool SliceSpent() const { return steps_ <= 0; }
  static constexpr size_t kValuesPerStep = 16;
  /// The steps of a regular expression's matcher in one slice.
  static constexpr int64_t kMatchStepsPerSlice = 1000;
  /// Whether it matched, with the match in LastMatch(); nothing when it has to be asked again in the next slice. In
  /// line, for the natives that match once for each call of a function.
  std::optional<bool> Match(const EsRegExpObject& regexp, const EsString& subject, uint32_t position, bool search) {
    if (!match_suspended_) {
      if (position > subject.Length()) return false;
      matcher_.Start(regexp.Program(), static_cast<int>(position), search);
    }
    const EsRegExpMatcher::Outcome outcome = matcher_.Run(subject.Text(), kMatchStepsPerSlice);
    match_suspended_ = outcome == EsRegExpMatcher::Outcome::Suspended;
    if (match_suspended_) return std::nullopt;
    if (outcome == EsRegExpMatcher::Outcome::Failed) return false;
    matcher_.GetMatch(last_match_);
    return true;
  }
  const EsRegExpMatch& LastMatch() const { return last_match_; }
  /// Where a native body puts the arguments of the function it asks to be called back when they are more than its
  /// call holds; read once they are passed.
  std::vector<EsValue>& CallBackArguments() { return call_back_arguments_; }
  /// The lists whose join is under way, innermost last, so that a list that holds itself joins as "" there.
  std::vector<EsObject*>& Joining() { return joining_; }

 private:
  struct Frame {
    enum class Kind : uint8_t { Program, Call, Construct, EngineCall };
    static constexpr int kNone = -1;

    /// Made in place, as calls make one each.
    Frame(EsFunctionCode* frame_code, EsRuntime* frame_runtime, EsScopeLink* frame_scope, EsValue* frame_base,
          EsValue* frame_locals, EsValue* frame_floor, uint32_t frame_argument_count, Kind frame_kind)
        : code(frame_code),
          pc(frame_code->words.data()),
          runtime(frame_runtime),
          scope(frame_scope),
          closure(frame_scope),
          base(frame_base),
          locals(frame_locals),
          floor(frame_floor),
          arguments(nullptr),
          argument_count(frame_argument_count),
          pending_argument_count(kNone),
          result_index(kNone),
          kind(frame_kind) {}

    EsFunctionCode* code;
    const EsInstruction* pc;
    EsRuntime* runtime;
    EsScopeLink* scope;
    EsScopeLink* closure;  ///< The scope outside its own activation.
    EsValue* base;         ///< The callee, then this, then the arguments.
    EsValue* locals;       ///< Its slots or, if it has none, its temporaries.
    EsValue* floor;        ///< Where its operands begin.
    EsArguments* arguments;
    uint32_t argument_count;
    /// Of the call that its current instruction has begun; call() and apply() make it differ from the operand.
    int pending_argument_count;
    int result_index;  ///< Of an engine call: the place on the stack that gets its result.
    Kind kind;
    /// What the native being called keeps above its arguments between its calls.
    uint8_t pending_kept_count = 0;
    /// Of an engine call that a native asked for: the native runs again as soon as it returns.
    bool resumes_native = false;
  };

  /// A try block that is running, or the way back from a finally part.
  struct Handler {
    bool is_finally;
    size_t frame_count;
    const EsInstruction* pc;
    EsScopeLink* scope;
  };

  // The instructions, in es_interpreter.cpp, es_interpreter_operators.cpp and es_intrinsics.cpp.
  void RunInstructions();
  void Execute(EsInstruction instruction);
  void Branch(EsInstruction instruction);
  void ExecuteOperator(EsInstruction instruction);
  void Convert(EsInstruction instruction);
  void Equal(bool wanted);
  void ExecuteIntrinsic(EsInstruction instruction);

  // Calls and exceptions, in es_interpreter_calls.cpp.
  void Call(EsInstruction instruction);
  EsFunction* PlainCallee(const Frame& frame, EsInstruction instruction, EsValue* sp);
  Frame* TryEnterPlainFunction(EsFunction& function, EsInstruction instruction, EsValue* sp);
  Frame* TryConstructOnStack(EsFunction& function, uint32_t argument_count, EsValue* base);
  Frame* TryFrameOnStack(EsFunction& function, uint32_t argument_count, EsValue* base, Frame::Kind kind);
  Frame& MakeFrameOnStack(EsFunction& function, uint32_t argument_count, EsValue* base, Frame::Kind kind);
  /// Whether the stack above `top` holds the slots and operands of a frame of the code, and the control stack has
  /// room for its frame without growing: the general course grows it.
  bool HasRoomOnStack(const EsFunctionCode& code, const EsValue* top) const {
    return code.frame_size <= static_cast<size_t>(stack_.data() + stack_.size() - top) &&
           std::to_address(frames_.end()) < frame_room_end_;
  }
  /// Sets where the frames that calls make at once must end: within the list's room, and under the limit of frames
  /// and handlers together. Kept after the list has moved and after a handler was added; a handler taken off leaves
  /// the end short, which only sends calls the general course, and that measures again.
  void MeasureFrameRoom() {
    frame_room_end_ = frames_.data() + std::min(frames_.capacity(), kEsMaxControlDepth - handlers_.size());
  }
  EsValue* TryQuickNative(const EsNative& native, EsInstruction instruction, EsValue* sp);
  [[gnu::noinline]] bool TryQuickConstruct(EsInstruction instruction);
  enum class NativeCall { NotTaken, Done, Asked };
  NativeCall TryCallNative(EsInstruction instruction);
  bool CallNative(EsFunction& function, bool construct);
  bool AnswerNative(const EsCall& call, EsFunction& function, std::span<EsValue> values);
  bool CoerceArguments(std::span<EsValue> values, std::string_view signature);
  void KeepForNative(std::span<const EsValue> keep, uint32_t extra);
  void CallBackFromNative(const EsCall& call);
  void EnterCallBack(const EsCall& call);
  /// The native whose call back has just returned, run again by the call instruction that the current frame is at.
  void ResumeNative(EsInstruction instruction);
  void CallHost(EsHostedObject& function, bool construct);
  void DropCallee(uint32_t count);
  void SpreadArgumentList();
  void CompleteCall(EsValue result);
  Frame& PushFrame(EsFunctionCode& code, EsRuntime& runtime, EsScopeLink* scope, uint32_t argument_count,
                   Frame::Kind kind);
  void EnterFunction(EsFunction& function, uint32_t argument_count, Frame::Kind kind);
  /// The object that a construction by the code makes, before it runs.
  EsObject* Construct(EsFunctionCode& code, EsObject& prototype);
  void Activate(Frame& frame, EsFunction& function);
  EsValue ArgumentOf(const Frame& frame, uint32_t index) const;
  EsArguments* MakeArguments(Frame& frame, EsScopeLink* activation);
  void CallHelper(EsHelper helper, std::initializer_list<EsValue> arguments, EsValue* result);
  void ConvertAndRepeat(EsValue& object, EsHint hint);
  std::optional<EsValue> PrimitiveAtOnce(EsObject& object, bool string_first);
  [[gnu::noinline]] std::optional<EsValue> LookUpPrimitive(EsObject& object, bool string_first);
  bool TryPrimitiveInPlace(EsValue& value);
  [[gnu::noinline]] bool TryAddConverted(EsValue* sp);
  std::optional<EsValue> CallConversion(const EsFunction& method, EsObject& object);
  [[gnu::noinline]] std::optional<EsValue> CallConversionBody(const EsFunction& method, EsObject& object);
  void Eval(EsEvalScope scope);
  void Return();
  void PushHandler(bool is_finally, const EsInstruction* pc);
  Handler PopHandler(bool is_finally);
  void Unwind(EsValue exception);

  // Names and properties, in es_interpreter_properties.cpp.
  void ExecuteNameAccess(EsInstruction instruction);
  void ExecutePropertyAccess(EsInstruction instruction);
  EsScopeLink* FindInScope(EsAtom* name);
  void GetName(EsAtom* name, EsOpcode opcode, int operand_count);
  /// GetName of a name that only the host of the global object, at `global`, may answer.
  void GetGlobalFromHost(const EsScopeLink& global, EsAtom* name, EsOpcode opcode);
  /// The end of GetName, with the link that has the name (null when none has) and what it gave.
  void DeliverName(const EsScopeLink* link, std::optional<EsValue> value, EsAtom* name, EsOpcode opcode,
                   int operand_count);
  void DeclareVariable(EsAtom* name, uint32_t name_index, uint32_t flags);
  void GetProperty(EsValue base, EsKey key, int operand_count);
  /// The read of the named property at the top of the stack by the code's constant `index`, when what the code's
  /// last read of that name kept still holds for the object.
  bool TryKeptRead(EsValue& base, const EsFunctionCode& code, uint32_t index);
  /// The general read of that property, which keeps where it ended when a later read may go there at once.
  void ReadAndKeep(EsValue base, EsFunctionCode& code, uint32_t index);
  void PutProperty(EsObject& object, EsKey key, int operand_count, int value_depth = 0);
  void DeliverValue(EsValue& place, EsValue base, EsValue value);

  void Trace(EsHeap& heap) override;
  void EnsureStack(size_t count) {
    if (count > static_cast<size_t>(stack_.data() + stack_.size() - sp_)) GrowStack(count);
  }
  void GrowStack(size_t count);
  /// Empties the stack, giving a first-size one back to the engine.
  void ReleaseStack();
  void CheckControlDepth() {
    if (frames_.size() + handlers_.size() >= kEsMaxControlDepth) Abort(kEsControlOverflow);
  }
  [[noreturn]] void Abort(WideView reason = u"reason unknown");
  /// Aborts if a host asked for it.
  void CheckRequestedAbort() {
    if (requested_abort_) AbortAsRequested();
  }
  [[noreturn]] void AbortAsRequested();
  /// False, with the instruction to be run again, when the slice is spent.
  bool TakeStep() {
    if (steps_ == 0) RepeatAfter(Stop::SliceEnd);
    return steps_ > 0 && steps_--;
  }
  void RepeatAfter(Stop stop);

  Frame& Current() { return frames_.back(); }
  EsValue& Top(int depth = 0) { return sp_[-1 - depth]; }
  void Push(EsValue value) { *sp_++ = value; }
  EsValue Pop() { return *--sp_; }
  /// Takes `count` operands and leaves the value.
  void Replace(int count, EsValue value) {
    sp_ -= count;
    Push(value);
  }
  EsObject& ToObject(EsValue value) { return Current().runtime->ToObject(value); }
  EsObject* NewEngineError(EsErrorKind kind, EsValue message);
  /// The object whose property `key` is used; null and undefined throw a TypeError that names the property.
  EsObject& BaseObject(EsValue base, EsKey key) {
    return base.IsObject() ? *base.AsObject() : NonObjectBase(base, key);
  }
  EsObject& NonObjectBase(EsValue base, EsKey key);

  EsRuntime& runtime_;
  EsValue this_;
  EsPropertyAccess access_;
  std::vector<EsValue> stack_;
  EsValue* sp_ = nullptr;  ///< Just above the top value.
  std::vector<Frame> frames_;
  std::vector<Handler> handlers_;
  const Frame* frame_room_end_ = nullptr;
  int steps_ = 0;
  static constexpr size_t kMaxOverdraft = INT32_MAX / 2;
  size_t overdraft_ = 0;
  std::optional<Stop> stop_;
  std::optional<Stop> requested_stop_;
  std::optional<WideView> requested_abort_;
  EsValue result_;
  WideString abort_text_;
  std::optional<EsValue> host_call_restart_;
  EsRegExpMatcher matcher_;
  EsRegExpMatch last_match_;
  std::vector<EsObject*> joining_;
  std::vector<EsValue> call_back_arguments_;
  bool match_suspended_ = false;
  /// Of the conversions that try valueOf first, then of those that try toString first.
  std::array<EsKeptConversion, 2> kept_conversions_;
};

}  // namespace torvi
