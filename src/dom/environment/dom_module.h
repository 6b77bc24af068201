// Native functions that every script global gets, whoever provides them.
#pragma once

#include <string_view>

#include "dom/core/dom_native.h"
#include "foundation/status.h"

namespace torvi {

/// The process-wide lists of native functions that window objects and the browser's own script object install when
/// they are made. There are two lists; a registration for any other list number is ignored.
class DomModule {
 public:
  static constexpr int kGlobalFunctionLists = 2;

  [[nodiscard]] static Status RegisterGlobalFunction(DomNativeRoutine routine, int list, std::string_view name,
                                                     std::string_view signature = {});
  /// Puts the list's functions on `object`, in the order they were registered. Raises its failure.
  static void InstallGlobalFunctions(int list, DomObject& object);
  /// Forgets every registration, when the script engine stops.
  static void Shutdown();
};

/// The engine's own global functions: "buildNumber", "version" and "collect".
struct EsGlobalExtras {
  [[nodiscard]] static Status Register();
};

}  // namespace torvi
