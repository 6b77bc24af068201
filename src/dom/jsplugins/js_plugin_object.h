// The script objects of script plug-in libraries: what a library's hooks answer, as scripts see it.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "dom/core/dom_object.h"
#include "dom/jsplugins/jsplugin_interface.h"

namespace torvi {

class DomHTMLElement;
class HtmlElement;

/// The hooks through which a library answers for one of its objects; any may be missing.
struct JsPluginHooks {
  JspGetHook get = nullptr;
  JspPutHook put = nullptr;
  JspCallHook call = nullptr;
  JspCallHook construct = nullptr;
  JspObjectHook destroy = nullptr;
};

/// An object of a library, of script class "PluginObject". It answers its properties, calls and `new` through the
/// library's hooks, and the origin check guards it as any DOM object.
class JsPluginObject : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::JsPlugin;
  static constexpr std::string_view kClassName = "PluginObject";

  /// `library` is the capability record of the library that made it, which also tells libraries apart when objects
  /// are handed back to them. `signature` converts the arguments of a function object.
  JsPluginObject(const JspCapabilities& library, const JsPluginHooks& hooks, std::shared_ptr<JspObject> record,
                 std::string signature = {});
  /// Tells the library, whose record outlives the object when the library keeps it.
  ~JsPluginObject() override;

  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  EsGetResult GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutName(WideView name, EsExportedValue& value, const EsHostAccess& access) override;
  /// An index is asked for as its decimal name.
  EsGetResult GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutIndex(uint32_t index, EsExportedValue& value, const EsHostAccess& access) override;
  /// The call hook, else the construct hook.
  EsCallResult Call(const EsHostCall& call, EsExportedValue& result) override;
  EsCallResult Construct(const EsHostCall& call, EsExportedValue& result) override;
  std::vector<WideString> GetPropertyNames(EsHostRuntime&) override { return {}; }

  virtual bool StandsForElement() const { return false; }
  /// What scripts see when the library hands this object out.
  virtual EsObject* GetScriptObject() { return GetEngineObject(); }

  const JspCapabilities& Library() const { return library_; }
  JspObject* Record() const { return record_.get(); }
  const std::shared_ptr<JspObject>& SharedRecord() const { return record_; }
  const std::string& Signature() const { return signature_; }
  /// The object behind a record, while it lives.
  static JsPluginObject* FromRecord(const JspObject* record);

  /// Makes a plain object or a function object in `runtime`; null when memory runs out.
  static JsPluginObject* Make(DomRuntime& runtime, const JspCapabilities& library, const JsPluginHooks& hooks,
                              bool as_function, std::string signature = {});

 protected:
  EsCallResult Invoke(JspCallHook hook, const EsHostCall& call, EsExportedValue& result);

  const JspCapabilities& library_;
  JsPluginHooks hooks_;
  std::shared_ptr<JspObject> record_;
  std::string signature_;
};

/// The object that a library made for an OBJECT element. Scripts see the element, which forwards to it what the
/// element does not answer itself.
class JsPluginElementObject final : public JsPluginObject {
 public:
  static constexpr DomKind kElementKind = DomKind::JsPluginElement;

  JsPluginElementObject(const JspCapabilities& library, std::shared_ptr<JspObject> record, HtmlElement& element);

  bool IsA(DomKind kind) const override { return kind == kElementKind || JsPluginObject::IsA(kind); }
  bool StandsForElement() const override { return true; }
  EsObject* GetScriptObject() override;

  void SetHooks(const JsPluginHooks& hooks, JspObjectHook inserted, JspObjectHook removed);
  /// The element has entered the document: the inserted hook runs once until the element leaves again.
  void ElementInserted();
  void ElementRemoved();

 private:
  HtmlElement& element_;
  JspObjectHook inserted_hook_ = nullptr;
  JspObjectHook removed_hook_ = nullptr;
  bool inserted_ = false;
};

/// The plug-in object that an OBJECT element's node keeps, and forwards to.
class HtmlObjectElementNode {
 public:
  static void SetPluginScriptable(DomObject& node, JsPluginObject& object);
  /// Null when the node keeps none.
  static JsPluginObject* GetPluginScriptable(const DomObject& node);
};

// Values between scripts and libraries.
/// The library's value as scripts see it. STATUS_NO_MEMORY when it cannot be made.
Status JsPluginSetValue(const JspValue& from, EsExportedValue& to);
/// The script's value for `library`. Texts are made in `texts`, which must outlive the value; an object that is no
/// object of that library arrives as a null record.
JspValue JsPluginGetValue(const EsExportedValue& from, const JspCapabilities& library, std::deque<std::string>& texts);

}  // namespace torvi
