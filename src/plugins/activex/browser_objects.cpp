#include "plugins/activex/browser_objects.h"

#include <new>
#include <string>

#include "foundation/strings/ascii.h"
#include "plugins/activex/activex_site.h"
#include "url/url.h"
#include "url/url_api.h"

namespace torvi {

using namespace platform;

namespace {

/// Reference counting and the refusing dispatch part that the browser's objects share.
template <typename Interface>
class BrowserObject : public Interface {
 public:
  BrowserObject(const BrowserObject&) = delete;

  uint32_t AddRef() override { return ++references_; }
  uint32_t Release() override {
    const uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT GetTypeInfoCount(uint32_t* count) override {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
  }
  HRESULT GetTypeInfo(uint32_t, uint32_t, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(const Guid&, char16_t**, uint32_t count, uint32_t, int32_t* ids) override {
    if (ids && count) ids[0] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT Invoke(int32_t, const Guid&, uint32_t, uint16_t, DispParams*, Variant*, ExcepInfo*, uint32_t*) override {
    return DISP_E_MEMBERNOTFOUND;
  }

 protected:
  BrowserObject() = default;
  virtual ~BrowserObject() = default;

  /// This object in `object` when `known`, with a reference.
  HRESULT Answer(bool known, void** object) {
    if (!object) return E_POINTER;
    *object = known ? static_cast<Interface*>(this) : nullptr;
    if (!known) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }

 private:
  uint32_t references_ = 1;
};

/// Hands a newly made object's interface `iid` to the caller and lets go of the maker's reference.
template <typename Object>
HRESULT HandOutInterface(Object* made, const Guid& iid, void** object) {
  if (!object) {
    if (made) made->Release();
    return E_POINTER;
  }
  *object = nullptr;
  if (!made) return E_OUTOFMEMORY;
  const HRESULT result = made->QueryInterface(iid, object);
  made->Release();
  return result;
}

/// Keeps one reference to the site, which may be null.
class SiteReference {
 public:
  explicit SiteReference(ActiveXSite* site) : site_(site) {
    if (site_) site_->AddRef();
  }
  SiteReference(const SiteReference&) = delete;
  ~SiteReference() {
    if (site_) site_->Release();
  }
  ActiveXSite* get() const { return site_; }

 private:
  ActiveXSite* site_;
};

class ComLocationObject final : public BrowserObject<IHTMLLocation> {
 public:
  explicit ComLocationObject(ActiveXSite* site)
      : site_(site), url_(site ? UrlApi::GetUrl(site->GetBaseUrl()) : Url()) {}

  HRESULT QueryInterface(const Guid& iid, void** object) override {
    return Answer(iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IHTMLLocation, object);
  }

  HRESULT get_href(Bstr* out) override { return ReturnBstr(url_.UniNameWithRelative(), out); }
  HRESULT get_protocol(Bstr* out) override { return ReturnBstr(FromUtf8(url_.SchemeName()), out); }
  /// The host name, and the port when the address names one.
  HRESULT get_host(Bstr* out) override {
    WideString host(url_.UniHostName());
    if (const uint16_t port = url_.ExplicitPort()) host = Concat(host, u":", FromUtf8(std::to_string(port)));
    return ReturnBstr(host, out);
  }
  HRESULT get_hostname(Bstr* out) override { return ReturnBstr(url_.UniHostName(), out); }
  HRESULT get_port(Bstr* out) override {
    const uint16_t port = url_.ExplicitPort();
    return ReturnBstr(port ? FromUtf8(std::to_string(port)) : WideString(), out);
  }
  HRESULT get_pathname(Bstr* out) override { return ReturnBstr(FromUtf8(url_.Path()), out); }
  HRESULT get_search(Bstr* out) override { return ReturnBstr({}, out); }
  HRESULT get_hash(Bstr* out) override { return ReturnBstr(url_.RelativeName(), out); }
  HRESULT assign(Bstr url) override {
    // The empty target opens the address in the control's own frame.
    return site_.get() ? site_.get()->OpenUrl(url, u"", nullptr, 0, nullptr) : S_OK;
  }
  HRESULT toString(Bstr* out) override { return get_href(out); }

 private:
  SiteReference site_;
  Url url_;
};

class ComWindowObject final : public BrowserObject<IHTMLWindow2> {
 public:
  explicit ComWindowObject(ActiveXSite* site) : site_(site) {}

  HRESULT QueryInterface(const Guid& iid, void** object) override {
    return Answer(
        iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IHTMLFramesCollection2 || iid == IID_IHTMLWindow2,
        object);
  }

  HRESULT get_location(IHTMLLocation** out) override {
    return CreateComLocationObject(site_.get(), IID_IHTMLLocation, reinterpret_cast<void**>(out));
  }
  /// A window without a name, or with the empty one, is a new window.
  HRESULT open(Bstr url, Bstr name, Bstr, VariantBool, IHTMLWindow2** window) override {
    if (window) *window = nullptr;
    if (!site_.get()) return S_OK;
    const bool unnamed = !name || WideView(name).empty();
    return site_.get()->OpenUrl(url, unnamed ? u"_blank" : name, nullptr, 0, nullptr);
  }

 private:
  SiteReference site_;
};

class ComDocumentObject final : public BrowserObject<IHTMLDocument2> {
 public:
  HRESULT QueryInterface(const Guid& iid, void** object) override {
    return Answer(iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IHTMLDocument || iid == IID_IHTMLDocument2,
                  object);
  }
  HRESULT GetTypeInfoCount(uint32_t*) override { return E_NOTIMPL; }
  HRESULT get_parentWindow(IHTMLWindow2** window) override {
    if (window) *window = nullptr;
    return E_NOTIMPL;
  }
};

}  // namespace

HRESULT ReturnBstr(WideView text, Bstr* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (text.empty()) return S_OK;
  *out = SysAllocStringLen(text.data(), static_cast<uint32_t>(text.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT CreateComWindowObject(ActiveXSite* site, const Guid& iid, void** object) {
  return HandOutInterface(new (std::nothrow) ComWindowObject(site), iid, object);
}

HRESULT CreateComLocationObject(ActiveXSite* site, const Guid& iid, void** object) {
  return HandOutInterface(new (std::nothrow) ComLocationObject(site), iid, object);
}

HRESULT CreateComDocumentObject(const Guid& iid, void** object) {
  return HandOutInterface(new (std::nothrow) ComDocumentObject, iid, object);
}

}  // namespace torvi
