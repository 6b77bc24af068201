#pragma once

#include "forms/vasp/vasp_manager.h"
#include "foundation/core/engine_module.h"

namespace torvi {

/// Owns the password manager, which reads its store when the engine starts.
class VaspModule final : public EngineModule {
 private:
  VaspManager manager_;
};

}  // namespace torvi
