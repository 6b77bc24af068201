#include "foundation/core/foundation_modules.h"

#include "foundation/core/engine_globals.h"
#include "foundation/services/random.h"

namespace torvi {

FoldersModule::FoldersModule() : folders_(EngineGlobals::Get().GetStartupParameters().folders) {}

// Any later module may draw random bytes, and the seed file needs its folder.
FoldersModule::~FoldersModule() { IgnoreStatus(TrapFrame::Run(RandomShutdown)); }

}  // namespace torvi
