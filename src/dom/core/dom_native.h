// How DOM classes give scripts their methods, constants and constructors.
#pragma once

#include <cmath>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

#include "dom/core/dom_exception.h"
#include "dom/core/dom_object.h"
#include "dom/core/dom_runtime.h"
#include "script/objects/es_property_table.h"

namespace torvi {

class DomNode;

/// A method. It answers Value with the result filled in, or Restart through `DomCall::Suspend`.
using DomNativeRoutine = EsCallResult (*)(const DomCall& call, EsExportedValue& result);
/// A method that shares its routine with others of the table. The routine tells them apart by a value of its own
/// enum; the row keeps that value as a plain code, and `DomSelect` builds the row so that the two always agree.
using DomSelectorRoutine = EsCallResult (*)(const DomCall& call, EsExportedValue& result, int code);

/// A row of a prototype's method table. A name may start with '-' (not enumerated) and '!' (internal: kept out of
/// the object's properties and called without the this-object check). The signature converts the arguments before
/// the call: a letter for each, the last one for all further ones; "s" string, "S" string or null, "n" number,
/// "b" boolean, anything else as it comes.
struct DomMethod {
  DomNativeRoutine routine;
  std::string_view name;
  std::string_view signature;
};

struct DomSelectorMethod {
  DomSelectorRoutine routine;
  int code;
  std::string_view name;
  std::string_view signature;
};

/// Calls `Routine` with the row's code as the routine's own enum.
template <auto Routine, typename Selector>
EsCallResult DomSelectorThunk(const DomCall& call, EsExportedValue& result, int code) {
  return Routine(call, result, static_cast<Selector>(code));
}

/// The row of a method that `Routine` answers when called with `selector`.
template <auto Routine, typename Selector>
requires std::is_enum_v<Selector> &&
    std::is_invocable_r_v<EsCallResult, decltype(Routine), const DomCall&, EsExportedValue&, Selector>
constexpr DomSelectorMethod DomSelect(Selector selector, std::string_view name, std::string_view signature = {}) {
  return {DomSelectorThunk<Routine, Selector>, static_cast<int>(selector), name, signature};
}

/// Calls `Routine` with `selector`, from a plain row.
template <auto Routine, auto Selector>
EsCallResult DomFixedSelectorThunk(const DomCall& call, EsExportedValue& result) {
  return Routine(call, result, Selector);
}

/// A plain row for a routine that other rows share, with its selector fixed: for a table that keeps its methods in
/// one order although some of them are bound by their types.
template <auto Routine, auto Selector>
requires std::is_enum_v<decltype(Selector)>
constexpr DomMethod DomFixedSelect(std::string_view name, std::string_view signature = {}) {
  return {DomFixedSelectorThunk<Routine, Selector>, name, signature};
}

/// A number constant of a prototype.
struct DomIntegerConstant {
  std::string_view name;
  int value;
};

/// The constant by which scripts read a code of one of the exception enums.
template <typename Code>
requires std::is_enum_v<Code>
constexpr DomIntegerConstant DomCodeConstant(std::string_view name, Code code) {
  return {name, static_cast<int>(code)};
}

/// The methods of one prototype.
struct DomPrototypeMethods {
  std::span<const DomMethod> methods;
  std::span<const DomSelectorMethod> selector_methods;
  std::span<const DomIntegerConstant> constants = {};
};

/// The methods that a class's prototype gets; owners of the classes define their rows.
DomPrototypeMethods DomGetPrototypeMethods(DomPrototype prototype);
DomPrototypeMethods DomGetHtmlElementPrototypeMethods(size_t index);
DomPrototypeMethods DomGetSvgElementPrototypeMethods(size_t index);
DomPrototypeMethods DomGetSvgValuePrototypeMethods(size_t index);
/// The constants of the Node, DOMException, CSSRule, NodeFilter, Range and RangeException prototypes and of their
/// constructors. May raise.
void DomAddPrototypeConstants(DomPrototype prototype, DomObject& object);
/// INDEX_SIZE_ERR and the other DOMException codes.
void DomAddDomExceptionConstants(DomObject& object);
/// The constants that the classes other than DOMException define.
void DomAddClassConstants(DomPrototype prototype, DomObject& object);

/// A prototype object, which registers its methods when it is first used.
class DomPrototypeObject final : public DomObject {
 public:
  explicit DomPrototypeObject(DomPrototypeMethods methods) : methods_(methods) {}

  void Initialize(EsHostRuntime& runtime) override;
  /// Its methods are its own properties; as a host it has only its internal values.
  bool MayFindName(EsAtom& name) override;

 private:
  DomPrototypeMethods methods_;
};

// Registration. These raise their failure; they run in Initialize hooks or under a TrapFrame.
void DomAddFunction(DomObject& object, DomNativeRoutine routine, std::string_view name,
                    std::string_view signature = {});
void DomAddFunctionWithData(DomObject& object, const DomSelectorMethod& method);

/// Adds the method that `Routine` answers when called with `selector`.
template <auto Routine, typename Selector>
void DomAddSelectedFunction(DomObject& object, Selector selector, std::string_view name,
                            std::string_view signature = {}) {
  DomAddFunctionWithData(object, DomSelect<Routine>(selector, name, signature));
}
void DomAddConstant(DomObject& object, std::string_view name, const EsExportedValue& value,
                    EsPropertyAttributes attributes = {});
void DomAddIntegerConstant(DomObject& object, std::string_view name, int value);
void DomAddPrivateObject(DomObject& object, DomPrivateSlot slot, EsHostObject& other);
/// Binds `host` as a plain object of the class, or as a function object when `as_function`, and adds it as a
/// property.
void DomAddObject(DomObject& object, std::string_view name, std::unique_ptr<DomObject> host,
                  std::string_view class_name, bool as_function, EsPropertyAttributes attributes);
/// A constructor whose prototype property is a prototype of the runtime; new on it throws NOT_SUPPORTED_ERR.
void DomAddConstructor(DomObject& object, std::string_view name, DomPrototype prototype);
void DomAddHtmlElementConstructor(DomObject& object, std::string_view name, size_t index);
/// Named for the class, with its codes as constants.
void DomAddExceptionConstructor(DomObject& object, DomExceptionClass exception_class,
                                std::span<const DomIntegerConstant> codes);
/// A constructor with a Construct of its own, such as XMLHttpRequest; "toString" is added on request.
void DomAddFunctionObject(DomObject& object, std::string_view name, std::unique_ptr<DomObject> host,
                          std::string_view class_name, std::string_view signature, bool with_to_string);

/// The object's InternalValues: handler values that scripts assigned and the internal methods.
/// `engine_name`, when given, is the engine's atom of `name`.
std::optional<EsExportedValue> DomGetInternalValue(const DomObject& object, WideView name,
                                                   EsAtom* engine_name = nullptr);
/// Marks a name that some object keeps an internal value of. Most names never are one, and a read of such a name on
/// any object need not look among the object's internal values.
inline constexpr uint8_t kDomNamesInternalValue = 1;
/// False when no object has an internal value of the name, whose engine atom this is; true without an atom. Every
/// read of a host's property asks it, so it stays inline.
inline bool DomMayNameInternalValue(const EsAtom* engine_name) {
  return !engine_name || engine_name->host_marks & kDomNamesInternalValue;
}
Status DomPutInternalValue(DomObject& object, WideView name, const EsExportedValue& value);

// What natives answer with.
/// Undefined, as the call's value.
EsCallResult DomReturnUndefined(EsExportedValue& result);
/// Throws a DOMException, or an internal exception, made by the runtime of `thrower`.
EsCallResult DomThrow(const DomObject& thrower, DomExceptionCode code, EsExportedValue& result);
EsCallResult DomThrowInternal(const DomObject& thrower, InternalExceptionIndex index, EsExportedValue& result);
/// Throws a DOMException made by the caller's runtime, else by that of `this`: for a native that may throw before it
/// has looked at `this`.
EsCallResult DomThrowFromCall(const DomCall& call, DomExceptionCode code, EsExportedValue& result);
/// The answer to a step that failed with `status`: out of memory, or a plain Error for any other failure.
constexpr EsCallResult DomFailedAnswer(Status status) {
  if (RanOutOfMemory(status)) return EsCallResult::NoMemory;
  return EsCallResult::Error;
}

// The checks that natives make before they do anything; each gives nullopt to go on, else the answer to return.
// Nearly every call passes them, so they are decided in line and only a refusal leaves it.

/// Whether an argument fits a check letter of DomCheckArguments; a letter that names no kind only asks for presence.
inline bool DomArgumentFits(char letter, const EsExportedValue& value) {
  const auto nullish = [&] {
    return std::holds_alternative<std::monostate>(value) || std::holds_alternative<std::nullptr_t>(value);
  };
  switch (letter) {
    case 'b': return std::holds_alternative<bool>(value);
    case 'n': return std::holds_alternative<double>(value) && std::isfinite(std::get<double>(value));
    case 'N': return std::holds_alternative<double>(value);
    case 's': return std::holds_alternative<WideString>(value);
    case 'S': return std::holds_alternative<WideString>(value) || nullish();
    case 'o': return std::holds_alternative<EsObject*>(value) && std::get<EsObject*>(value);
    case 'O': return std::holds_alternative<EsObject*>(value) || nullish();
    default: return true;
  }
}
/// The exception that a failed DomCheckThis or DomCheckArguments throws.
EsCallResult DomRefuseThis(const DomCall& call, EsExportedValue& result);
EsCallResult DomRefuseArguments(const DomCall& call, std::string_view check, EsExportedValue& result);

/// WRONG_THIS_ERR unless `this` is of the kind.
inline std::optional<EsCallResult> DomCheckThis(const DomCall& call, DomKind kind, EsExportedValue& result) {
  if (call.This() && call.This()->Is(kind)) return std::nullopt;
  return DomRefuseThis(call, result);
}
/// One letter for each required argument: "b" boolean, "n" finite number (NaN or infinity: NOT_SUPPORTED_ERR),
/// "N" number, "s" string, "S" string, null or undefined, "o" object, "O" object, null or undefined, anything
/// else present. Too few or unfit arguments throw WRONG_ARGUMENTS_ERR.
inline std::optional<EsCallResult> DomCheckArguments(const DomCall& call, std::string_view check,
                                                     EsExportedValue& result) {
  const std::span<const EsExportedValue> arguments = call.Arguments();
  for (size_t i = 0; i < check.size(); ++i)
    if (call.IsRestart() || i >= arguments.size() || !DomArgumentFits(check[i], arguments[i]))
      return DomRefuseArguments(call, check, result);
  return std::nullopt;
}

/// "[object " class name "]".
EsCallResult DomObjectToString(const DomCall& call, EsExportedValue& result);
/// For methods that have no effect on this device.
EsCallResult DomNativeNoOp(const DomCall& call, EsExportedValue& result);

}  // namespace torvi
