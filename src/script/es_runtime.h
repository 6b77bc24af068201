#pragma once

#include <array>

#include "script/compiler/es_compiler.h"
#include "script/objects/es_hosted_object.h"

namespace torvi {

class EsFunction;
class EsRegExpConstructor;
class EsRegExpObject;
class EsScopeLink;
enum class EsErrorKind : uint8_t;

enum class EsStandardClass : uint8_t {
  Object,
  Function,
  Number,
  Boolean,
  Array,
  String,
  Date,
  RegExp,
  Error,
  EvalError,
  RangeError,
  ReferenceError,
  SyntaxError,
  TypeError,
  URIError,
  MemoryError,
};
inline constexpr size_t kEsStandardClassCount = static_cast<size_t>(EsStandardClass::MemoryError) + 1;

/// The functions of the library that the interpreter itself needs, in the order that the library hands them over.
enum class EsHelper : uint8_t { ToPrimitive, CallGetter, CallSetter, LookupGetter, LookupSetter, Eval };
inline constexpr size_t kEsHelperCount = static_cast<size_t>(EsHelper::Eval) + 1;

/// A global object, with a set of standard objects of its own. Its host, if it is given one, is the window.
class EsRuntime final : public EsHostedObject {
 public:
  struct Unprotector {
    void operator()(EsRuntime* runtime) const { EsHeap::Get().Unprotect(*runtime); }
  };
  /// Keeps the runtime alive; after that it lives for as long as anything refers to it.
  using Handle = std::unique_ptr<EsRuntime, Unprotector>;

  /// Null when memory runs out. The class name must outlive the runtime.
  static Handle Create(std::string_view global_class_name = "Object");

  /// STATUS_ERROR for a syntax error.
  static Status CompileProgram(const EsCompileRequest& request, std::unique_ptr<EsProgram>& program,
                               EsSyntaxError* error = nullptr);
  /// The request has parameter names. The function sees `scope_objects`, the last one innermost.
  Status CompileFunction(const EsCompileRequest& request, std::span<EsObject* const> scope_objects,
                         EsObject*& function);

  // These raise a lack of memory. What they give lives until the next slice, unless something refers to it by then.
  EsObject& CreateHostObject(std::unique_ptr<EsHostObject> host, EsHostRuntime& owner, EsObject* prototype,
                             std::string_view class_name = "Object");
  EsObject& CreateNativeFunction(std::unique_ptr<EsHostObject> host, EsHostRuntime& owner,
                                 std::string_view signature = {}, std::string_view class_name = "Function");
  EsObject* NewObject() const { return EsObject::Create(GetPrototype(EsStandardClass::Object)); }
  EsArray* NewArray(uint32_t room = 0) const { return EsArray::Create(GetPrototype(EsStandardClass::Array), room); }
  EsObject* NewError(EsErrorKind kind, EsValue message) const;
  /// A Number, Boolean, String or Date object.
  EsObject* CreateWrapperObject(EsStandardClass standard_class, EsValue primitive) const;
  /// Throws a TypeError for undefined and null.
  EsObject& ToObject(EsValue value) const { return value.IsObject() ? *value.AsObject() : Wrap(value); }

  EsObject* GetPrototype(EsStandardClass standard_class) const {
    return prototypes_[static_cast<size_t>(standard_class)];
  }
  EsFunction& GetHelper(EsHelper helper) const { return *helpers_[static_cast<size_t>(helper)]; }
  EsRegExpConstructor& RegExpConstructor() const { return *regexp_constructor_; }
  /// One object for each literal, however often it is evaluated.
  EsRegExpObject* GetCachedRegExp(EsString& literal);

  EsScopeLink& GlobalScope() const { return *global_scope_; }
  EsScopeLink* ScopeWith(std::span<EsObject* const> scope_objects) const;

 private:
  friend class EsHeap;
  friend class EsLibraryInstaller;

  /// A global object's properties are watched, hosted or not: the code keeps the slots of globals it reads and
  /// writes while nothing has been added or removed.
  explicit EsRuntime(std::string_view class_name) : EsHostedObject(nullptr, EsClassId::Object, class_name) {
    Properties().Watch();
  }
  EsObject& Wrap(EsValue primitive) const;
  void Trace(EsHeap& heap) override;

  std::array<EsObject*, kEsStandardClassCount> prototypes_{};
  std::array<EsFunction*, kEsHelperCount> helpers_{};
  EsScopeLink* global_scope_ = nullptr;
  EsRegExpConstructor* regexp_constructor_ = nullptr;
  /// By the literal's string in the code, which keeps the object alive for as long as the code is.
  EsEphemeronTable regexp_literals_{*this};
};

/// Throws a SyntaxError when the text does not compile.
EsFunctionCode& EsCompileEval(const EsString& text);

}  // namespace torvi
