// Libraries of the published plug-in interface: the module that owns every running plug-in, the libraries they
// came from, and the queue through which the browser calls into them.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "browsing/document_plugins.h"
#include "dom/dom_plugins.h"
#include "forms/form_plugins.h"
#include "foundation/core/engine_module.h"
#include "foundation/messages/message_id.h"
#include "foundation/messages/message_object.h"
#include "foundation/singleton.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"
#include "network/url_types.h"

struct NPP_t;
struct NPPluginFuncs;
struct NPSavedData;

namespace torvi {

class FramesDocument;
class HtmlElement;
class PaintDevice;
class PluginEmbeds;
class PluginInstance;
class PluginWindow;
class Url;

/// Runs one queued call into a plug-in; par1 is the call's record.
inline constexpr MessageId MSG_PLUGIN_CALL{150};

/// What a plug-in is started with.
struct PluginRequest {
  /// The library's path, as the viewer of the type names it.
  WideString plugin_name;
  NarrowString mime_type;
  std::vector<std::pair<WideString, WideString>> parameters;
  bool full_page = false;
  /// The source address stands for the SRC argument.
  bool url_from_parent = false;
  /// The window that the document's paint device made for the plug-in; it stays the device's.
  PluginWindow* window = nullptr;
};

/// The calls that the queue makes; their numbers are those that call records carry.
enum class PluginCallKind : uint32_t {
  None = 0,
  Fallback = 1,
  New = 2,
  SetWindow = 3,
  VisibilityChanged = 4,
  WindowReady = 5,
  NewStream = 6,
  WriteReady = 7,
  Write = 8,
  StreamAsFile = 9,
  DestroyStream = 10,
  UrlNotify = 11,
};

/// One library of the plug-in folder, loaded while an instance uses it.
struct PluginLibrary;

/// Starts plug-ins and feeds them their data. Every call into a plug-in but event delivery is queued and made from
/// MSG_PLUGIN_CALL, so that no plug-in code runs on the stack of layout, parsing or scripts.
class PluginManager final : public EngineModule,
                            public Singleton<PluginManager>,
                            public DocumentPlugins,
                            public DomPlugins,
                            public FormPlugins,
                            private MessageObject {
 public:
  using Singleton<PluginManager>::Get;
  using Singleton<PluginManager>::TryGet;

  PluginManager();
  ~PluginManager() override;

  /// Null when no library of the plug-in folder could start it. The manager owns the instance; give it back with
  /// DestroyInstance.
  PluginInstance* CreateInstance(FramesDocument& document, HtmlElement& element, const Url& url,
                                 const PluginRequest& request);
  /// Deleted now, or when the plug-in's current call returns.
  void DestroyInstance(PluginInstance* instance);
  int OnUrlEvent(MessageId message, UrlId url_id) override;
  void OnDocumentNavigated(FramesDocument& document) override;
  std::unique_ptr<JsPluginRegistry> AttachJsPlugins(DomEnvironment& environment, DomObject& window) override;
  EsObject* GetScriptObject(const HtmlElement& element, DomRuntime& runtime) override;
  void InstallWindowGlobals(DomObject& window, DomEnvironment& environment) override;
  Status GetPluginFormValue(const HtmlElement& object, WideString& value) override;

  Status PostPluginCall(PluginCallKind kind, NPP_t* npp, uint32_t instance_id, uint32_t stream_id, void* data = nullptr,
                        uint32_t delay_ms = 0);
  PluginInstance* FindInstance(const NPP_t* npp, bool include_stopping = false) const;
  /// Null for an instance that failed to start, is stopping or waits to be deleted.
  FramesDocument* FindDocument(const NPP_t* npp) const;
  const std::vector<std::unique_ptr<PluginInstance>>& Instances() const { return instances_; }

  // The libraries: an entry is made when an instance first names a library, and goes with its last user.
  const NPPluginFuncs* AcquireLibrary(WideView name);
  void ReleaseLibrary(WideView name);
  NPSavedData* GetSavedData(WideView name) const;

  void SetShutdownCallback(void (*callback)(void*), void* data);
  /// Set while a plug-in's own script call runs, so that queued calls wait for its end.
  static inline bool script_call_running = false;

 private:
  struct CallRecord;

  void HandleCallback(MessageId message, MessageParam par1, MessageParam par2) override;
  Status RunPluginCall(CallRecord& record);
  void ShowFallback(PluginInstance& instance);
  void DeleteInstance(PluginInstance& instance);

  uint32_t instance_counter_ = 0;
  std::vector<std::unique_ptr<PluginInstance>> instances_;
  std::vector<std::unique_ptr<PluginLibrary>> libraries_;
  std::vector<std::unique_ptr<CallRecord>> pending_calls_;
  void (*shutdown_callback_)(void*) = nullptr;
  void* shutdown_data_ = nullptr;
  /// Layout finds the plug-ins through it.
  std::unique_ptr<PluginEmbeds> embeds_;
};

}  // namespace torvi
