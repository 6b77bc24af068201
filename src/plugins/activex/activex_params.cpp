#include "plugins/activex/activex_params.h"

#include "foundation/strings/ascii.h"
#include "plugins/activex/url_moniker.h"

namespace torvi {

using namespace platform;

namespace {

/// Names are matched on the low byte of each character, without regard to ASCII case.
bool SameName(WideView a, WideView b) {
  return a.size() == b.size() && std::ranges::equal(a, b, [](char16_t x, char16_t y) {
           return ToLowerAscii(static_cast<char>(x & 0xFF)) == ToLowerAscii(static_cast<char>(y & 0xFF));
         });
}

bool IsOneOf(WideView value, std::initializer_list<WideView> words) {
  for (WideView word : words)
    if (EqualsIgnoreCase(value, word)) return true;
  return false;
}

}  // namespace

void ActiveXParams::Reset() {
  class_id_.clear();
  base_url_.clear();
  params_.clear();
}

void ActiveXParams::SetBaseUrl(WideView url) {
  base_url_ = WideString(url);
  if (!base_url_.empty()) NormalizeMediaParams();
}

void ActiveXParams::SetParam(WideView name, WideView value) {
  for (auto& [known, old] : params_) {
    if (SameName(known, name)) {
      old = WideString(value);
      return;
    }
  }
  params_.emplace_back(WideString(name), WideString(value));
}

const WideString* ActiveXParams::FindParam(WideView name) const {
  for (const auto& [known, value] : params_)
    if (SameName(known, name)) return &value;
  return nullptr;
}

void ActiveXParams::NormalizeMediaParams() {
  const WideString* url = FindParam(u"URL");
  const WideString* movie = FindParam(u"MOVIE");
  if (!url || !movie) {
    std::optional<WideString> source;
    for (WideView name : {u"SRC", u"URL", u"MOVIE", u"DATA", u"FILENAME"}) {
      if (const WideString* value = FindParam(name)) {
        source = *value;
        break;
      }
    }
    if (source) {
      if (!FindParam(u"URL")) SetParam(u"URL", *source);
      if (!FindParam(u"MOVIE")) SetParam(u"movie", *source);
      if (!FindParam(u"SRC")) SetParam(u"src", *source);
    }
  }
  for (WideView name : {u"URL", u"MOVIE", u"SRC"}) {
    if (const WideString* value = FindParam(name)) {
      const WideString relative = *value;
      const WideView relative_view = relative;
      WideString absolute, local;
      ResolveEmbedUrl(base_url_, &relative_view, absolute, local);
      SetParam(name, local);
    }
  }

  const WideString* ui_mode = FindParam(u"UIMODE");
  const WideString* show_controls = FindParam(u"SHOWCONTROLS");
  const WideString* controller = FindParam(u"CONTROLLER");
  const WideString* controls = FindParam(u"CONTROLS");
  if (!ui_mode && !show_controls && !controller && !controls) return;
  bool shown = true;
  if (ui_mode)
    shown = !IsOneOf(*ui_mode, {u"INVISIBLE", u"NONE"});
  else if (controller)
    shown = controller->empty() || EqualsIgnoreCase(*controller, WideView(u"TRUE"));
  else if (controls)
    shown = !IsOneOf(*controls, {u"IMAGEWINDOW", u"DEFAULT"});
  else
    shown = *show_controls != u"0";
  const bool had_ui_mode = ui_mode != nullptr;
  const bool had_controls = controls != nullptr;
  SetParam(u"ShowControls", shown ? u"1" : u"0");
  SetParam(u"controller", shown ? u"true" : u"false");
  if (!had_ui_mode) SetParam(u"uiMode", shown ? u"full" : u"none");
  if (!had_controls) SetParam(u"controls", shown ? u"All" : u"ImageWindow");
}

HRESULT ActiveXParams::QueryInterface(const Guid& iid, void** object) {
  if (!object) return E_POINTER;
  *object = iid == IID_IUnknown || iid == IID_IPropertyBag ? this : nullptr;
  return *object ? S_OK : E_NOINTERFACE;
}

HRESULT ActiveXParams::Read(const char16_t* name, Variant* value, IErrorLog*) {
  if (!name || !value) return E_POINTER;
  const WideString* found = FindParam(name);
  if (!found) return E_INVALIDARG;
  Variant text;
  text.vt = VT_BSTR;
  text.bstrVal = SysAllocStringLen(found->data(), static_cast<uint32_t>(found->size()));
  if (!text.bstrVal) return E_OUTOFMEMORY;
  if (value->vt != VT_EMPTY) {
    const HRESULT changed = VariantChangeType(&text, &text, 0, value->vt);
    if (Failed(changed)) {
      VariantClear(&text);
      return changed;
    }
  }
  const HRESULT cleared = VariantClear(value);
  *value = text;
  return cleared;
}

void ActiveXParams::Apply(IUnknown* control) const {
  IDispatch* dispatch = nullptr;
  if (!control || Failed(control->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))) || !dispatch)
    return;
  for (const auto& [name, value] : params_) {
    const std::optional<int32_t> id = DispatchGetDispId(*dispatch, name);
    if (!id) continue;
    Variant text;
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocStringLen(value.data(), static_cast<uint32_t>(value.size()));
    if (text.bstrVal) DispatchPutProperty(dispatch, *id, &text);
    VariantClear(&text);
  }
  dispatch->Release();
}

std::optional<int32_t> DispatchGetDispId(IDispatch& dispatch, WideView name) {
  WideString text(name);
  char16_t* names[] = {text.data()};
  int32_t id = DISPID_UNKNOWN;
  if (Failed(dispatch.GetIDsOfNames(kGuidNull, names, 1, kLocaleNeutral, &id))) return std::nullopt;
  return id;
}

HRESULT DispatchPutProperty(IDispatch* dispatch, int32_t id, Variant* value) {
  if (!value) return E_POINTER;
  if (!dispatch) return E_INVALIDARG;
  int32_t named = DISPID_PROPERTYPUT;
  DispParams parameters{value, &named, 1, 1};
  const bool by_reference = value->vt == VT_UNKNOWN || value->vt == VT_DISPATCH || (value->vt & (VT_ARRAY | VT_BYREF));
  if (by_reference) {
    const HRESULT result = dispatch->Invoke(id, kGuidNull, kLocaleNeutral, DISPATCH_PROPERTYPUTREF, &parameters,
                                            nullptr, nullptr, nullptr);
    if (Succeeded(result)) return result;
  }
  return dispatch->Invoke(id, kGuidNull, kLocaleNeutral, DISPATCH_PROPERTYPUT, &parameters, nullptr, nullptr, nullptr);
}

}  // namespace torvi
