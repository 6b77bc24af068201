#pragma once

#include "foundation/singleton.h"

namespace torvi {

/// The script engine's memory as the windows and documents watch it. The DOM's manager of the engine implements it
/// while the engine's module runs.
class ScriptEngineMemory : public Singleton<ScriptEngineMemory> {
 public:
  /// Before a document gets scripts and after a window has closed: a heap grown past its share collects, and the
  /// history gives up a sixth of the documents it keeps.
  virtual void CheckEngineMemory() = 0;

 protected:
  ScriptEngineMemory() = default;
  ~ScriptEngineMemory() = default;
};

}  // namespace torvi
