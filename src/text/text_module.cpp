/*
 * Both modules drop cached data on request: charset tables at any level, fonts only at the top
 * level.
 */
#include "text/text_module.h"

#include "foundation/core/engine_globals.h"
#include "foundation/files/folder_manager.h"

namespace torvi {

CharsetModule::CharsetModule() {
  IgnoreStatus(tables_.LoadIndex(ResolvePath(u"encoding.bin", Folder::Resources)));
  // Made here so that it follows the attempt to load the index, whether or not that succeeded.
  names_.emplace();
}

bool CharsetModule::FreeCachedData(bool /*top_level*/) {
  tables_.FlushUnused();
  return true;
}

FontModule::FontModule()
    : manager_(EngineGlobals::Get().GetStartupParameters().default_faces,
               EngineGlobals::Get().GetStartupParameters().default_face) {}

bool FontModule::FreeCachedData(bool top_level) {
  const size_t before = cache_.Size();
  if (top_level) cache_.ReleaseUnused();
  return cache_.Size() < before;
}

}  // namespace torvi
