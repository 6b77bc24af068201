/*
 * Looks up what a script thread is running, with defaults for a null thread, and holds one
 * program-wide flag for unrequested script activity.
 */
#include "browsing/es_thread_info.h"

namespace torvi {
namespace {

bool g_unrequested_script_activity = false;

}  // namespace

EsThreadInfo InfoOf(const EsThread* thread) { return thread ? EsThreadAccess::Get().GetInfo(*thread) : EsThreadInfo(); }

bool IsUnrequestedScriptActivity() { return g_unrequested_script_activity; }

void SetUnrequestedScriptActivity(bool unrequested) { g_unrequested_script_activity = unrequested; }

}  // namespace torvi
