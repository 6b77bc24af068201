/*
 * Gives a new runtime its standard objects in two stages: native prototypes, constructors,
 * functions and constants first, then the parts of the library written in script. Install() fixes
 * the order, because later steps read what earlier ones left in the runtime: AddClass() takes its
 * prototype from the table that MakePrototypes() fills, and AddConstants() looks up the global
 * Number that AddClass() defined. The script programs run last, against that half-built global
 * object and an object of private functions, from which the runtime then takes its helpers.
 * EsCompileLibrary() needs no runtime, as it only turns the sources into code.
 */
#include "script/library/es_library.h"

#include <algorithm>

#include "script/es_context.h"
#include "script/objects/es_regexp_object.h"

namespace torvi {
namespace {

constexpr WideView kLibrarySources[] = {
#include "script/library_sources.inc"
};

struct ErrorClass {
  std::string_view name;
  std::string_view default_message;
};

// In the order of EsStandardClass.
constexpr ErrorClass kErrorClasses[] = {
    {"Error", "Generic error"},
    {"EvalError", "Use of eval as a value"},
    {"RangeError", "Illegal manipulation of array or string length"},
    {"ReferenceError", "Undefined variable or property"},
    {"SyntaxError", "Mis-constructed program text"},
    {"TypeError", "Incorrect value to a primitive operation"},
    {"URIError", "Generic error in a URI"},
    {"MemoryError", "Object too large"},
};

// Function.prototype is itself a function: it has an empty name, ignores its arguments and gives
// undefined.
constexpr EsNative kFunctionPrototype{"", [](EsCall&) { return EsValue(); }};

void Define(EsObject& holder, std::string_view name, EsValue value, EsPropertyAttributes attributes = kEsHidden) {
  holder.DefineProperty(EsAtom::FromText(FromLatin1(name)), value, attributes);
}

// `loaded` is the status of the push made in the argument list, so the context already holds its
// work here. With the largest budget the work should end in one go, and a result other than
// Finished is raised as out of memory.
EsValue RunToEnd(EsContext& context, Status loaded) {
  RaiseIfError(loaded);
  int budget = std::numeric_limits<int>::max();
  if (context.Execute(budget) != EsRunResult::Finished) RaiseOutOfMemory();
  return EsValueImport(context.GetResultValue());
}

}  // namespace

// Gives a pointer into the table itself, to the first entry of that name.
const EsNative* EsFindNative(EsNativeTable table, std::string_view name) {
  const auto found = std::ranges::find(table, name, &EsNative::name);
  return found == table.end() ? nullptr : &*found;
}

// A Date has no primitive form, so for that class only a wrapper passes. For Number, a this of 5
// is given back as it is, and one made by new Number(5) gives the 5 inside it.
EsValue EsCall::ThisPrimitive(EsClassId class_id) const {
  const bool is_primitive = (class_id == EsClassId::Boolean && this_value.IsBoolean()) ||
                            (class_id == EsClassId::Number && this_value.IsNumber()) ||
                            (class_id == EsClassId::String && this_value.IsString());
  if (is_primitive) return this_value;
  const EsWrapper* wrapper = EsWrapper::Cast(this_value, class_id);
  if (!wrapper) EsThrowError(EsErrorKind::TypeError);
  return wrapper->value;
}

std::vector<EsFunctionCode*> EsCompileLibrary() {
  std::vector<EsFunctionCode*> programs;
  for (const WideView source : kLibrarySources) {
    // The completion value is kept because it is the function that RunScriptLibrary() calls after
    // running the program.
    programs.push_back(EsCompile(
        {.source_pieces = {source}, .keep_completion_value = true, .privilege_level = EsTrustLevel::Highest}));
    if (!programs.back()) RaiseError(EsStatusCompileError);
  }
  return programs;
}

void EsLibraryInstaller::Install() {
  MakePrototypes();
  AddClass(EsStandardClass::Object, "Object", kEsObjectNatives);
  AddClass(EsStandardClass::String, "String", kEsStringNatives);
  AddClass(EsStandardClass::Boolean, "Boolean", kEsBooleanNatives);
  AddClass(EsStandardClass::Array, "Array", kEsArrayNatives);
  AddClass(EsStandardClass::Number, "Number", kEsNumberNatives);
  AddClass(EsStandardClass::Date, "Date", kEsDateNatives);
  // The cast holds because AddClass() makes an EsRegExpConstructor for exactly this class.
  runtime_.regexp_constructor_ =
      static_cast<EsRegExpConstructor*>(&AddClass(EsStandardClass::RegExp, "RegExp", kEsRegExpNatives));
  // Only the methods are added here. A function becomes the constructor of Function through
  // defineFunctionConstructor, one of the privates.
  AddFunctions(*runtime_.GetPrototype(EsStandardClass::Function), kEsFunctionNatives.methods);
  AddErrorClasses();
  AddFunctions(runtime_, kEsGlobalFunctions);
  AddConstants();
  RunScriptLibrary();
}

void EsLibraryInstaller::MakePrototypes() {
  using enum EsStandardClass;
  const auto set = [this](EsStandardClass standard_class, EsObject* prototype) {
    runtime_.prototypes_[static_cast<size_t>(standard_class)] = prototype;
  };
  // The root has no prototype, so the chains of the standard objects end at it. It stays in the
  // table as the prototype of Object.
  EsObject* const root = EsObject::Create(nullptr);
  runtime_.SetPrototype(root);
  runtime_.prototypes_.fill(root);  // So that each of the following is made with it for a prototype.
  set(Function, EsHeap::New<EsFunction>(runtime_, kFunctionPrototype));
  set(Array, runtime_.NewArray());
  set(Number, runtime_.CreateWrapperObject(Number, EsValue::Int32(0)));
  set(Boolean, runtime_.CreateWrapperObject(Boolean, EsValue::Boolean(false)));
  set(String, runtime_.CreateWrapperObject(String, EsValue(EsPredefined().empty)));
  set(Date, runtime_.CreateWrapperObject(Date, EsValue::NaN()));
  set(RegExp, EsRegExpObject::Create(root, *EsString::FromText(u"(?:)"), {}));
}

// The prototype of the class must be in the runtime's table already. The constructor becomes a
// global, and it and the prototype are linked both ways.
EsFunction& EsLibraryInstaller::AddClass(EsStandardClass standard_class, std::string_view name,
                                         const EsClassNatives& natives) {
  EsFunction* constructor = standard_class == EsStandardClass::RegExp
                                ? EsHeap::New<EsRegExpConstructor>(runtime_, *natives.constructor)
                                : EsHeap::New<EsFunction>(runtime_, *natives.constructor);
  constructor->is_constructor = true;
  EsObject& prototype = *runtime_.GetPrototype(standard_class);
  Define(runtime_, name, EsValue(constructor));
  Define(*constructor, "prototype", EsValue(&prototype), kEsConstant);
  Define(prototype, "constructor", EsValue(constructor));
  AddFunctions(*constructor, natives.statics);
  AddFunctions(prototype, natives.methods);
  return *constructor;
}

void EsLibraryInstaller::AddErrorClasses() {
  for (size_t number = 0; const auto& [name, default_message] : kErrorClasses) {
    // The standard classes from Error on must follow one another in the order of kErrorClasses, as
    // the position in that list is added to Error's.
    const size_t index = static_cast<size_t>(EsStandardClass::Error) + number;
    // In the first round the entry for Error still holds the root that MakePrototypes() filled in,
    // so Error.prototype inherits from the root. The next line replaces it, so EvalError and those
    // after it inherit from Error.prototype.
    EsObject* prototype = EsObject::Create(runtime_.GetPrototype(EsStandardClass::Error), EsClassId::Error);
    runtime_.prototypes_[index] = prototype;
    // The native constructors are in the same order too. `number` advances only here, after
    // `index` was taken from it, and the prototype must be stored first since AddClass() reads it
    // back.
    AddClass(static_cast<EsStandardClass>(index), name, {.constructor = &kEsErrorNatives.constructor[number++]});
    Define(*prototype, "name", EsValue(EsString::FromAscii(name)));
    Define(*prototype, "message", EsValue(EsString::FromAscii(default_message)));
  }
}

void EsLibraryInstaller::AddFunctions(EsObject& holder, EsNativeTable functions) {
  for (const EsNative& native : functions)
    Define(holder, native.name, EsValue(EsHeap::New<EsFunction>(runtime_, native)));
}

void EsLibraryInstaller::AddConstants() {
  EsObject* math = EsObject::Create(runtime_.GetPrototype(EsStandardClass::Object), EsClassId::Math);
  Define(runtime_, "Math", EsValue(math));
  AddFunctions(*math, kEsMathFunctions);

  // One pointer runs through both loops: the first eight values go to Math and the next four to
  // Number, so both lists of names must keep the order of kEsNumberConstants.
  const double* value = kEsNumberConstants.data();
  for (const char* name : {"PI", "E", "LN10", "LN2", "LOG2E", "LOG10E", "SQRT1_2", "SQRT2"})
    Define(*math, name, EsValue::Double(*value++), kEsConstant);
  EsObject& number = *runtime_.GetQuietly(EsAtom::FromText(u"Number")).AsObject();
  for (const char* name : {"MAX_VALUE", "MIN_VALUE", "NEGATIVE_INFINITY", "POSITIVE_INFINITY"})
    Define(number, name, EsValue::Double(*value++), kEsConstant);
  Define(number, "NaN", EsValue::NaN(), kEsConstant);

  Define(runtime_, "NaN", EsValue::NaN(), kEsHidden | kEsPermanent);
  Define(runtime_, "Infinity", EsValue::Double(std::numeric_limits<double>::infinity()), kEsHidden | kEsPermanent);
  Define(runtime_, "undefined", {}, kEsHidden | kEsPermanent);
}

/// Each part of the library is called with the global object and an object of private functions, to which it may add.
void EsLibraryInstaller::RunScriptLibrary() {
  // Without a prototype, a lookup here finds only what the library itself has put in.
  EsObject* const privates = EsObject::Create(nullptr);
  for (const EsNativeTable table : {kEsLibraryPrivates, kEsArrayPrivates, kEsRegExpPrivates})
    AddFunctions(*privates, table);
  EsContext context(runtime_, privates, nullptr);  // As its this, the context keeps them alive.
  const EsExportedValue arguments[] = {static_cast<EsObject*>(&runtime_), privates};
  for (EsFunctionCode* code : EsEngine::Get().library) {
    // Each part takes two runs: the program gives a function, and that function, called with the
    // two arguments, does the defining.
    const EsValue part = RunToEnd(context, context.PushProgram(EsProgram(*code)));
    RunToEnd(context, context.PushCall(*part.AsObject(), arguments));
  }
  // Read after the loop, so that functions added by any part are found. The order of the names
  // sets the place in helpers_: toPrimitive is 0 and globalEval is 5.
  for (size_t index = 0; const WideView name : {u"toPrimitive", u"callGetter", u"callSetter", u"lookupGetter",
                                                u"lookupSetter", u"globalEval"})
    runtime_.helpers_[index++] = EsObject::Cast<EsFunction>(privates->GetQuietly(EsAtom::FromText(name)));
}

}  // namespace torvi
