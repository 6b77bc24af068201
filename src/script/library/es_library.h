#pragma once

#include "script/library/es_native.h"

namespace torvi {

/// Compiles the built-in functions that are written in script. Each program gives a function that defines some.
std::vector<EsFunctionCode*> EsCompileLibrary();

/// Gives a new runtime its standard objects.
class EsLibraryInstaller {
 public:
  explicit EsLibraryInstaller(EsRuntime& runtime) : runtime_(runtime) {}
  void Install();

 private:
  void MakePrototypes();
  EsFunction& AddClass(EsStandardClass standard_class, std::string_view name, const EsClassNatives& natives);
  void AddErrorClasses();
  void AddFunctions(EsObject& holder, EsNativeTable functions);
  void AddConstants();
  void RunScriptLibrary();

  EsRuntime& runtime_;
};

}  // namespace torvi
