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
  if (!EsIsCallable(call[1])) EsThrowError(EsErrorKind::SyntaxError, EsDescribeValue(call[1]) + u" is not a function");
  call.interpreter.Access().DefineAccessor(call.ThisObject(), EsToPropertyKey(call[0])).*kHalf = call[1];
  return {};
}

constexpr EsNative kObjectConstructor{"Object", ConstructObject, 1};
constexpr EsNative kObjectMethods[] = {
    {"toString", ObjectToString},
    {"valueOf", [](EsCall& call) { return EsValue(&call.ThisObject()); }},
    {"hasOwnProperty", HasOwnProperty, 1, "-s-", false},
    {"propertyIsEnumerable", HasOwnProperty, 1, "-s-", true},
    {"isPrototypeOf", IsPrototypeOf, 1},
    {"__defineGetter__", DefineAccessor<&EsAccessorPair::getter>, 2, "-s-"},
    {"__defineSetter__", DefineAccessor<&EsAccessorPair::setter>, 2, "-s-"},
};

EsValue FunctionToString(EsCall& call) {
  if (!EsIsCallable(call.this_value))
    EsThrowError(EsErrorKind::TypeError, EsDescribeValue(call.this_value) + u" is not a function");
  return EsValue(EsString::FromText(kEsCodeText));
}

constexpr EsNative kFunctionMethods[] = {
    {"toString", FunctionToString},
    {"call", [](EsCall& call) { return call.Ask(Request::CallThis); }, 1},
};

EsValue ConstructBoolean(EsCall& call) {
  const EsValue value = EsValue::Boolean(EsToBoolean(call[0]));
  return call.is_construct ? EsValue(call.runtime.CreateWrapperObject(EsStandardClass::Boolean, value)) : value;
}

constexpr EsNative kBooleanConstructor{"Boolean", ConstructBoolean, 1};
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

/// define(holder, name, length, function): makes a function of the library a built-in method.
EsValue DefineMethod(EsCall& call) {
  EsFunction& function = *EsObject::Cast<EsFunction>(call[3]);
  EsObject& holder = *call[0].AsObject();
  function.MakeBuiltin(call[2].AsInt32());
  if (&holder == call.runtime.GetPrototype(EsStandardClass::Array))
    function.native = EsFindNative(kEsArrayShortcuts, ToLatin1(call[1].AsString()->Text()));
  holder.DefineProperty(call[1].AsString()->Intern(), call[3], call.selector ? kEsConstant : kEsHidden);
  return call[3];
}

/// defineFunctionConstructor(function)
EsValue DefineFunctionConstructor(EsCall& call) {
  EsFunction& constructor = *EsObject::Cast<EsFunction>(call[0]);
  EsObject* prototype = call.runtime.GetPrototype(EsStandardClass::Function);
  constructor.is_constructor = true;
  constructor.DefineProperty(EsPredefined().prototype, EsValue(prototype), kEsConstant);
  prototype->DefineProperty(EsPredefined().constructor, call[0], kEsHidden);
  return {};
}

/// compileGlobal(text): a function that runs the text as a program in the global scope.
EsValue CompileGlobal(EsCall& call) {
  return EsValue(
      EsHeap::New<EsFunction>(call.runtime, &EsCompileEval(*call[0].AsString()), &call.runtime.GlobalScope()));
}

/// findAccessor(object, key, wantGetter)
EsValue FindAccessor(EsCall& call) {
  const EsAccessorPair* accessor =
      call.interpreter.Access().FindAccessor(call.runtime.ToObject(call[0]), EsToPropertyKey(call[1]));
  return !accessor ? EsValue() : call[2].IsTrue() ? accessor->getter : accessor->setter;
}

/// hostHas(object, key)
EsValue HostHas(EsCall& call) {
  return EsValue::Boolean(call.interpreter.Access().HostHas(call.runtime.ToObject(call[0]), EsToPropertyKey(call[1])));
}

/// hostGet(object, key)
EsValue HostGet(EsCall& call) {
  const auto value = call.interpreter.Access().GetFromHost(*call[0].AsObject(), EsToPropertyKey(call[1]));
  return value ? *value : call.Ask(Request::Suspend);
}

/// hostPut(object, key, value)
EsValue HostPut(EsCall& call) {
  constexpr size_t kValueArgument = 2;
  switch (call.interpreter.Access().PutToHost(*call[0].AsObject(), EsToPropertyKey(call[1]), call[kValueArgument])) {
    case EsPropertyAccess::PutOutcome::Suspended: return call.Ask(Request::Suspend);
    case EsPropertyAccess::PutOutcome::NeedsNumber: return call.Ask(Request::ConvertToNumber, kValueArgument);
    case EsPropertyAccess::PutOutcome::NeedsString: return call.Ask(Request::ConvertToString, kValueArgument);
    default: return {};
  }
}

template <EsErrorKind kKind>
EsValue Fail(EsCall& call) {
  EsThrowError(kKind, call.arguments.empty() ? WideView() : EsToString(call[0])->Text());
}

constexpr EsNative kPrivates[] = {
    {"define", DefineMethod},
    {.name = "defineConstant", .body = DefineMethod, .selector = true},
    {"defineFunctionConstructor", DefineFunctionConstructor},
    {"call", [](EsCall& call) { return call.Ask(Request::CallFirstArgument); }},
    {"apply", [](EsCall& call) { return call.Ask(Request::ApplyFirstArgument); }},
    {"compileGlobal", CompileGlobal},
    {"isObject", [](EsCall& call) { return EsValue::Boolean(call[0].IsObject()); }},
    {"isCallable", [](EsCall& call) { return EsValue::Boolean(EsIsCallable(call[0])); }},
    {"className", [](EsCall& call) { return EsValue(EsString::FromAscii(call[0].AsObject()->GetClassName())); }},
    {"text", [](EsCall& call) { return EsValue(EsToString(call[0])); }, 1, "-s"},
    {"integer", [](EsCall& call) { return EsValue::Number(EsToInteger(call[0])); }, 1, "-n"},
    {"findAccessor", FindAccessor},
    {"hostHas", HostHas},
    {"hostGet", HostGet},
    {"hostPut", HostPut},
    {"typeError", Fail<EsErrorKind::TypeError>},
    {"evalError", Fail<EsErrorKind::EvalError>},
    {"rangeError", Fail<EsErrorKind::RangeError>},
};

}  // namespace

const EsClassNatives kEsObjectNatives{&kObjectConstructor, {}, kObjectMethods};
const EsClassNatives kEsFunctionNatives{.methods = kFunctionMethods};
const EsClassNatives kEsBooleanNatives{&kBooleanConstructor, {}, kBooleanMethods};
const EsClassNatives kEsErrorNatives{kErrorConstructors};
const EsNativeTable kEsObjectPrivates = kPrivates;

}  // namespace torvi
