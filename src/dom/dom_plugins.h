#pragma once

#include <memory>

#include "foundation/singleton.h"

namespace torvi {

class DomEnvironment;
class DomObject;
class DomRuntime;
class EsObject;
class HtmlElement;
class JsPluginRegistry;

/// What the DOM takes from the plug-ins: the script plug-in libraries of a document, the script objects of the
/// plug-ins and controls that serve OBJECT and EMBED elements, and the window's constructor of controls. The plug-in
/// manager implements it while its module runs; without it, scripts see no plug-ins.
class DomPlugins : public Singleton<DomPlugins> {
 public:
  /// The script plug-in libraries that take part in the document of `environment`; null when none does.
  virtual std::unique_ptr<JsPluginRegistry> AttachJsPlugins(DomEnvironment& environment, DomObject& window) = 0;
  /// The script object of the control or plug-in that serves `element`, for scripts of `runtime`; null when there is
  /// none.
  virtual EsObject* GetScriptObject(const HtmlElement& element, DomRuntime& runtime) = 0;
  /// Puts the constructor of controls on a new window.
  virtual void InstallWindowGlobals(DomObject& window, DomEnvironment& environment) = 0;

 protected:
  DomPlugins() = default;
  ~DomPlugins() = default;
};

}  // namespace torvi
