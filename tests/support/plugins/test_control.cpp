// An ActiveX control for the tests, of the program id "Torvi.TestControl". Its members: the properties
// "greeting" and "color", the methods "add", "echo" and "describe", the collection "count" and "item", "nothing"
// and "none" that answer an empty and a null value, "self", which answers its own dispatch interface, and
// "download", which fetches an address through its site, with "downloaded" and "downloadState" to read the outcome,
// and the property "url", as media players have.

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/com/com_interfaces.h"
#include "platform/com/com_variant.h"
#include "plugins/handoff/mime_handler.h"

using namespace torvi::platform;

namespace {

constexpr Guid kTestControlClassId = MakeGuid("{8E2B7C14-5D3A-4F61-9A0B-2C7D9E1F4A53}");

enum Member : int32_t {
  kGreeting = 1,
  kColor,
  kAdd,
  kEcho,
  kDescribe,
  kCount,
  kItem,
  kNothing,
  kNone,
  kSelf,
  kDownload,
  kDownloaded,
  kDownloadState,
  kUrl
};
struct Name {
  const char16_t* text;
  Member id;
};
constexpr Name kNames[] = {{u"greeting", kGreeting},
                           {u"color", kColor},
                           {u"add", kAdd},
                           {u"echo", kEcho},
                           {u"describe", kDescribe},
                           {u"count", kCount},
                           {u"item", kItem},
                           {u"nothing", kNothing},
                           {u"none", kNone},
                           {u"self", kSelf},
                           {u"download", kDownload},
                           {u"downloaded", kDownloaded},
                           {u"downloadState", kDownloadState},
                           {u"url", kUrl}};

bool SameIgnoringCase(const char16_t* a, const char16_t* b) {
  for (; *a && *b; ++a, ++b) {
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
    if (lower(*a) != lower(*b)) return false;
  }
  return *a == *b;
}

std::u16string TextOf(const Variant& value) {
  Variant text;
  if (Failed(VariantChangeType(&text, &value, 0, VT_BSTR))) return u"?";
  std::u16string result(text.bstrVal ? text.bstrVal : u"", SysStringLen(text.bstrVal));
  VariantClear(&text);
  return result;
}

void SetText(Variant* result, const std::u16string& text) {
  if (!result) return;
  result->vt = VT_BSTR;
  result->bstrVal = SysAllocStringLen(text.data(), static_cast<uint32_t>(text.size()));
}

/// The least bind context that carries a download's callback.
class BindContext final : public IBindCtx {
 public:
  explicit BindContext(IUnknown* callback) : callback_(callback) {}
  HRESULT QueryInterface(const Guid& iid, void** object) override {
    *object = iid == IID_IUnknown || iid == IID_IBindCtx ? this : nullptr;
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  uint32_t AddRef() override { return ++references_; }
  uint32_t Release() override {
    const uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT RegisterObjectBound(IUnknown*) override { return S_OK; }
  HRESULT RevokeObjectBound(IUnknown*) override { return S_OK; }
  HRESULT ReleaseBoundObjects() override { return S_OK; }
  HRESULT SetBindOptions(void*) override { return E_NOTIMPL; }
  HRESULT GetBindOptions(void*) override { return E_NOTIMPL; }
  HRESULT GetRunningObjectTable(void**) override { return E_NOTIMPL; }
  HRESULT RegisterObjectParam(const char16_t*, IUnknown*) override { return E_NOTIMPL; }
  HRESULT GetObjectParam(const char16_t* key, IUnknown** object) override {
    if (std::u16string_view(key) != u"_BSCB_Holder_") return E_FAIL;
    *object = callback_;
    callback_->AddRef();
    return S_OK;
  }
  HRESULT EnumObjectParam(void**) override { return E_NOTIMPL; }
  HRESULT RevokeObjectParam(const char16_t*) override { return E_NOTIMPL; }

 private:
  ~BindContext() = default;
  std::atomic<uint32_t> references_ = 1;
  IUnknown* callback_;
};

class TestControl;

/// Collects what a download delivers.
class DownloadCallback final : public IBindStatusCallback {
 public:
  HRESULT QueryInterface(const Guid& iid, void** object) override {
    *object = iid == IID_IUnknown || iid == IID_IBindStatusCallback ? this : nullptr;
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  uint32_t AddRef() override { return 2; }
  uint32_t Release() override { return 1; }
  HRESULT OnStartBinding(uint32_t, IBinding*) override {
    state = u"running";
    return S_OK;
  }
  HRESULT GetPriority(int32_t*) override { return E_NOTIMPL; }
  HRESULT OnLowResource(uint32_t) override { return S_OK; }
  HRESULT OnProgress(uint32_t, uint32_t, uint32_t, const char16_t*) override { return S_OK; }
  HRESULT OnStopBinding(HRESULT result, const char16_t*) override {
    state = Succeeded(result) ? u"done" : u"failed";
    if (stream) std::exchange(stream, nullptr)->Release();
    return S_OK;
  }
  HRESULT GetBindInfo(uint32_t*, void*) override { return S_OK; }
  HRESULT OnDataAvailable(uint32_t, uint32_t, FormatEtc*, StgMedium* medium) override {
    char block[64];
    uint32_t read = 0;
    while (medium && medium->stream && Succeeded(medium->stream->Read(block, sizeof block, &read)) && read > 0)
      data.append(block, read);
    return S_OK;
  }
  HRESULT OnObjectAvailable(const Guid&, IUnknown*) override { return S_OK; }

  std::string data;
  std::u16string state = u"none";
  IStream* stream = nullptr;
};

class TestControl final : public IDispatch, public IObjectWithSite {
 public:
  HRESULT QueryInterface(const Guid& iid, void** object) override {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch)
      *object = static_cast<IDispatch*>(this);
    else if (iid == IID_IObjectWithSite)
      *object = static_cast<IObjectWithSite*>(this);
    else
      *object = nullptr;
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  HRESULT SetSite(IUnknown* site) override {
    if (site) site->AddRef();
    if (site_) site_->Release();
    site_ = site;
    return S_OK;
  }
  HRESULT GetSite(const Guid& iid, void** site) override {
    if (!site_) return E_FAIL;
    return site_->QueryInterface(iid, site);
  }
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
  HRESULT GetTypeInfo(uint32_t, uint32_t, void**) override { return E_NOTIMPL; }
  HRESULT GetIDsOfNames(const Guid&, char16_t** names, uint32_t count, uint32_t, int32_t* ids) override {
    if (count != 1) return E_INVALIDARG;
    for (const Name& name : kNames) {
      if (SameIgnoringCase(names[0], name.text)) {
        ids[0] = name.id;
        return S_OK;
      }
    }
    ids[0] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }

  HRESULT Invoke(int32_t id, const Guid&, uint32_t, uint16_t flags, DispParams* parameters, Variant* result, ExcepInfo*,
                 uint32_t*) override {
    if (result) VariantInit(result);
    const uint32_t count = parameters ? parameters->argument_count : 0;
    // Arguments come last first.
    const auto argument = [&](uint32_t index) -> const Variant& { return parameters->arguments[count - 1 - index]; };
    const bool get = flags & DISPATCH_PROPERTYGET;
    const bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
    const bool method = flags & DISPATCH_METHOD;
    switch (id) {
      case kGreeting:
      case kColor:
      case kUrl: {
        std::u16string& property = id == kGreeting ? greeting_ : id == kColor ? color_ : url_;
        if (put && count == 1) {
          property = TextOf(parameters->arguments[0]);
          return S_OK;
        }
        if (!get) return DISP_E_MEMBERNOTFOUND;
        SetText(result, property);
        return S_OK;
      }
      case kAdd: {
        if (!method) return DISP_E_MEMBERNOTFOUND;
        double sum = 0;
        for (uint32_t i = 0; i < count; ++i) {
          Variant number;
          if (Failed(VariantChangeType(&number, &argument(i), 0, VT_R8))) return DISP_E_TYPEMISMATCH;
          sum += number.dblVal;
        }
        if (result) {
          result->vt = VT_I4;
          result->lVal = static_cast<int32_t>(sum);
        }
        return S_OK;
      }
      case kEcho:
        if (!method) return DISP_E_MEMBERNOTFOUND;
        return count >= 1 && result ? VariantCopy(result, &argument(0)) : S_OK;
      case kDescribe: {
        if (!method) return DISP_E_MEMBERNOTFOUND;
        std::u16string text;
        for (uint32_t i = 0; i < count; ++i) {
          if (i) text += u",";
          const Variant& value = argument(i);
          text += value.vt == VT_DISPATCH ? u"control"
                  : value.vt == VT_NULL   ? u"null"
                  : value.vt == VT_EMPTY  ? u"empty"
                                          : TextOf(value);
        }
        SetText(result, text);
        return S_OK;
      }
      case kCount:
        if (!get) return DISP_E_MEMBERNOTFOUND;
        result->vt = VT_I4;
        result->lVal = static_cast<int32_t>(items_.size());
        return S_OK;
      case kItem: {
        if (count < 1) return DISP_E_BADINDEX;
        Variant index;
        // A put has the value first, as its named argument, and the index after it.
        if (Failed(VariantChangeType(&index, &parameters->arguments[put ? 1 : 0], 0, VT_I4)))
          return DISP_E_TYPEMISMATCH;
        if (index.lVal < 0 || static_cast<size_t>(index.lVal) >= items_.size()) return DISP_E_BADINDEX;
        if (put) {
          if (count != 2) return DISP_E_BADINDEX;
          items_[static_cast<size_t>(index.lVal)] = TextOf(parameters->arguments[0]);
          return S_OK;
        }
        SetText(result, items_[static_cast<size_t>(index.lVal)]);
        return S_OK;
      }
      case kNothing: return method ? S_OK : DISP_E_MEMBERNOTFOUND;
      case kNone:
        if (!method) return DISP_E_MEMBERNOTFOUND;
        if (result) result->vt = VT_NULL;
        return S_OK;
      case kSelf:
        if (!get) return DISP_E_MEMBERNOTFOUND;
        result->vt = VT_DISPATCH;
        result->pdispVal = this;
        AddRef();
        return S_OK;
      case kDownload: {
        if (!method || count != 1 || argument(0).vt != VT_BSTR) return DISP_E_TYPEMISMATCH;
        SetText(result, Download(argument(0).bstrVal));
        return S_OK;
      }
      case kDownloaded:
        if (!get) return DISP_E_MEMBERNOTFOUND;
        SetText(result, std::u16string(callback_.data.begin(), callback_.data.end()));
        return S_OK;
      case kDownloadState:
        if (!get) return DISP_E_MEMBERNOTFOUND;
        SetText(result, callback_.state);
        return S_OK;
      default: return DISP_E_MEMBERNOTFOUND;
    }
  }

 private:
  ~TestControl() {
    if (callback_.stream) callback_.stream->Release();
    if (site_) site_->Release();
  }

  /// Asks the site's bind host for a moniker over the address and binds it to a stream; "started" or what failed.
  std::u16string Download(const char16_t* address) {
    IServiceProvider* services = nullptr;
    if (!site_ || Failed(site_->QueryInterface(IID_IServiceProvider, reinterpret_cast<void**>(&services))))
      return u"no site";
    IBindHost* bind_host = nullptr;
    const HRESULT found = services->QueryService(IID_IBindHost, IID_IBindHost, reinterpret_cast<void**>(&bind_host));
    services->Release();
    if (Failed(found)) return u"no bind host";
    IMoniker* moniker = nullptr;
    const HRESULT made = bind_host->CreateMoniker(address, nullptr, &moniker, 0);
    bind_host->Release();
    if (Failed(made)) return u"no moniker";
    auto* context = new BindContext(&callback_);
    if (callback_.stream) std::exchange(callback_.stream, nullptr)->Release();
    callback_.data.clear();
    IStream* stream = nullptr;
    const HRESULT bound = moniker->BindToStorage(context, nullptr, IID_IStream, reinterpret_cast<void**>(&stream));
    moniker->Release();
    context->Release();
    if (Failed(bound)) return u"refused";
    // Kept until the download ends, unless it has already.
    if (callback_.state == u"running")
      callback_.stream = stream;
    else
      stream->Release();
    return u"started";
  }

  std::atomic<uint32_t> references_ = 1;
  IUnknown* site_ = nullptr;
  DownloadCallback callback_;
  std::u16string greeting_ = u"hello";
  std::u16string color_ = u"none";
  std::u16string url_ = u"none";
  std::vector<std::u16string> items_ = {u"zero", u"one", u"two"};
};

/// A handler of the MIME database for certificates: it notes the type and the address it is given.
constexpr Guid kTestHandlerClassId = MakeGuid("{8E2B7C14-5D3A-4F61-9A0B-2C7D9E1F4A54}");
std::u16string handler_record;

class TestHandler final : public IPersistMoniker, public torvi::IMimeHandlerType {
 public:
  HRESULT QueryInterface(const Guid& iid, void** object) override {
    if (iid == IID_IUnknown || iid == IID_IPersistMoniker)
      *object = static_cast<IPersistMoniker*>(this);
    else if (iid == torvi::kMimeHandlerTypeIid)
      *object = static_cast<torvi::IMimeHandlerType*>(this);
    else
      *object = nullptr;
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  uint32_t AddRef() override { return ++references_; }
  uint32_t Release() override {
    const uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT SetContentType(uint32_t, const char16_t* mime_type) override {
    type_ = mime_type ? mime_type : u"";
    return S_OK;
  }
  HRESULT GetClassID(Guid* class_id) override {
    *class_id = kTestHandlerClassId;
    return S_OK;
  }
  HRESULT IsDirty() override { return S_FALSE; }
  HRESULT Load(bool, IMoniker* moniker, IBindCtx*, uint32_t) override {
    char16_t* name = nullptr;
    if (!moniker || Failed(moniker->GetDisplayName(nullptr, nullptr, &name))) return E_FAIL;
    handler_record = type_ + u" " + name;
    std::free(name);
    return S_OK;
  }
  HRESULT Save(IMoniker*, IBindCtx*, bool) override { return E_NOTIMPL; }
  HRESULT SaveCompleted(IMoniker*, IBindCtx*) override { return E_NOTIMPL; }
  HRESULT GetCurMoniker(IMoniker**) override { return E_NOTIMPL; }

 private:
  ~TestHandler() = default;
  std::atomic<uint32_t> references_ = 1;
  std::u16string type_;
};

template <class Made>
class Factory final : public IClassFactory {
 public:
  HRESULT QueryInterface(const Guid& iid, void** object) override {
    if (!object) return E_POINTER;
    *object = iid == IID_IUnknown || iid == IID_IClassFactory ? this : nullptr;
    return *object ? S_OK : E_NOINTERFACE;
  }
  uint32_t AddRef() override { return 2; }
  uint32_t Release() override { return 1; }
  HRESULT CreateInstance(IUnknown* outer, const Guid& iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    auto* control = new (std::nothrow) Made;
    if (!control) return E_OUTOFMEMORY;
    const HRESULT result = control->QueryInterface(iid, object);
    control->Release();
    return result;
  }
  HRESULT LockServer(bool) override { return S_OK; }
};

Factory<TestControl> control_factory;
Factory<TestHandler> handler_factory;

}  // namespace

/// What the handler was last given: its type and address.
extern "C" __attribute__((visibility("default"))) const char16_t* test_handler_record() {
  return handler_record.c_str();
}

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(const Guid& class_id, const Guid& iid,
                                                                            void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (class_id == kTestControlClassId) return control_factory.QueryInterface(iid, object);
  if (class_id == kTestHandlerClassId) return handler_factory.QueryInterface(iid, object);
  return CLASS_E_CLASSNOTAVAILABLE;
}
