#include "plugins/activex/activex_host.h"

#include <new>
#include <string>

#include "plugins/activex/activex_site.h"
#include "plugins/activex/browser_objects.h"

namespace torvi {

using namespace platform;

ActiveXHost* ActiveXHost::Create(ActiveXSite& site) { return new (std::nothrow) ActiveXHost(site); }

ActiveXHost::ActiveXHost(ActiveXSite& site) : site_(site) { site_.AddRef(); }

ActiveXHost::~ActiveXHost() { site_.Release(); }

HRESULT ActiveXHost::QueryInterface(const Guid& iid, void** object) {
  if (!object) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IWebBrowser || iid == IID_IWebBrowserApp ||
      iid == IID_IWebBrowser2)
    *object = static_cast<IWebBrowser2*>(this);
  else if (iid == IID_IHTMLDocument || iid == IID_IHTMLDocument2)
    *object = static_cast<IHTMLDocument2*>(this);
  else
    *object = nullptr;
  if (!*object) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

uint32_t ActiveXHost::Release() {
  const uint32_t left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT ActiveXHost::GetTypeInfoCount(uint32_t* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT ActiveXHost::GetIDsOfNames(const Guid&, char16_t**, uint32_t count, uint32_t, int32_t* ids) {
  if (ids && count) ids[0] = DISPID_UNKNOWN;
  return DISP_E_UNKNOWNNAME;
}

bool* ActiveXHost::Ambient(int32_t id) {
  if (id == DISPID_AMBIENT_USERMODE) return &user_mode_;
  if (id == DISPID_AMBIENT_MESSAGEREFLECT) return &reflect_messages_;
  return nullptr;
}

HRESULT ActiveXHost::Invoke(int32_t id, const Guid&, uint32_t, uint16_t flags, DispParams* parameters, Variant* result,
                            ExcepInfo*, uint32_t*) {
  bool* property = Ambient(id);
  if (!property) return DISP_E_MEMBERNOTFOUND;
  if (flags & DISPATCH_PROPERTYGET) {
    if (!result) return E_POINTER;
    VariantInit(result);
    result->vt = VT_BOOL;
    result->boolVal = *property ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  if (!(flags & DISPATCH_PROPERTYPUT)) return DISP_E_MEMBERNOTFOUND;
  if (!parameters || parameters->argument_count == 0) return E_INVALIDARG;
  Variant truth;
  const Variant empty;
  const HRESULT converted =
      VariantChangeType(&truth, parameters->arguments ? &parameters->arguments[0] : &empty, 0, VT_BOOL);
  if (Failed(converted)) return converted;
  *property = truth.boolVal != 0;
  return S_OK;
}

HRESULT ActiveXHost::Navigate(Bstr url, Variant* flags, Variant* target, Variant* post_data, Variant* headers) {
  Variant address;
  address.vt = VT_BSTR;
  address.bstrVal = url;
  return Navigate2(&address, flags, target, post_data, headers);
}

HRESULT ActiveXHost::get_LocationURL(Bstr* url) { return ReturnBstr(site_.GetBaseUrl(), url); }

HRESULT ActiveXHost::Navigate2(Variant* url, Variant*, Variant* target, Variant* post_data, Variant* headers) {
  if (!url) return E_POINTER;
  if (url->vt == VT_PTR) return E_NOTIMPL;
  if (url->vt != VT_BSTR) return S_OK;
  const char16_t* target_name = target && target->vt == VT_BSTR ? target->bstrVal : nullptr;
  std::string header_text;
  if (headers && headers->vt == VT_BSTR && headers->bstrVal) {
    // Header lines are ASCII; each character's low byte is kept.
    const uint32_t length = SysStringLen(headers->bstrVal);
    try {
      header_text.reserve(length);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    for (uint32_t i = 0; i < length; ++i) header_text.push_back(static_cast<char>(headers->bstrVal[i] & 0xFF));
  }
  const char* header_lines = headers && headers->vt == VT_BSTR ? header_text.c_str() : nullptr;
  if (!post_data || post_data->vt != (VT_ARRAY | VT_UI1))
    return site_.OpenUrl(url->bstrVal, target_name, nullptr, 0, header_lines);

  SafeArray* array = post_data->parray;
  if (!array || array->dimensions != 1 || array->element_size != 1) return E_INVALIDARG;
  int32_t lower = 0, upper = 0;
  if (const HRESULT got = SafeArrayGetLBound(array, 1, &lower); Failed(got)) return got;
  if (const HRESULT got = SafeArrayGetUBound(array, 1, &upper); Failed(got)) return got;
  void* data = nullptr;
  if (const HRESULT locked = SafeArrayAccessData(array, &data); Failed(locked)) return locked;
  const int64_t length = int64_t{upper} - lower + 1;
  const HRESULT opened = length < 0 ? E_INVALIDARG
                                    : site_.OpenUrl(url->bstrVal, target_name, static_cast<const uint8_t*>(data),
                                                    static_cast<uint32_t>(length), header_lines);
  static_cast<void>(SafeArrayUnaccessData(array));
  return opened;
}

HRESULT ActiveXHost::get_parentWindow(IHTMLWindow2** window) {
  return CreateComWindowObject(&site_, IID_IHTMLWindow2, reinterpret_cast<void**>(window));
}

}  // namespace torvi
