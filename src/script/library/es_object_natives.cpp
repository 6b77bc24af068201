// Object, Function, Boolean and the errors.

#include "script/interpreter/es_interpreter.h"
#include "script/library/es_native.h"

namespace torvi {
namespace {

using Request = EsCall::Request;

EsValue ConstructObject(EsCall& call) {
  return EsValue(call[0].IsNullOrUndefined() ? call.runtime.NewObject() : &call.runtime.ToObject(call[0]));
}

EsValue ObjectToString(EsCall& call) {
  return EsValue(EsString::FromAscii("[object " + NarrowString(call.ThisObject().ResolveHost().GetClassName()) + "]"));
}

EsValue HasOwnProperty(EsCall& call) {
  const EsSlot slot = call.interpreter.Access().FindOwn(call.ThisObject(), EsToPropertyKey(call[0]));
  const bool must_be_enumerable = call.selector;
  return EsValue::Boolean(slot && !(must_be_enumerable && slot.attributes.Has(kEsHidden)));
}

EsValue IsPrototypeOf(EsCall& call) {
  const EsObject* ancestor = call[0].IsObject() ? call[0].AsObject()->Prototype() : nullptr;
  while (ancestor && !EsValue(ancestor).IsSame(EsValue(&call.ThisObject()))) ancestor = ancestor->Prototype();
  return EsValue::Boolean(ancestor != nullptr);
}

template <EsValue EsAccessorPair::*kHalf>
EsValue DefineAccessor(EsCall& call) {
  if (!EsIsCallable(call[1])) EsThrowError(EsErrorKind::SyntaxError);
  call.interpreter.Access().DefineAccessor(call.ThisObject(), EsToPropertyKey(call[0])).*kHalf = call[1];
  return {};
}

/// Of no argument, undefined or null: a new object. Any other needs the body, which converts it.
std::optional<EsValue> QuickNewObject(const EsRuntime& runtime, std::span<const EsValue> arguments) {
  if (!arguments.empty() && !arguments[0].IsNullOrUndefined()) return std::nullopt;
  return EsValue(runtime.NewObject());
}

constexpr EsNative kObjectConstructor{"Object", ConstructObject, 1, {}, 0, nullptr, QuickNewObject};
constexpr EsNative kObjectMethods[] = {
    {"toString", ObjectToString},
    {"valueOf", [](EsCall& call) { return EsValue(&call.ThisObject()); }},
    {"hasOwnProperty", HasOwnProperty, 1, "-s-", false},
    {"propertyIsEnumerable", HasOwnProperty, 1, "-s-", true},
    {"isPrototypeOf", IsPrototypeOf, 1},
    {"__defineGetter__", DefineAccessor<&EsAccessorPair::getter>, 2, "-s-"},
    {"__defineSetter__", DefineAccessor<&EsAccessorPair::setter>, 2, "-s-"},
};

// A function written in a script gives its text as written. Built-in ones have none, so a marker stands in for the
// body, the one by which scripts tell built-in functions from their own; the text still reads as a function
// declaration, with the parameters where the code knows them, because scripts test for the keyword and pick the
// parameter names out.
EsValue FunctionToString(EsCall& call) {
  if (!EsIsCallable(call.this_value)) EsThrowError(EsErrorKind::TypeError);
  WideString text = u"function (";
  const EsObject& object = *call.this_value.AsObject();
  if (EsFunction::Describes(object)) {
    const EsFunctionCode* code = static_cast<const EsFunction&>(object).code;
    if (code && code->source)
      return EsValue(EsString::FromText(WideView(*code->source).substr(code->source_start, code->source_length)));
    for (size_t index = 0; code && index < code->parameter_names.size(); ++index) {
      if (index) text += u", ";
      text += code->parameter_names[index]->Text();
    }
  }
  text += u") {\n    [native code]";
  text += u"\n}";
  return EsValue(EsString::FromText(text));
}

constexpr EsNative kFunctionMethods[] = {
    {"toString", FunctionToString},
    {"call", [](EsCall& call) { return call.Ask(Request::CallThis); }, 1},
};

/// apply(thisValue, list) with a list whose elements are read as they lie, the call at once; any other runs the
/// library's apply.
EsValue ApplyAtOnce(EsCall& call) {
  return call.Ask(call.arguments.size() == 2 && EsIsPlainList(call[1]) ? Request::ApplyThis : Request::FallBack);
}

constexpr EsNative kFunctionShortcuts[] = {{"apply", ApplyAtOnce}};

EsValue ConstructBoolean(EsCall& call) {
  const EsValue value = EsValue::Boolean(EsToBoolean(call[0]));
  return call.PrimitiveOrWrapper(EsStandardClass::Boolean, value);
}

std::optional<EsValue> QuickNewBoolean(const EsRuntime& runtime, std::span<const EsValue> arguments) {
  const EsValue value = EsValue::Boolean(!arguments.empty() && EsToBoolean(arguments[0]));
  return EsValue(runtime.CreateWrapperObject(EsStandardClass::Boolean, value));
}

constexpr EsNative kBooleanConstructor{"Boolean", ConstructBoolean, 1, {}, 0, nullptr, QuickNewBoolean};
constexpr EsNative kBooleanMethods[] = {
    {"toString", [](EsCall& call) { return EsValue(EsToString(call.ThisPrimitive(EsClassId::Boolean))); }},
    {"valueOf", [](EsCall& call) { return call.ThisPrimitive(EsClassId::Boolean); }},
};

EsValue ConstructError(EsCall& call) {
  EsObject* error = call.runtime.NewError(static_cast<EsErrorKind>(call.selector), EsValue(EsToString(call[0])));
  if (call.arguments.empty()) error->DeleteProperty(EsPredefined().message);
  return EsValue(error);
}

constexpr EsNative ErrorConstructor(EsErrorKind kind) { return {"", ConstructError, 1, "-s-", static_cast<int>(kind)}; }

// In the order of EsStandardClass.
constexpr EsNative kErrorConstructors[] = {
    ErrorConstructor(EsErrorKind::Error),       ErrorConstructor(EsErrorKind::EvalError),
    ErrorConstructor(EsErrorKind::RangeError),  ErrorConstructor(EsErrorKind::ReferenceError),
    ErrorConstructor(EsErrorKind::SyntaxError), ErrorConstructor(EsErrorKind::TypeError),
    ErrorConstructor(EsErrorKind::URIError),    ErrorConstructor(EsErrorKind::MemoryError),
};

}  // namespace

const EsClassNatives kEsObjectNatives{&kObjectConstructor, {}, kObjectMethods};
const EsClassNatives kEsFunctionNatives{.methods = kFunctionMethods};
const EsNativeTable kEsFunctionShortcuts = kFunctionShortcuts;
const EsClassNatives kEsBooleanNatives{&kBooleanConstructor, {}, kBooleanMethods};
const EsClassNatives kEsErrorNatives{kErrorConstructors};

}  // namespace torvi
