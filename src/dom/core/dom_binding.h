// How a DOM method that scripts call is bound to the engine. The method itself is a plain member function of its
// class, with typed parameters and a typed result; one thunk, deduced from that signature, does what every method
// would otherwise do by hand: it checks `this` by the class's kind, checks the arguments by the row's check string,
// makes the origin check, converts each argument to its parameter's type and turns the result into the call's
// answer. A row and its body are checked against each other when they are compiled.
//
//   DomResult<WideString> DomCharacterData::substringData(double offset, double count);
//   DomBind<&DomCharacterData::substringData, "nn-", "nn">("substringData")
#pragma once

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "dom/core/dom_native.h"
#include "foundation/status.h"

namespace torvi {

/// Why a method stops without a value.
class DomFailure {
 public:
  enum class Kind : uint8_t {
    /// A DOMException of the code, made by the runtime of `this`.
    DomException,
    /// A DOMException of the code, made by the caller's runtime: for a method that refuses every call before it
    /// looks at `this`.
    CallerDomException,
    /// An InternalException of the index.
    Internal,
    NoMemory,
    /// The call waits for mutation listeners and is made again with the state.
    Suspended,
    /// A nested native's answer, whose value it left already made.
    Answered,
    /// A step failed for a reason other than memory: the engine throws a plain Error.
    Failed,
  };

  static DomFailure Exception(DomExceptionCode code) { return DomFailure(Kind::DomException, code); }
  static DomFailure CallerException(DomExceptionCode code) { return DomFailure(Kind::CallerDomException, code); }
  static DomFailure Internal(InternalExceptionIndex index) {
    DomFailure failure(Kind::Internal);
    failure.internal_ = index;
    return failure;
  }
  static DomFailure NoMemory() { return DomFailure(Kind::NoMemory); }
  static DomFailure Failed() { return DomFailure(Kind::Failed); }
  /// `state` is the engine object of the method's own restart state, which the call is made again with.
  static DomFailure Suspend(EsObject& state) {
    DomFailure failure(Kind::Suspended);
    failure.value_ = &state;
    return failure;
  }
  /// What a nested native answered other than a value, with the value it left (an exception, a restart state).
  static DomFailure FromAnswer(EsCallResult answer, EsExportedValue value) {
    DomFailure failure(Kind::Answered);
    failure.answer_ = answer;
    failure.value_ = std::move(value);
    return failure;
  }
  /// A status that is an error: running out of memory, or any other failure.
  static DomFailure FromStatus(Status status) { return RanOutOfMemory(status) ? NoMemory() : Failed(); }

  Kind kind() const { return kind_; }
  /// The answer to the engine, with the exception or the state left in `result`.
  EsCallResult Answer(const DomCall& call, EsExportedValue& result) const;
  /// The same where the exceptions are made by `thrower`'s runtime.
  EsCallResult AnswerFor(const DomObject& thrower, EsExportedValue& result) const;

 private:
  /// The failures that need no runtime to answer.
  EsCallResult AnswerWithoutThrower(EsExportedValue& result) const;

  explicit DomFailure(Kind kind, DomExceptionCode code = DomExceptionCode::NotSupported) : kind_(kind), code_(code) {}

  Kind kind_;
  DomExceptionCode code_;
  InternalExceptionIndex internal_ = InternalExceptionIndex::None;
  EsCallResult answer_ = EsCallResult::Error;
  EsExportedValue value_;
};

/// What a DOM method answers: its value, or why it has none.
template <class T>
class [[nodiscard]] DomResult {
 public:
  DomResult(T value) : outcome_(std::in_place_index<0>, std::move(value)) {}
  DomResult(DomFailure failure) : outcome_(std::in_place_index<1>, std::move(failure)) {}
  DomResult(DomExceptionCode code) : DomResult(DomFailure::Exception(code)) {}

  bool ok() const { return outcome_.index() == 0; }
  T& value() { return std::get<0>(outcome_); }
  const DomFailure& failure() const { return std::get<1>(outcome_); }
  bool IsSuspended() const { return !ok() && failure().kind() == DomFailure::Kind::Suspended; }

 private:
  std::variant<T, DomFailure> outcome_;
};

template <>
class [[nodiscard]] DomResult<void> {
 public:
  DomResult() = default;
  DomResult(DomFailure failure) : failure_(std::move(failure)) {}
  DomResult(DomExceptionCode code) : DomResult(DomFailure::Exception(code)) {}
  /// Success for STATUS_OK; a failure otherwise, out of memory or not.
  static DomResult FromStatus(Status status) {
    return IsError(status) ? DomResult(DomFailure::FromStatus(status)) : DomResult();
  }

  bool ok() const { return !failure_; }
  const DomFailure& failure() const { return *failure_; }
  bool IsSuspended() const { return failure_ && failure_->kind() == DomFailure::Kind::Suspended; }

 private:
  std::optional<DomFailure> failure_;
};

/// The value of a method after which the script yields, so that what the method changed shows before the script
/// goes on. Scripts see undefined.
struct DomYield {};

/// A nested native's answer: nothing for a value, else its failure with what it left in `value`.
inline DomResult<void> DomFromAnswer(EsCallResult answer, EsExportedValue& value) {
  if (answer == EsCallResult::Value) return {};
  return DomFailure::FromAnswer(answer, std::move(value));
}

/// Returns the failure of a DomResult from the function.
#define DOM_RETURN_IF_FAILED(expression)                                                  \
  do {                                                                                    \
    if (auto dom_result_ = (expression); !dom_result_.ok()) return dom_result_.failure(); \
  } while (false)

/// Why a step's failure other than running out of memory may be passed over. Each use names its reason at the call,
/// so that a dropped failure is never the default.
enum class DomPassOver : uint8_t {
  /// The step only tells others (an event, an observer); the change it follows has been made.
  Notification,
  /// The step only refines what the call goes by; without it a default holds.
  Refinement,
  /// The step cannot fail but for memory here. A build with the sanitizers stops on any other failure.
  CannotFail,
  /// The step fails only where it finds nothing to act on (no document, no box), and the method then does nothing.
  NothingToDo,
};

/// Keeps running out of memory and passes over any other failure of `status`, for the reason given.
inline DomResult<void> DomOnlyMemory(Status status, DomPassOver reason) {
#ifdef TORVI_SANITIZE
  if (reason == DomPassOver::CannotFail && IsError(status) && !RanOutOfMemory(status)) {
    std::fprintf(stderr, "a DOM step that cannot fail but for memory failed with status %d\n", status);
    std::abort();
  }
#else
  static_cast<void>(reason);
#endif
  return RanOutOfMemory(status) ? DomResult<void>(DomFailure::NoMemory()) : DomResult<void>();
}

/// Whether the method checks the caller's access to `this` before it runs. Some methods leave that to what they
/// call, or answer anyone.
enum class DomOrigin : uint8_t { Checked, Unchecked };

/// How a row's checks go beside the usual order: `this`, then the arguments.
struct DomCheckRule {
  /// The arguments are checked before `this`, where a method refuses a call that fails both.
  bool arguments_first = false;
  /// A call with any other count of arguments does nothing and answers undefined, before its arguments are checked.
  int only_with_count = -1;
  /// A call with this count of arguments does nothing and answers undefined, before its arguments are checked.
  int nothing_with_count = -1;
  /// Only as many letters of the check string as the call has arguments are checked: the check string is that of
  /// the longest call, each shorter call's is the part of it that its arguments reach, and the parameters past the
  /// shortest call's are optional.
  bool check_as_given = false;
  /// The counts of arguments of a method's forms, with check_as_given: a call of any other count does nothing and
  /// answers undefined, before its arguments are checked. -1 ends the list.
  std::array<int, 3> form_counts = {-1, -1, -1};
  /// A first argument that is given and is no object raises TYPE_MISMATCH_ERR once `this` is checked, before the
  /// count or any other argument is looked at: for a method that takes an image.
  bool first_object_or_type_mismatch = false;

  /// Whether a call of `count` arguments does nothing by these rules.
  constexpr bool DoesNothing(size_t count) const {
    return (only_with_count >= 0 && count != static_cast<size_t>(only_with_count)) ||
           (nothing_with_count >= 0 && count == static_cast<size_t>(nothing_with_count)) ||
           (form_counts[0] >= 0 &&
            std::find(form_counts.begin(), form_counts.end(), static_cast<int>(count)) == form_counts.end());
  }
};

/// A row's letters as a template argument: a registered signature or a check string.
template <size_t N>
struct DomLetters {
  char letters[N]{};
  consteval DomLetters(const char (&text)[N]) {
    for (size_t i = 0; i < N; ++i) letters[i] = text[i];
  }
  constexpr size_t size() const { return N - 1; }
  constexpr char operator[](size_t i) const { return letters[i]; }
  constexpr std::string_view view() const { return {letters, N - 1}; }
};

namespace dom_binding {

/// A DOM class with a kind of its own, which an argument is checked for.
template <class T>
concept KindedDomClass = std::is_base_of_v<DomObject, T> && requires {
  T::kKind;
};

}  // namespace dom_binding

/// An object of T's kind, or null for any other value: a `this` or an argument that the method answers for whatever
/// it is, doing nothing (or its default) where it is not of the kind, rather than refusing the call. T may be named
/// before it is complete, in its own class. DomIfKind<DomObject> is any DOM object, for a method that tells the
/// kinds it answers apart itself.
template <class T>
struct DomIfKind {
  T* object = nullptr;

  static DomIfKind Of(DomObject* candidate) {
    if constexpr (std::is_same_v<T, DomObject>)
      return {candidate};
    else
      return {candidate && candidate->Is(T::kKind) ? static_cast<T*>(candidate) : nullptr};
  }
  static DomIfKind Of(const EsExportedValue& value) {
    EsObject* const* engine_object = std::get_if<EsObject*>(&value);
    return Of(engine_object ? DomObject::FromEngineObject(*engine_object) : nullptr);
  }
};

namespace dom_binding {

/// The class and parameters of a method's body.
template <class Method>
struct MethodTraits;
template <class R, class C, class... P>
struct MethodTraits<DomResult<R> (C::*)(P...)> {
  using Class = C;
  using Value = R;
  using Parameters = std::tuple<P...>;
};
template <class R, class C, class... P>
struct MethodTraits<DomResult<R> (C::*)(P...) const> : MethodTraits<DomResult<R> (C::*)(P...)> {};
/// A method that does without `this`: a static function of its class.
template <class R, class... P>
struct MethodTraits<DomResult<R> (*)(P...)> {
  using Class = void;
  using Value = R;
  using Parameters = std::tuple<P...>;
};
/// A function of the object, for a method that another folder than the class's own answers, or that objects of
/// every class share, whose kind the row names.
template <class R, class C, class... P>
requires KindedDomClass<C> || std::is_same_v<C, DomObject>
struct MethodTraits<DomResult<R> (*)(C&, P...)> {
  using Class = C;
  using Value = R;
  using Parameters = std::tuple<P...>;
};

/// A function of `this` whatever it is, for a method that answers every object: it gets the object where `this` is
/// of the class's kind, else null. Where its row asks for the origin check, the caller must reach any DOM object
/// that `this` is, of the kind or not.
template <class R, class C, class... P>
struct MethodTraits<DomResult<R> (*)(DomIfKind<C>, P...)> {
  using Class = C;
  using Value = R;
  using Parameters = std::tuple<P...>;
};

/// Whether a method takes `this` whatever it is.
template <class Method>
constexpr bool kTakesAnyThis = false;
template <class R, class C, class... P>
constexpr bool kTakesAnyThis<DomResult<R> (*)(DomIfKind<C>, P...)> = true;

template <class T>
using Bare = std::remove_cvref_t<T>;

/// Whether a parameter takes an object of a kind, or null for anything else.
template <class P>
constexpr bool kIsIfKind = false;
template <class T>
constexpr bool kIsIfKind<DomIfKind<T>> = true;

template <class P>
constexpr bool kIsCall = std::is_same_v<P, const DomCall&>;

/// Whether a parameter takes an argument that the check letter has let through.
template <class P>
constexpr bool FitsLetter(char letter) {
  using B = Bare<P>;
  switch (letter) {
    case 'n':
    case 'N': return std::is_same_v<P, double>;
    case 's': return std::is_same_v<P, WideView> || std::is_same_v<P, const WideString&>;
    case 'S': return std::is_same_v<P, std::optional<WideView>>;
    case 'b': return std::is_same_v<P, bool>;
    case 'o':
      if constexpr (std::is_lvalue_reference_v<P> && !std::is_const_v<std::remove_reference_t<P>>)
        return std::is_same_v<B, EsObject> || KindedDomClass<B>;
      return false;
    case 'O':
      if constexpr (std::is_pointer_v<P>)
        return std::is_same_v<std::remove_pointer_t<P>, EsObject> || KindedDomClass<std::remove_pointer_t<P>>;
      return false;
    default: return std::is_same_v<P, const EsExportedValue&> || kIsIfKind<P>;
  }
}

/// Whether a parameter takes an argument that the call need not have: one the check string does not name.
template <class P>
constexpr bool kIsOptional =
    std::is_same_v<P, std::optional<double>> || std::is_same_v<P, std::optional<bool>> ||
    std::is_same_v<P, std::optional<WideView>> || std::is_same_v<P, const EsExportedValue&> || kIsIfKind<P>;
/// A last parameter that takes every argument from its place on, as they come, for a method that hands them on.
template <class P>
constexpr bool kIsRest = std::is_same_v<P, std::span<const EsExportedValue>>;

/// The letter of the registered signature that converts argument `i`: the last one goes on for all further ones.
template <DomLetters Signature>
constexpr char ConversionOf(size_t i) {
  if constexpr (Signature.size() == 0) return '-';
  return i < Signature.size() ? Signature[i] : Signature[Signature.size() - 1];
}

/// Whether the check letter can be met by an argument that the conversion letter made: "s" converts to a string, so
/// a check for an object after it would refuse every call.
constexpr bool ConversionAgrees(char conversion, char check) {
  switch (conversion) {
    case 's': return check == 's' || check == 'S' || check == '-';
    case 'S': return check == 'S' || check == '-';
    case 'n': return check == 'n' || check == 'N' || check == '-';
    case 'b': return check == 'b' || check == '-';
    default: return true;
  }
}

/// Whether a parameter takes a checked argument that a shorter call leaves out.
template <class P>
constexpr bool FitsLetterIfGiven(char letter) {
  switch (letter) {
    case 'n':
    case 'N': return std::is_same_v<P, std::optional<double>>;
    case 's': return std::is_same_v<P, std::optional<WideView>>;
    case 'b': return std::is_same_v<P, std::optional<bool>>;
    default: return std::is_same_v<P, const EsExportedValue&>;
  }
}

template <DomLetters Signature, DomLetters Check, class Parameters, bool AsGiven = false, size_t... I>
constexpr bool Agrees(std::index_sequence<I...>) {
  constexpr size_t count = sizeof...(I);
  bool fits = true;
  size_t letter = 0;
  (
      [&] {
        using P = std::tuple_element_t<I, Parameters>;
        if constexpr (kIsCall<P>) {
          fits = fits && I == 0;
        } else {
          if (kIsRest<P>)
            fits = fits && I + 1 == count && letter >= Check.size();
          else if (letter < Check.size())
            fits = fits && (FitsLetter<P>(Check[letter]) || (AsGiven && FitsLetterIfGiven<P>(Check[letter]))) &&
                   ConversionAgrees(ConversionOf<Signature>(letter), Check[letter]);
          else
            fits = fits && kIsOptional<P>;
          ++letter;
        }
      }(),
      ...);
  static_cast<void>(count);
  return fits && letter >= Check.size();
}

/// A converted argument, held for the call. Null when the argument is not what the parameter takes.
template <class P>
struct Argument;

template <>
struct Argument<double> {
  static std::optional<double> From(const EsExportedValue& value) { return std::get<double>(value); }
};
template <>
struct Argument<bool> {
  static std::optional<bool> From(const EsExportedValue& value) { return std::get<bool>(value); }
};
template <>
struct Argument<WideView> {
  static std::optional<WideView> From(const EsExportedValue& value) { return WideView(std::get<WideString>(value)); }
};
template <>
struct Argument<const WideString&> {
  static std::optional<const WideString*> From(const EsExportedValue& value) { return &std::get<WideString>(value); }
};
template <>
struct Argument<std::optional<WideView>> {
  static std::optional<std::optional<WideView>> From(const EsExportedValue& value) {
    const WideString* text = std::get_if<WideString>(&value);
    return text ? std::optional<WideView>(*text) : std::nullopt;
  }
};
template <>
struct Argument<std::optional<double>> {
  static std::optional<std::optional<double>> From(const EsExportedValue& value) {
    const double* number = std::get_if<double>(&value);
    return number ? std::optional<double>(*number) : std::nullopt;
  }
};
template <>
struct Argument<std::optional<bool>> {
  static std::optional<std::optional<bool>> From(const EsExportedValue& value) {
    const bool* flag = std::get_if<bool>(&value);
    return flag ? std::optional<bool>(*flag) : std::nullopt;
  }
};
template <>
struct Argument<const EsExportedValue&> {
  static std::optional<const EsExportedValue*> From(const EsExportedValue& value) { return &value; }
};
template <>
struct Argument<EsObject&> {
  static std::optional<EsObject*> From(const EsExportedValue& value) { return std::get<EsObject*>(value); }
};
template <>
struct Argument<EsObject*> {
  static std::optional<EsObject*> From(const EsExportedValue& value) {
    EsObject* const* object = std::get_if<EsObject*>(&value);
    return object ? *object : nullptr;
  }
};
/// A DOM object of the class's kind; anything else is WRONG_ARGUMENTS_ERR.
template <KindedDomClass T>
struct Argument<T&> {
  static std::optional<T*> From(const EsExportedValue& value) {
    DomObject* object = DomObject::FromEngineObject(std::get<EsObject*>(value));
    if (!object || !object->Is(T::kKind)) return std::nullopt;
    return static_cast<T*>(object);
  }
};
/// The same, or null for null and undefined.
template <KindedDomClass T>
struct Argument<T*> {
  static std::optional<T*> From(const EsExportedValue& value) {
    EsObject* const* engine_object = std::get_if<EsObject*>(&value);
    if (!engine_object || !*engine_object) return static_cast<T*>(nullptr);
    DomObject* object = DomObject::FromEngineObject(*engine_object);
    if (!object || !object->Is(T::kKind)) return std::nullopt;
    return static_cast<T*>(object);
  }
};

template <class T>
struct Argument<DomIfKind<T>> {
  static std::optional<DomIfKind<T>> From(const EsExportedValue& value) { return DomIfKind<T>::Of(value); }
};

template <class P, class Held>
decltype(auto) Pass(Held& held) {
  if constexpr (std::is_lvalue_reference_v<P>)
    return static_cast<P>(*held);
  else
    return static_cast<P>(held);
}

/// The value that scripts see of a method's result.
template <class T>
EsExportedValue Export(T&& value) {
  using B = Bare<T>;
  if constexpr (std::is_same_v<B, EsExportedValue> || std::is_same_v<B, bool> || std::is_same_v<B, double> ||
                std::is_same_v<B, WideString> || std::is_same_v<B, std::nullptr_t>)
    return EsExportedValue(std::forward<T>(value));
  else if constexpr (std::is_same_v<B, EsObject*>)
    return value ? EsExportedValue(value) : EsExportedValue(nullptr);
  else if constexpr (std::is_same_v<B, std::optional<WideString>>)
    return value ? EsExportedValue(std::move(*value)) : EsExportedValue(nullptr);
  else if constexpr (std::is_pointer_v<B> && std::is_base_of_v<DomObject, std::remove_pointer_t<B>>)
    return value ? EsExportedValue(value->GetEngineObject()) : EsExportedValue(nullptr);
  else
    static_assert(sizeof(B) == 0, "a DOM method's result must be a script value");
}

template <class T>
EsCallResult Answer(DomResult<T>&& answer, const DomCall& call, EsExportedValue& result) {
  if (!answer.ok()) return answer.failure().Answer(call, result);
  if constexpr (std::is_void_v<T>) {
    result = std::monostate();
  } else if constexpr (std::is_same_v<T, DomYield>) {
    result = std::monostate();
    return EsCallResult::ValueThenYield;
  } else {
    result = Export(std::move(answer.value()));
  }
  return EsCallResult::Value;
}

/// Calls the method on `self`, as a function of it, or as a function where it takes no `this`.
template <auto Method, class Class, class... A>
decltype(auto) CallMethod(Class* self, A&&... arguments) {
  if constexpr (std::is_void_v<Class>)
    return Method(std::forward<A>(arguments)...);
  else if constexpr (kTakesAnyThis<decltype(Method)>)
    return Method(DomIfKind<Class>{self}, std::forward<A>(arguments)...);
  else if constexpr (std::is_member_function_pointer_v<decltype(Method)>)
    return (self->*Method)(std::forward<A>(arguments)...);
  else
    return Method(*self, std::forward<A>(arguments)...);
}

template <auto Method, class Class, class Parameters, size_t... I>
EsCallResult InvokeWith(Class* self, const DomCall& call, EsExportedValue& result);

template <auto Method, class Class, class Parameters, size_t... I>
EsCallResult Invoke(Class* self, const DomCall& call, EsExportedValue& result, std::index_sequence<I...>) {
  if constexpr (sizeof...(I) == 0) {
    return Answer(CallMethod<Method, Class>(self), call, result);
  } else {
    return InvokeWith<Method, Class, Parameters, I...>(self, call, result);
  }
}

template <auto Method, class Class, class Parameters, size_t... I>
EsCallResult InvokeWith(Class* self, const DomCall& call, EsExportedValue& result) {
  const std::span<const EsExportedValue> arguments = call.Arguments();
  // The position among the script's arguments of each parameter; the call context takes none.
  constexpr size_t kFirst = [] {
    if constexpr (std::tuple_size_v<Parameters> == 0)
      return 0;
    else
      return kIsCall<std::tuple_element_t<0, Parameters>> ? 1 : 0;
  }();
  bool converted = true;
  const auto convert = [&]<size_t J>() {
    using P = std::tuple_element_t<J, Parameters>;
    if constexpr (kIsCall<P>) {
      return std::optional<const DomCall*>(&call);
    } else if constexpr (kIsRest<P>) {
      const size_t at = J - kFirst;
      return std::optional<P>(at < arguments.size() ? arguments.subspan(at) : P());
    } else {
      static const EsExportedValue kUndefined;
      const size_t at = J - kFirst;
      auto held = Argument<P>::From(at < arguments.size() ? arguments[at] : kUndefined);
      converted = converted && held.has_value();
      return held;
    }
  };
  auto held = std::make_tuple(convert.template operator()<I>()...);
  if (!converted) return DomFailure::Internal(InternalExceptionIndex::WrongArguments).Answer(call, result);
  return Answer(CallMethod<Method, Class>(self, Pass<std::tuple_element_t<I, Parameters>>(*std::get<I>(held))...), call,
                result);
}

/// The resume function of a resumable method: (const DomCall&, State&) -> DomResult, static or a member, or a function
/// of the object that takes it first; the last two are called on `this` once its kind is checked.
template <class Resume>
struct ResumeTraits;
template <class R, class State>
struct ResumeTraits<DomResult<R> (*)(const DomCall&, State&)> {
  using StateType = State;
  static constexpr bool kOnThis = false;
};
template <class R, class C, class State>
struct ResumeTraits<DomResult<R> (C::*)(const DomCall&, State&)> {
  using StateType = State;
  static constexpr bool kOnThis = true;
};
template <class R, class C, class State>
struct ResumeTraits<DomResult<R> (*)(C&, const DomCall&, State&)> {
  using StateType = State;
  static constexpr bool kOnThis = true;
};

}  // namespace dom_binding

/// The native of a row: the checks, then the body with its arguments converted, then its answer. A method that may
/// suspend names its resume function, which a restarted call goes to with the state that the method left. A method
/// without `this` has only its arguments checked.
namespace dom_binding {
/// The letters of the check string that a call is checked by.
template <DomLetters Check, DomCheckRule Rule>
std::string_view CheckFor(const DomCall& call) {
  if constexpr (Rule.check_as_given)
    return Check.view().substr(0, std::min(call.Arguments().size(), Check.size()));
  else
    return Check.view();
}
}  // namespace dom_binding

template <auto Method, DomLetters Signature, DomLetters Check, DomOrigin Origin, auto Resume, auto ThisKind,
          DomCheckRule Rule, auto Ready>
EsCallResult DomThunk(const DomCall& call, EsExportedValue& result) {
  using Traits = dom_binding::MethodTraits<decltype(Method)>;
  using Class = typename Traits::Class;
  using Parameters = typename Traits::Parameters;
  constexpr DomKind kKind = [] {
    if constexpr (std::is_void_v<Class> || dom_binding::kTakesAnyThis<decltype(Method)>)
      return DomKind{};
    else if constexpr (std::is_same_v<decltype(ThisKind), std::nullptr_t>)
      return Class::kKind;
    else
      return ThisKind;
  }();
  if constexpr (!std::is_same_v<decltype(Resume), std::nullptr_t>) {
    if (call.IsRestart()) {
      using ResumeTraits = dom_binding::ResumeTraits<decltype(Resume)>;
      using State = typename ResumeTraits::StateType;
      State* state = call.RestartState<State>();
      if (!state) return DomRefuseArguments(call, {}, result);
      if constexpr (ResumeTraits::kOnThis) {
        if (auto refused = DomCheckThis(call, kKind, result)) return *refused;
        Class& self = *static_cast<Class*>(call.This());
        if constexpr (std::is_member_function_pointer_v<decltype(Resume)>)
          return dom_binding::Answer((self.*Resume)(call, *state), call, result);
        else
          return dom_binding::Answer(Resume(self, call, *state), call, result);
      } else {
        return dom_binding::Answer(Resume(call, *state), call, result);
      }
    }
  }
  constexpr auto kIndices = std::make_index_sequence<std::tuple_size_v<Parameters>>();
  if constexpr (dom_binding::kTakesAnyThis<decltype(Method)>) {
    if (Rule.DoesNothing(call.Arguments().size())) {
      result = std::monostate();
      return EsCallResult::Value;
    }
    if (auto refused = DomCheckArguments(call, dom_binding::CheckFor<Check, Rule>(call), result)) return *refused;
    if constexpr (Origin == DomOrigin::Checked) {
      if (call.This() && !call.ThisAccessChecked() && !DomObject::CheckRuntimeAccess(*call.This(), call.Caller()))
        return EsCallResult::Error;
    }
    Class* self = DomIfKind<Class>::Of(call.This()).object;
    return dom_binding::Invoke<Method, Class, Parameters>(self, call, result, kIndices);
  } else if constexpr (std::is_void_v<Class>) {
    if (Rule.DoesNothing(call.Arguments().size())) {
      result = std::monostate();
      return EsCallResult::Value;
    }
    if (auto refused = DomCheckArguments(call, dom_binding::CheckFor<Check, Rule>(call), result)) return *refused;
    return dom_binding::Invoke<Method, Class, Parameters>(nullptr, call, result, kIndices);
  } else {
    if constexpr (Rule.arguments_first)
      if (auto refused = DomCheckArguments(call, dom_binding::CheckFor<Check, Rule>(call), result)) return *refused;
    if (auto refused = DomCheckThis(call, kKind, result)) return *refused;
    if constexpr (Rule.first_object_or_type_mismatch) {
      const std::span<const EsExportedValue> arguments = call.Arguments();
      if (!arguments.empty() && !DomArgumentFits('o', arguments[0]))
        return DomFailure::Exception(DomExceptionCode::TypeMismatch).Answer(call, result);
    }
    if (Rule.DoesNothing(call.Arguments().size())) {
      result = std::monostate();
      return EsCallResult::Value;
    }
    if constexpr (!std::is_same_v<decltype(Ready), std::nullptr_t>) {
      Class& self = *static_cast<Class*>(call.This());
      DomResult<void> ready = [&] {
        if constexpr (std::is_member_function_pointer_v<decltype(Ready)>)
          return (self.*Ready)();
        else
          return Ready(self, call);
      }();
      if (!ready.ok()) return ready.failure().Answer(call, result);
    }
    if constexpr (!Rule.arguments_first)
      if (auto refused = DomCheckArguments(call, dom_binding::CheckFor<Check, Rule>(call), result)) return *refused;
    if constexpr (Origin == DomOrigin::Checked) {
      if (!call.ThisAccessChecked() && !DomObject::CheckRuntimeAccess(*call.This(), call.Caller()))
        return EsCallResult::Error;
    }
    return dom_binding::Invoke<Method, Class, Parameters>(static_cast<Class*>(call.This()), call, result, kIndices);
  }
}

/// The row of a method: `Signature` converts the arguments before the call, `Check` says what each required one
/// must be. The two and the body's parameters must agree, or the row does not compile. `this` must be of the
/// class's kind, or of `ThisKind` where a variant of the class alone has the method. A static function of a class
/// is a method that uses neither `this` nor the origin, and its row says so. `Ready`, a member that answers nothing
/// or a failure, refuses a call by the object's state after `this` is checked and before the arguments are; a function
/// of the object and the call may stand for it, where the refusal depends on the caller.
template <auto Method, DomLetters Signature, DomLetters Check, DomOrigin Origin = DomOrigin::Checked,
          auto Resume = nullptr, auto ThisKind = nullptr, DomCheckRule Rule = DomCheckRule(), auto Ready = nullptr>
consteval DomMethod DomBind(std::string_view name) {
  using Traits = dom_binding::MethodTraits<decltype(Method)>;
  using Parameters = typename Traits::Parameters;
  static_assert(dom_binding::Agrees<Signature, Check, Parameters, Rule.check_as_given>(
                    std::make_index_sequence<std::tuple_size_v<Parameters>>()),
                "the row's check string, its signature and the method's parameters disagree");
  static_assert(!std::is_void_v<typename Traits::Class> || Origin == DomOrigin::Unchecked,
                "a method without this makes no origin check");
  static_assert(Rule.form_counts[0] < 0 || Rule.check_as_given, "a method's forms are checked as their calls give");
  static_assert(!Rule.first_object_or_type_mismatch ||
                    (!std::is_void_v<typename Traits::Class> && !dom_binding::kTakesAnyThis<decltype(Method)>),
                "the first argument is looked at once this is checked");
  static_assert(!dom_binding::kTakesAnyThis<decltype(Method)> || (std::is_same_v<decltype(Resume), std::nullptr_t> &&
                                                                  std::is_same_v<decltype(Ready), std::nullptr_t>),
                "a method of any this neither waits nor refuses by the object's state");
  return {DomThunk<Method, Signature, Check, Origin, Resume, ThisKind, Rule, Ready>, name, Signature.view()};
}

}  // namespace torvi
