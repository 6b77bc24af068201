// The script plug-in libraries that one document sees.
#pragma once

#include <memory>
#include <vector>

#include "dom/jsplugins/js_plugin_object.h"

namespace torvi {

class DomRuntime;
class HtmlElement;

/// The libraries allowed for a document, each with its global object, in load order.
class JsPluginRegistry {
 public:
  struct Entry {
    std::shared_ptr<JspObject> record;  ///< Of the library's global object, which the window keeps.
    const JspCapabilities* capabilities;
  };

  JsPluginRegistry() = default;
  JsPluginRegistry(const JsPluginRegistry&) = delete;
  /// The document has gone: each library hears that its global object has.
  ~JsPluginRegistry();

  /// Marks the record of `global` as staying with the library and tells the library that the object is there.
  [[nodiscard]] Status Add(const JsPluginObject& global, const JspCapabilities& capabilities);
  const Entry* First() const { return entries_.empty() ? nullptr : &entries_.front(); }
  bool IsEmpty() const { return entries_.empty(); }

  /// The first library that lists `name` among its globals answers it through its global object. `keep` is set
  /// when the library lets the window keep the value.
  EsGetResult FindGlobalName(WideView name, EsExportedValue* value, bool& keep) const;
  bool HandlesType(WideView mime_type) const;
  /// Offers the element to the first library of its type. -1 when no library takes it.
  [[nodiscard]] Status MakeElementObject(WideView mime_type, HtmlElement& element, DomRuntime& runtime);

 private:
  std::vector<Entry> entries_;
};

/// The browser callbacks that make objects for a library. Their answers are JspResult codes.
int JsPluginCreateFunction(JspObject* reference, JspGetHook get, JspPutHook put, JspCallHook call,
                           JspCallHook construct, const char* signature, JspObjectHook destroy, JspObject** result);
int JsPluginCreateObject(JspObject* reference, JspGetHook get, JspPutHook put, JspObjectHook destroy,
                         JspObject** result);

}  // namespace torvi
