// What the part of the library that is written in script calls and pages cannot reach: the means of defining built-in
// methods, of compiling, of calling, and of asking hosts directly.

#include "script/interpreter/es_interpreter.h"
#include "script/library/es_native.h"

namespace torvi {
namespace {

using Request = EsCall::Request;

/// define(holder, name, length, function): makes a function of the library a built-in method.
EsValue DefineMethod(EsCall& call) {
  // The arguments are read without conversion, so the library must pass an object, a string, an
  // int32 and a function, in that order.
  EsFunction& function = *EsObject::Cast<EsFunction>(call[3]);
  EsObject& holder = *call[0].AsObject();
  function.MakeBuiltin(call[2].AsInt32());
  // On these three prototypes a method may also have a native shortcut of the same name, which can
  // answer the plain cases and ask to fall back to the script code for others. A name that is not
  // in the table leaves `native` null.
  if (&holder == call.runtime.GetPrototype(EsStandardClass::Array))
    function.native = EsFindNative(kEsArrayShortcuts, ToLatin1(call[1].AsString()->Text()));
  if (&holder == call.runtime.GetPrototype(EsStandardClass::String))
    function.native = EsFindNative(kEsStringShortcuts, ToLatin1(call[1].AsString()->Text()));
  if (&holder == call.runtime.GetPrototype(EsStandardClass::Function))
    function.native = EsFindNative(kEsFunctionShortcuts, ToLatin1(call[1].AsString()->Text()));
  // The selector is true only for defineConstant, which shares this body.
  holder.DefineProperty(call[1].AsString()->Intern(), call[3], call.selector ? kEsConstant : kEsHidden);
  return call[3];
}

/// defineFunctionConstructor(function)
EsValue DefineFunctionConstructor(EsCall& call) {
  // Makes the same two links, with the same attributes, as AddClass() does for the other classes,
  // but defines no global.
  EsFunction& constructor = *EsObject::Cast<EsFunction>(call[0]);
  EsObject* prototype = call.runtime.GetPrototype(EsStandardClass::Function);
  constructor.is_constructor = true;
  constructor.DefineProperty(EsPredefined().prototype, EsValue(prototype), kEsConstant);
  prototype->DefineProperty(EsPredefined().constructor, call[0], kEsHidden);
  return {};
}

/// compileGlobal(text): a function that runs the text as a program in the global scope.
EsValue CompileGlobal(EsCall& call) {
  // The text is compiled but not run, as a body cannot run script; the caller calls the function
  // it gets. Its scope is the global one, so the text does not see the caller's local variables.
  return EsValue(
      EsHeap::New<EsFunction>(call.runtime, &EsCompileEval(*call[0].AsString()), &call.runtime.GlobalScope()));
}

/// findAccessor(object, key, wantGetter)
EsValue FindAccessor(EsCall& call) {
  // A primitive is looked up through its wrapper object. Undefined means that no accessor was
  // found, and without a true third argument the setter is given.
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
  // No value means that the host has not answered yet. The body then runs again from its start
  // when the script is resumed, and asks the host anew.
  const auto value = call.interpreter.Access().GetFromHost(*call[0].AsObject(), EsToPropertyKey(call[1]));
  return value ? *value : call.Ask(Request::Suspend);
}

/// hostPut(object, key, value)
EsValue HostPut(EsCall& call) {
  constexpr size_t kValueArgument = 2;
  // When the host needs a primitive, the value at index 2 is converted and the body called again,
  // so an object passed as the value reaches the host a second time as a number or a string.
  switch (call.interpreter.Access().PutToHost(*call[0].AsObject(), EsToPropertyKey(call[1]), call[kValueArgument])) {
    case EsPropertyAccess::PutOutcome::Suspended: return call.Ask(Request::Suspend);
    case EsPropertyAccess::PutOutcome::NeedsNumber: return call.Ask(Request::ConvertToNumber, kValueArgument);
    case EsPropertyAccess::PutOutcome::NeedsString: return call.Ask(Request::ConvertToString, kValueArgument);
    default: return {};
  }
}

// The kind is a template argument, so each instance fits the plain body type of EsNative. Throwing
// leaves nothing to return.
template <EsErrorKind kKind>
EsValue Fail(EsCall&) {
  EsThrowError(kKind);
}

// Entries without a signature get their arguments as they were passed. "text" and "integer" have
// an object made primitive first, since their conversions could otherwise need script.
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

// The extern declaration in the header gives this constant external linkage, which a const at
// namespace scope would not have by itself.
const EsNativeTable kEsLibraryPrivates = kPrivates;

}  // namespace torvi
