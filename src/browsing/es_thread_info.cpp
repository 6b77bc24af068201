#include "browsing/es_thread_info.h"

namespace torvi {
namespace {

bool g_unrequested_script_activity = false;

}  // namespace

bool IsUnrequestedScriptActivity() { return g_unrequested_script_activity; }

void SetUnrequestedScriptActivity(bool unrequested) { g_unrequested_script_activity = unrequested; }

}  // namespace torvi
