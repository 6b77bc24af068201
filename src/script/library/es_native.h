#pragma once

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include "script/es_conversions.h"
#include "script/es_engine.h"
#include "script/es_runtime.h"

namespace torvi {

/// One call of a native body. A body cannot run script: for that, it returns one of the requests below, before it has
/// changed anything.
class EsCall {
 public:
  enum class Request {
    None,
    FallBack,         ///< Run the function's code instead.
    ConvertToNumber,  ///< These two: make an argument a primitive, and call again.
    ConvertToString,
    NextSlice,  ///< Call again in the next slice.
    Suspend,    ///< Call again when the script is resumed.
    CallThis,   ///< Call `this`, with the first argument as its this.
    CallFirstArgument,
    ApplyFirstArgument,  ///< The third argument holds the arguments.
    ApplyThis,           ///< Call `this`, with the first argument as its this and the second's elements as arguments.
    CallBack,            ///< Call the function given to CallBack(), then this body again.
  };
  /// The most values a body keeps.
  static constexpr size_t kMaxKept = 8;

  EsCall(EsInterpreter& caller, EsRuntime& home, EsValue this_argument, std::span<const EsValue> all_arguments,
         int native_selector, bool by_new)
      : interpreter(caller),
        runtime(home),
        this_value(this_argument),
        arguments(all_arguments),
        selector(native_selector),
        is_construct(by_new) {}

  /// Undefined when it was not passed.
  EsValue operator[](size_t index) const { return index < arguments.size() ? arguments[index] : EsValue(); }
  EsObject& ThisObject() const { return this_value.IsNullOrUndefined() ? runtime : runtime.ToObject(this_value); }
  /// The primitive of a this that is a Boolean, Number, String or Date; a TypeError otherwise.
  EsValue ThisPrimitive(EsClassId class_id) const;
  /// What the constructor of a Boolean, Number or String gives: the primitive, or by "new" an object that wraps it.
  EsValue PrimitiveOrWrapper(EsStandardClass wrapper, EsValue primitive) const {
    return is_construct ? EsValue(runtime.CreateWrapperObject(wrapper, primitive)) : primitive;
  }

  EsValue Ask(Request request, size_t argument_index = 0) {
    request_ = request;
    request_index_ = argument_index;
    return {};
  }
  Request GetRequest() const { return request_; }
  size_t GetRequestIndex() const { return request_index_; }

  /// With NextSlice or CallBack: the values that `kept` holds on the next call of the body, at most kMaxKept. A body
  /// that keeps values goes on with its work where it left it, without changing anything twice. Each value is written
  /// straight to its place: copied from a list made on the stack, they would be read back wider than they were
  /// written, and the load would wait for the stores. The place may be that of `kept` itself, so a body keeps its
  /// values last, once it has read what it kept before.
  template <class... Values>
  requires(std::same_as<Values, EsValue>&&...) void Keep(Values... values) {
    static_assert(sizeof...(Values) <= kMaxKept);
    EsValue* place = keep_place_;
    ((::new (place++) EsValue(values)), ...);
    kept_count_ = sizeof...(Values);
    keeps_ = true;
  }
  bool Keeps() const { return keeps_; }
  /// Where the body writes the `count` arguments of its next CallBack(): in the call itself for the few that most
  /// calls back take, or else in `more`, the interpreter's CallBackArguments().
  EsValue* CallBackArgumentRoom(size_t count, std::vector<EsValue>& more) {
    call_back_count_ = count;
    if (count <= kMaxInlineArguments)
      return call_back_arguments_ = std::launder(reinterpret_cast<EsValue*>(argument_room_));
    more.resize(count);
    return call_back_arguments_ = more.data();
  }
  std::span<const EsValue> CallBackArguments() const { return {call_back_arguments_, call_back_count_}; }
  /// Calls `function`, written in script, with null as its this and the values that the body has written to its
  /// CallBackArgumentRoom() as its arguments, then the body again with what it kept and, after those, the function's
  /// result.
  EsValue CallBack(EsFunction& function) {
    call_back_ = &function;
    return Ask(Request::CallBack);
  }
  std::span<const EsValue> ToKeep() const { return {keep_place_, kept_count_}; }
  /// Has Keep() write where the values kept before lie, which has room for kMaxKept of them: a native that resumes
  /// keeps anew on each call, and its values are then already where the next call finds them.
  void KeepInPlace(EsValue* place) { keep_place_ = place; }
  EsFunction* CallBackFunction() const { return call_back_; }

  EsInterpreter& interpreter;
  EsRuntime& runtime;
  const EsValue this_value;
  const std::span<const EsValue> arguments;
  const int selector;
  const bool is_construct;
  /// What the body kept on its last call of this use, after the arguments on the stack; empty on the first call. An
  /// index past the arguments in a request to convert names one of these.
  std::span<const EsValue> kept;

 private:
  Request request_ = Request::None;
  size_t request_index_ = 0;
  static_assert(std::is_trivially_destructible_v<EsValue>);
  // Made only as far as the count: most calls keep nothing.
  alignas(EsValue) std::byte keep_room_[kMaxKept * sizeof(EsValue)];
  EsValue* keep_place_ = std::launder(reinterpret_cast<EsValue*>(keep_room_));
  size_t kept_count_ = 0;
  bool keeps_ = false;
  EsFunction* call_back_ = nullptr;
  static constexpr size_t kMaxInlineArguments = 4;
  alignas(EsValue) std::byte argument_room_[kMaxInlineArguments * sizeof(EsValue)];
  EsValue* call_back_arguments_ = nullptr;
  size_t call_back_count_ = 0;
};

/// A body's course for the calls whose this and arguments are already of the types it works on, which need no
/// conversion: the result, or nothing, having changed nothing, when the body itself has to run. It runs no script and
/// raises nothing.
using EsQuickBody = std::optional<EsValue> (*)(EsValue this_value, std::span<const EsValue> arguments, int selector);
/// The same for a construction by "new", with the runtime of the constructor: the object made, or nothing, having
/// made nothing, when the body itself has to run.
using EsQuickConstruct = std::optional<EsValue> (*)(const EsRuntime& runtime, std::span<const EsValue> arguments);

/// A function of the library that is written in C++.
struct EsNative {
  std::string_view name;
  EsValue (*body)(EsCall&);
  int length = 0;
  /// A letter for this and one for each argument, the last for all further ones. With "s" or "n", an object is made a
  /// primitive with that hint before the body runs. A "t" for this is an "s" that leaves an object as it is when the
  /// call passes no arguments.
  std::string_view signature = {};
  int selector = 0;  ///< Tells a body that serves several functions which one it is.
  EsQuickBody quick = nullptr;
  EsQuickConstruct quick_construct = nullptr;
};

using EsNativeTable = std::span<const EsNative>;

/// The native parts of one standard class.
struct EsClassNatives {
  const EsNative* constructor = nullptr;
  EsNativeTable statics;
  EsNativeTable methods;
};

extern const EsClassNatives kEsObjectNatives;
extern const EsClassNatives kEsFunctionNatives;
extern const EsClassNatives kEsBooleanNatives;
extern const EsClassNatives kEsNumberNatives;
extern const EsClassNatives kEsArrayNatives;
extern const EsClassNatives kEsStringNatives;
extern const EsClassNatives kEsDateNatives;
extern const EsClassNatives kEsRegExpNatives;
extern const EsClassNatives kEsErrorNatives;
extern const EsNativeTable kEsMathFunctions;
extern const EsNativeTable kEsGlobalFunctions;
/// Each stands in for the Array method of its name when the array is a plain one.
extern const EsNativeTable kEsArrayShortcuts;
/// Each stands in for the String method of its name while its arguments need no script to be converted.
extern const EsNativeTable kEsStringShortcuts;
/// Each stands in for the Function method of its name while its list of arguments is a plain one.
extern const EsNativeTable kEsFunctionShortcuts;
// What only the part of the library that is written in script can call.
extern const EsNativeTable kEsLibraryPrivates;
extern const EsNativeTable kEsArrayPrivates;
extern const EsNativeTable kEsRegExpPrivates;

/// An array or an arguments object whose elements can all be read without script or a host.
bool EsIsPlainList(EsValue value);

/// Null when the table has no such function.
const EsNative* EsFindNative(EsNativeTable table, std::string_view name);

/// What a function shows of itself as text: never its source.
inline constexpr WideView kEsCodeText = u"[ecmascript code]";

// Operations that the instruction set offers too.
EsString* EsUriEncode(WideView text, WideView kept);
EsString* EsUriDecode(WideView text, WideView kept_escaped);
bool EsIsEscapeSafe(char16_t c);
EsString* EsNumberToRadixString(double value, int radix);
enum class EsDateField { FullYear, Month, Date, Hours, Minutes, Seconds, Milliseconds, WeekDay };
double EsDateFieldOf(double time, EsDateField field);
enum class EsDateFormat { WithOffset, Utc, Date, Time, Locale, LocaleDate };
EsString* EsFormatDate(double time, EsDateFormat format);
/// Local time and back, by the zone's offset as it was read in this slice of the run.
double EsLocalTime(double utc);
double EsUtcFromLocal(double local);

/// An integer argument as a position in [0, length]; with `from_end`, a negative one counts backwards.
inline uint32_t EsClampPosition(EsValue value, uint32_t length, bool from_end = false) {
  const double position = EsToInteger(value);
  return static_cast<uint32_t>(std::clamp<double>(position < 0 && from_end ? length + position : position, 0, length));
}

/// What slice(start, end) takes of something of `length`: where it begins, and how much. Either bound counts back
/// from the end when it is negative; a missing end is the end.
struct EsSliceRange {
  EsSliceRange(EsValue start, EsValue end, uint32_t length)
      : first(EsClampPosition(start, length, true)),
        count(std::max(first, end.IsUndefined() ? length : EsClampPosition(end, length, true)) - first) {}

  uint32_t first;
  uint32_t count;
};

}  // namespace torvi
