// ActiveX controls in pages: the module that starts COM for the engine and knows which controls may run.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "foundation/core/engine_module.h"
#include "foundation/singleton.h"
#include "foundation/status.h"
#include "platform/com/com_interfaces.h"
#include "platform/geometry.h"
#include "plugins/activex/allowed_objects.h"
#include "plugins/activex/embedded_control_host.h"
#include "url/viewers/viewer_manager.h"

namespace torvi {

class ActiveXControls;
class XmlHttpControlRegistration;
class ComPluginObject;
class DomRuntime;

/// The script objects of controls' dispatch interfaces, each under the runtime that made it and the interface as it
/// was wrapped: each runtime has its own, so that no page is handed another page's object, and within a runtime one
/// interface always shows the same object.
class ComObjectRegistry {
 public:
  ComPluginObject* Find(const DomRuntime& runtime, platform::IDispatch* dispatch) const;
  void Add(const DomRuntime& runtime, platform::IDispatch* dispatch, ComPluginObject& wrapper);
  /// Only while `wrapper` is the one entered.
  void Remove(const DomRuntime& runtime, platform::IDispatch* dispatch, const ComPluginObject& wrapper);

 private:
  std::map<std::pair<const DomRuntime*, platform::IDispatch*>, ComPluginObject*> wrappers_;
};

/// Where the controls of each view may show: within a clip rectangle, the view's whole area when none is given, and
/// never over the excluded rectangles, such as parts of the user interface that lie over the page.
class ViewWindowList {
 public:
  struct Place {
    Rect clip;
    std::span<const Rect> excluded;
  };

  /// Adds the entry of `view`, or changes it. Without a clip rectangle nothing is excluded either.
  void Set(const void* view, std::optional<Rect> clip, std::vector<Rect> excluded);
  /// `client` is the view's whole area.
  Place Lookup(const void* view, const Rect& client) const;

 private:
  struct Entry {
    std::optional<Rect> clip;
    std::vector<Rect> excluded;
  };
  std::map<const void*, Entry> entries_;
};

/// What of `rect` is left to show once `excluded` is taken out, as rectangles that do not overlap; empty when that is
/// `rect` itself, a plain rectangle or nothing, as the whole of `rect` then shows.
std::vector<Rect> ClipRegionForRect(const Rect& rect, std::span<const Rect> excluded);

inline constexpr WideView kAllowedObjectsFile = u"axobjects.ini";

class ActiveXModule final : public EngineModule, public Singleton<ActiveXModule>, public PluginViewerSource {
 public:
  ActiveXModule();
  ~ActiveXModule() override;

  AllowedObjectList& AllowedObjects() { return allowed_objects_; }
  const AllowedObjectList& AllowedObjects() const { return allowed_objects_; }

  void ReloadPluginViewers(ViewerManager& viewers) override;
  bool IsListed(const PluginViewer& plugin) const override;

  ComObjectRegistry& Wrappers() { return wrappers_; }
  ViewWindowList& ViewWindows() { return view_windows_; }

 private:
  AllowedObjectList allowed_objects_;
  ComObjectRegistry wrappers_;
  ViewWindowList view_windows_;
  EmbeddedControlHost control_host_;
  /// Layout finds the controls through it.
  std::unique_ptr<ActiveXControls> controls_;
  std::unique_ptr<XmlHttpControlRegistration> xml_http_;
};

/// The OLE result as an engine status: E_NOTIMPL and E_NOINTERFACE STATUS_NOT_SUPPORTED, E_POINTER
/// STATUS_NULL_POINTER, E_OUTOFMEMORY STATUS_NO_MEMORY, E_INVALIDARG STATUS_BAD_ARGUMENT, other failures
/// STATUS_ERROR.
Status HResultToStatus(platform::HRESULT result);

/// Creates the control that `class_id` names (a braced CLSID or a program id) when the allowed-objects list grants
/// it `usage`; E_INVALIDARG when it does not. An empty text creates nothing and succeeds. When the listed CLSID
/// cannot be created, the entry's aliases are tried in order.
platform::HRESULT CreateComObjectByClassId(WideView class_id, const platform::Guid& iid, void** object,
                                           AllowFlags usage);

}  // namespace torvi
