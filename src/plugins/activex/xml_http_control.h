// The device's XMLHTTP control, served by the browser: a page's request object made on the engine's own
// XMLHttpRequest, so that its loading, its origin check and its response are the same.
#pragma once

#include "platform/com/com_interfaces.h"

namespace torvi {

class DomEnvironment;
class DomObject;

inline constexpr platform::Guid kPageScriptObjectIid = platform::MakeGuid("{CAAF6A6C-6BC0-44A5-8FC0-EECC82C44AD3}");

/// A control whose script object is made in the runtime of the page that creates it, in place of a wrapper of its
/// dispatch interface.
class IPageScriptObject : public platform::IUnknown {
 public:
  /// Null when memory runs out.
  virtual DomObject* MakeScriptObject(DomEnvironment& environment) = 0;

 protected:
  ~IPageScriptObject() = default;
};

/// Serves the class while it lives.
class XmlHttpControlRegistration {
 public:
  XmlHttpControlRegistration();
  XmlHttpControlRegistration(const XmlHttpControlRegistration&) = delete;
  XmlHttpControlRegistration& operator=(const XmlHttpControlRegistration&) = delete;
  ~XmlHttpControlRegistration();

 private:
  uint32_t cookie_ = 0;
};

}  // namespace torvi
