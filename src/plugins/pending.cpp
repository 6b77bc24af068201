// Libraries of the published plug-in interface, and the store of protected content, switched off: no such library
// starts, and storing protected content reports that the device has no store.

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
