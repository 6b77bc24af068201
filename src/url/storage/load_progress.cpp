/*
 * Passes progress and security news of a load to the one installed listener, once for each handler
 * in the list; without a listener the news is dropped.
 */
#include "url/storage/load_progress.h"

#include "foundation/messages/handler_ref_list.h"

namespace torvi {
namespace {

// Not owned: whoever installs a listener must replace it before destroying it.
LoadProgressListener* g_listener = nullptr;

}  // namespace

void SetLoadProgressListener(LoadProgressListener* listener) { g_listener = listener; }

void ReportProgressToWindows(HandlerRefList& handlers, ProgressKind kind, uint64_t number, WideView text) {
  if (!g_listener) return;
  for (const HandlerRefEntry& entry : handlers.Entries())
    g_listener->OnLoadProgress(*entry.handler, kind, number, text);
}

void ReportSecurityToWindows(HandlerRefList& handlers, const SecurityInfo& security) {
  if (!g_listener) return;
  for (const HandlerRefEntry& entry : handlers.Entries())
    g_listener->OnLoadSecurity(*entry.handler, entry.kind_flag, security);
}

}  // namespace torvi
