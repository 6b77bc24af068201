// Plug-ins and the hand-off of content, switched off: nothing starts, and each hand-off reports that.

#include "plugins/content_handoff.h"
#include "plugins/plugin_manager.h"

namespace torvi {

std::unique_ptr<PluginInstance> PluginManager::CreateInstance(FramesDocument&, HtmlElement&, const Url&,
                                                              const PluginRequest&) {
  return nullptr;
}
void PluginManager::HandleLoadingMessage(MessageId, UrlId, MessageParam) {}
void PluginManager::OnDocumentNavigated(FramesDocument&) {}

// The device has no store of protected content.
Status StoreProtectedContent(WideView, WideView, std::string_view, bool) { return STATUS_NOT_SUPPORTED; }

}  // namespace torvi
