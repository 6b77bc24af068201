#include "embedding/module_table.h"

#include <memory>

#include "browsing/documents/document_memory_manager.h"
#include "browsing/feeds/feed_manager.h"
#include "browsing/stores/global_history.h"
#include "browsing/stores/stores_module.h"
#include "browsing/tabs/tab_manager.h"
#include "dom/debug/debug_connection.h"
#include "dom/environment/script_engine_module.h"
#include "embedding/services/url_fetch_service.h"
#include "forms/forms_module.h"
#include "forms/vasp/vasp_module.h"
#include "foundation/core/foundation_modules.h"
#include "foundation/memory/memory_manager.h"
#include "images/images_module.h"
#include "plugins/activex/activex_module.h"
#include "plugins/jsplugins/js_plugin_manager.h"
#include "plugins/plugin_manager.h"
#include "prefs/console_module.h"
#include "prefs/prefs_module.h"
#include "security/security_module.h"
#include "style/style_manager.h"
#include "svg/svg_engine.h"
#include "text/text_module.h"
#include "url/names/typed_address.h"
#include "url/url_module.h"
#include "widgets/widget_manager.h"
#include "xml/xml_module.h"

namespace torvi {
namespace {

std::unique_ptr<EngineModule> MakePrefsModule() {
  return std::make_unique<PrefsModule>(std::make_unique<UrlPrefsServices>());
}

// A module may use those above it from its constructor to its destructor.
constexpr ModuleFactory kModules[] = {
    // The device.
    MakeModule<PlatformServicesModule>,
    MakeModule<FoldersModule>,

    // Charsets, fonts, preferences, language and the console.
    MakeModule<CharsetModule>,
    MakeModule<FontModule>,
    MakePrefsModule,
    MakeModule<ConsoleModule>,

    // Images, markup, input, secure connections and URLs.
    MakeModule<XmlModule>,
    MakeModule<UrlModule>,
    // The forms, which make the values that the elements of every document keep for their controls.
    MakeModule<FormsModule>,
    // The parsers of style sheets and of the style and media attributes, which every document's tree uses.
    MakeModule<StyleParsingModule>,
    MakeModule<SecurityModule>,
    MakeModule<ImagesModule>,
    MakeModule<InputModule>,

    // Skin, widgets, style and windows.
    MakeModule<WidgetsModule>,
    MakeModule<StyleModule>,

    // Scripts, plug-ins and the user's stores. Asked to free memory last first, the cached documents let go of their
    // scripts before the collector runs.
    MakeModule<ScriptEngineModule>,
    MakeModule<DocumentMemoryModule>,
    MakeModule<JsPluginModule>,
    MakeModule<ActiveXModule>,
    MakeModule<PluginManager>,
    MakeModule<VaspModule>,
    MakeModule<HotlistModule>,
    MakeModule<HistoryModule>,
    MakeModule<FeedsModule>,

    // SVG, which paints what the documents show.
    MakeModule<SvgModule>,

    // The tabs, whose documents use all of the above, and the embedder's offer to take their loads over.
    MakeModule<TabsModule>,
    MakeModule<UrlFetchModule>,

    // What watches over the rest, and the debugging proxy's view of it.
    MakeModule<LowMemoryWarningModule>,
    MakeModule<DebuggerModule>,
};

// The modules up to the URL layer, the forms and style's parsers, the last that documents outside the browser need.
// Each of them uses only those above it, so they run without the rest.
constexpr size_t kDocumentModuleCount = 10;
static_assert(kModules[kDocumentModuleCount - 1] == MakeModule<StyleParsingModule>);

// Not destroyed at exit: by then, statics that the modules use may be gone.
EngineGlobals* engine = nullptr;

}  // namespace

std::span<const ModuleFactory> ModuleTable(EngineScope scope) {
  const std::span<const ModuleFactory> all = kModules;
  return scope == EngineScope::Documents ? all.first(kDocumentModuleCount) : all;
}

Status StartEngine(EngineStartupParameters parameters, EngineScope scope) {
  if (engine) return STATUS_ERROR;
  const Status status = TrapFrame::Run([&] {
    ApplyRegistryMemoryLimits();
    engine = new EngineGlobals(std::move(parameters));
    engine->InitModules(ModuleTable(scope));
  });
  if (IsError(status)) StopEngine();
  return status;
}

void StopEngine() {
  delete engine;
  engine = nullptr;
}

}  // namespace torvi
