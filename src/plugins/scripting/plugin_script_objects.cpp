// What the plug-in manager hands the DOM: the script plug-ins of a document and the script objects of the controls
// and plug-ins that serve its elements.

#include "dom/jsplugins/js_plugin_registry.h"
#include "plugins/activex/activex_content.h"
#include "plugins/activex/com_script_bridge.h"
#include "plugins/jsplugins/js_plugin_manager.h"
#include "plugins/npapi/np_runtime.h"
#include "plugins/plugin_manager.h"

namespace torvi {

std::unique_ptr<JsPluginRegistry> PluginManager::AttachJsPlugins(DomEnvironment& environment, DomObject& window) {
  const JsPluginManager* const manager = JsPluginManager::TryGet();
  return manager ? manager->AttachToDocument(environment, window) : nullptr;
}

EsObject* PluginManager::GetScriptObject(const HtmlElement& element, DomRuntime& runtime) {
  EsObject* const control = ActiveXScriptObjectFor(element, runtime);
  return control ? control : NpapiScriptObjectFor(element, runtime);
}

void PluginManager::InstallWindowGlobals(DomObject& window, DomEnvironment& environment) {
  ActiveXObjectInstall(window, environment);
}

}  // namespace torvi
