/*
 * Builds the scope links, functions and arguments objects of script calls and tells the heap what
 * they keep alive. A new function holds no length, prototype or arguments property: Refresh
 * defines them when a lookup asks for the name. An element of an arguments object that has a
 * parameter is reached through the activation, so the element and the variable share one slot.
 */
#include "script/objects/es_function.h"

#include "script/es_engine.h"
#include "script/es_runtime.h"
#include "script/interpreter/es_interpreter.h"
#include "script/library/es_native.h"

namespace torvi {

void EsScopeLink::Trace(EsHeap& heap) {
  heap.Mark(outer);
  heap.Mark(object);
  for (const EsValue value : std::span(Slots(), slot_count)) heap.Mark(value);
}

EsFunction::EsFunction(EsRuntime& home, EsFunctionCode* function_code, EsScopeLink* function_scope)
    : EsObject(home.GetPrototype(EsStandardClass::Function), EsClassId::Function),
      length(function_code->parameter_count),
      runtime(home),
      code(function_code),
      scope(function_scope) {}

EsFunction::EsFunction(EsRuntime& home, const EsNative& body)
    : EsObject(home.GetPrototype(EsStandardClass::Function), EsClassId::Function), runtime(home), native(&body) {
  MakeBuiltin(body.length);
}

void EsFunction::MakeBuiltin(int argument_count) {
  length = static_cast<uint16_t>(argument_count);
  is_builtin_ = true;
  is_constructor = false;
}

void EsFunction::Trace(EsHeap& heap) {
  EsObject::Trace(heap);
  heap.Mark(&runtime);
  heap.Mark(code);
  heap.Mark(scope);
}

void EsFunction::Refresh(EsAtom* name) {
  const EsEngine& engine = EsEngine::Get();
  const EsNames& names = *engine.names;
  // Comes before the Find below because it has to be defined anew at each lookup: it is null while
  // no code is running.
  if (name == names.arguments && !is_builtin_) {
    EsArguments* arguments = engine.running ? engine.running->MaterializeArguments(*this) : nullptr;
    return DefineProperty(name, arguments ? EsValue(arguments) : EsValue::Null(), kEsHidden | kEsPermanent);
  }
  if (Properties().Find(name)) return;
  if (name == names.length) DefineProperty(name, EsValue::Int32(length), kEsConstant);
  if (name == names.prototype && !is_builtin_) {
    EsObject* prototype = runtime.NewObject();
    prototype->DefineProperty(names.constructor, EsValue(this), kEsHidden);
    DefineProperty(name, EsValue(prototype), kEsHidden | kEsPermanent);
  }
}

EsArguments::EsArguments(EsFunction& callee, std::vector<EsValue> values, EsScopeLink* activation)
    : EsObject(callee.runtime.GetPrototype(EsStandardClass::Object), EsClassId::Arguments),
      code_(callee.code),
      activation_(activation),
      values_(std::move(values)) {
  Properties().Add(EsPredefined().length, EsValue::Integer(std::ssize(values_)), kEsHidden);
  Properties().Add(EsPredefined().callee, EsValue(&callee), kEsHidden);
}

void EsArguments::Forget(uint32_t index) {
  // The mark also counts for an element that lives in the activation. FindSpecialElement tests it
  // first, so the element is gone while the variable keeps its value.
  if (index < values_.size()) values_[index] = EsValue::Absent();
}

EsSlot EsArguments::FindSpecialElement(uint32_t index) {
  if (index >= values_.size() || values_[index].IsAbsent()) return {};
  // With two parameters and three values, elements 0 and 1 are the variables and 2 lives in
  // values_. With one value, element 1 is already refused above, although its parameter exists.
  if (!activation_ || index >= code_->parameter_count) return {&values_[index], kEsHidden};
  // Without an object the variables are numbered, and the parameters must take the first slots in
  // their order.
  if (!activation_->object) return {&activation_->Slots()[index], kEsHidden};
  return {activation_->object->FindOwn(code_->parameter_names[index]).value, kEsHidden};
}

void EsArguments::Trace(EsHeap& heap) {
  EsObject::Trace(heap);
  heap.Mark(code_);
  heap.Mark(activation_);
  heap.Account(values_.size() * sizeof(EsValue));
  for (const EsValue value : values_) heap.Mark(value);
}

}  // namespace torvi
