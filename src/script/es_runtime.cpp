/*
 * Sets up a global object with its scope and library, then makes objects, errors and functions
 * from its prototypes. Create has to come first, as the other members read what it installs. The
 * compile methods report failures as a status, while the object makers let them pass to the
 * caller. Eval code is kept on the engine, shared by all runtimes.
 */
#include "script/es_runtime.h"

#include <algorithm>
#include <span>

#include "script/es_engine.h"
#include "script/library/es_library.h"
#include "script/objects/es_regexp_object.h"

namespace torvi {
namespace {

// Relies on the kinds being numbered in the order of the error classes: Error is 8, so a kind of 5
// gives 13, TypeError. Kinds past URIError become a plain Error, as the sum would leave the range.
EsStandardClass ClassOfError(EsErrorKind kind) {
  if (kind == EsErrorKind::MemoryError) return EsStandardClass::MemoryError;
  if (kind > EsErrorKind::URIError) return EsStandardClass::Error;
  return static_cast<EsStandardClass>(static_cast<int>(EsStandardClass::Error) + static_cast<int>(kind));
}

// Any class but the first three comes out as Date, so callers must pass one of the four.
EsClassId ClassIdOfWrapper(EsStandardClass standard_class) {
  switch (standard_class) {
    case EsStandardClass::Number: return EsClassId::Number;
    case EsStandardClass::Boolean: return EsClassId::Boolean;
    case EsStandardClass::String: return EsClassId::String;
    default: return EsClassId::Date;
  }
}

}  // namespace

EsRuntime::Handle EsRuntime::Create(std::string_view global_class_name) {
  Handle runtime;
  const Status status = TrapFrame::Run([&] {
    runtime.reset(EsHeap::New<EsRuntime>(global_class_name));
    // Makes the runtime a root before the scope and library are allocated. If either fails, the
    // handle's deleter unprotects it on return.
    EsHeap::Get().Protect(*runtime);
    runtime->global_scope_ = EsScopeLink::Push(nullptr, *runtime);
    EsLibraryInstaller(*runtime).Install();
  });
  return IsOk(status) ? std::move(runtime) : nullptr;
}

Status EsRuntime::CompileProgram(const EsCompileRequest& request, std::unique_ptr<EsProgram>& program,
                                 EsSyntaxError* error) {
  program.reset();
  return TrapFrame::Run([&] {
    if (EsFunctionCode* code = EsCompile(request, error)) program = std::make_unique<EsProgram>(*code);
    return program ? STATUS_OK : STATUS_ERROR;
  });
}

Status EsRuntime::CompileFunction(const EsCompileRequest& request, std::span<EsObject* const> scope_objects,
                                  EsObject*& function) {
  function = nullptr;
  return TrapFrame::Run([&] {
    if (EsFunctionCode* code = EsCompile(request))
      function = EsHeap::New<EsFunction>(*this, code, ScopeWith(scope_objects));
    return function ? STATUS_OK : STATUS_ERROR;
  });
}

EsObject& EsRuntime::CreateHostObject(std::unique_ptr<EsHostObject> host, EsHostRuntime& owner, EsObject* prototype,
                                      std::string_view class_name) {
  auto* object = EsHeap::New<EsHostedObject>(prototype, EsClassId::Object, class_name);
  object->SetHostObject(std::move(host), owner);
  return *object;
}

EsObject& EsRuntime::CreateNativeFunction(std::unique_ptr<EsHostObject> host, EsHostRuntime& owner,
                                          std::string_view signature, std::string_view class_name) {
  auto* function =
      EsHeap::New<EsHostedObject>(GetPrototype(EsStandardClass::Function), EsClassId::Function, class_name, signature);
  function->SetHostObject(std::move(host), owner);
  return *function;
}

EsObject* EsRuntime::NewError(EsErrorKind kind, EsValue message) const {
  EsObject* error = EsObject::Create(GetPrototype(ClassOfError(kind)), EsClassId::Error);
  error->DefineProperty(EsPredefined().message, message, {});
  return error;
}

EsObject* EsRuntime::CreateWrapperObject(EsStandardClass standard_class, EsValue primitive) const {
  return EsHeap::New<EsWrapper>(GetPrototype(standard_class), ClassIdOfWrapper(standard_class), primitive);
}

EsObject& EsRuntime::Wrap(EsValue primitive) const {
  if (primitive.IsNullOrUndefined()) EsThrowError(EsErrorKind::TypeError);
  using enum EsStandardClass;
  // Boolean is what remains: ToObject has kept objects out, and undefined and null have thrown.
  return *CreateWrapperObject(primitive.IsString() ? String : primitive.IsNumber() ? Number : Boolean, primitive);
}

EsRegExpObject* EsRuntime::GetCachedRegExp(EsString& literal) {
  // The key is the string cell, not its text. A first lookup leaves a null entry, which is filled
  // here or, if that throws, by a later call.
  EsCell*& cached = regexp_literals_[&literal];
  if (!cached) cached = EsRegExpObject::FromLiteralText(GetPrototype(EsStandardClass::RegExp), literal);
  return static_cast<EsRegExpObject*>(cached);
}

// Null objects are skipped: {a, null, b} gives b, then a, then the global scope.
EsScopeLink* EsRuntime::ScopeWith(std::span<EsObject* const> scope_objects) const {
  EsScopeLink* scope = global_scope_;
  for (EsObject* object : scope_objects)
    if (object) scope = EsScopeLink::Push(scope, *object);
  return scope;
}

// The cached literals are left out on purpose: the heap marks those whose key is alive, and
// marking them here would keep them all.
void EsRuntime::Trace(EsHeap& heap) {
  EsHostedObject::Trace(heap);
  for (EsObject* prototype : prototypes_) heap.Mark(prototype);
  for (EsFunction* helper : helpers_) heap.Mark(helper);
  heap.Mark(global_scope_);
  heap.Mark(regexp_constructor_);
}

EsFunctionCode& EsCompileEval(const EsString& text) {
  // Compiled code depends on its text alone, and running it changes nothing in it that a later run relies on.
  std::span<EsEngine::EvalCode> kept;
  if (text.Length() <= EsEngine::kMaxEvalTextToKeep) {
    uint32_t hash = 2166136261u;
    for (const char16_t unit : text.Text()) hash = (hash ^ unit) * 16777619u;
    kept = std::span(EsEngine::Get().eval_codes)
               .subspan(hash % EsEngine::kEvalCodeSets * EsEngine::kEvalCodeWays, EsEngine::kEvalCodeWays);
    for (auto way = kept.begin(); way != kept.end(); ++way) {
      // Different texts can share a set, so the whole text is compared.
      if (!way->text || !way->text->Equals(text)) continue;
      // Keeps the set in order of last use: a hit on C turns A B C D into C A B D.
      std::rotate(kept.begin(), way, way + 1);
      return *kept.front().code;
    }
  }
  EsFunctionCode* code = EsCompile({.source_pieces = {text.Text()}, .keep_completion_value = true, .is_eval = true});
  if (!code) EsThrowError(EsErrorKind::SyntaxError);
  if (!kept.empty()) {
    // Drops the entry unused for longest. A text that failed to compile has thrown by now and
    // pushes nothing out.
    std::shift_right(kept.begin(), kept.end(), 1);
    kept.front() = {const_cast<EsString*>(&text), code};
  }
  return *code;
}

}  // namespace torvi
