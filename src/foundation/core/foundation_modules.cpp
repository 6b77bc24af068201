#include "foundation/core/foundation_modules.h"

#include "foundation/core/engine_globals.h"
#include "foundation/files/safe_write_file.h"
#include "foundation/services/random.h"

namespace torvi {

FoldersModule::FoldersModule() : folders_(EngineGlobals::Get().GetStartupParameters().folders) {
  // The stores live here, and a store's rewrite that a crash cut short leaves its temporary file behind.
  for (const Folder folder : {Folder::Home, Folder::Secure}) DeleteAbandonedRewrites(folder);
}

// Any later module may draw random bytes, and the seed file needs its folder.
FoldersModule::~FoldersModule() { IgnoreStatus(TrapFrame::Run(RandomShutdown)); }

}  // namespace torvi
