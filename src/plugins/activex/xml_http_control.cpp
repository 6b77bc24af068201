/*
 * Offers a COM class whose objects give a page the engine's own request object. The registration
 * makes a factory and registers it; the factory makes controls, and a control makes the script
 * object through its page-script interface. Object lifetime rests on reference counts, and the
 * registration lasts as long as its cookie is held.
 */
#include "plugins/activex/xml_http_control.h"

#include <memory>
#include <new>

#include "dom/xhr/xml_http_request.h"
#include "platform/com/com_ref_counted.h"
#include "platform/com/com_runtime.h"
#include "platform/com/xml_http_class.h"

namespace torvi {
namespace {

using namespace platform;

class XmlHttpControl final : public ComRefCounted<IPageScriptObject> {
 public:
  HRESULT QueryInterface(const Guid& iid, void** object) override {
    if (!object) return E_POINTER;
    *object = iid == IID_IUnknown || iid == kPageScriptObjectIid ? this : nullptr;
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  DomObject* MakeScriptObject(DomEnvironment& environment) override { return DomXMLHttpRequest::Make(environment); }
};

class XmlHttpControlFactory final : public ComRefCounted<IClassFactory> {
 public:
  HRESULT QueryInterface(const Guid& iid, void** object) override {
    if (!object) return E_POINTER;
    *object = iid == IID_IUnknown || iid == IID_IClassFactory ? this : nullptr;
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  HRESULT CreateInstance(IUnknown* outer, const Guid& iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* control = new (std::nothrow) XmlHttpControl;
    if (!control) return E_OUTOFMEMORY;
    // The new control starts with one reference and a successful query adds the caller's.
    // Releasing the first leaves the caller as owner; after a failed query the same release drops
    // the last reference and the control goes.
    const HRESULT answered = control->QueryInterface(iid, object);
    control->Release();
    return answered;
  }
  HRESULT LockServer(bool) override { return S_OK; }
};

}  // namespace

XmlHttpControlRegistration::XmlHttpControlRegistration() {
  // The registry raises when memory runs out, so the factory's first reference is dropped on every way out.
  const std::unique_ptr<XmlHttpControlFactory, void (*)(XmlHttpControlFactory*)> factory(
      new XmlHttpControlFactory, [](XmlHttpControlFactory* made) { made->Release(); });
  // A device whose registry cannot be written lacks the control, as one without it would.
  if (Failed(RegisterXmlHttpClass(*factory, &cookie_))) cookie_ = 0;
}

XmlHttpControlRegistration::~XmlHttpControlRegistration() {
  // Zero marks a registration that failed, so there is nothing to revoke.
  if (cookie_) CoRevokeClassObject(cookie_);
}

}  // namespace torvi
