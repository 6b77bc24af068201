#include "plugins/activex/activex_params.h"

#include "display/sound/sound_player.h"
#include "foundation/files/file_object.h"
#include "foundation/messages/message_handler.h"
#include "foundation/strings/ascii.h"
#include "url/url_api.h"
#include "url/url_messages.h"
#include "url/url_moniker.h"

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

ActiveXParams::ActiveXParams() = default;

ActiveXParams::~ActiveXParams() { Cleanup(); }

void ActiveXParams::Reset() {
  class_id_.clear();
  base_url_.clear();
  params_.clear();
}

void ActiveXParams::SetBaseUrl(WideView url) {
  base_url_ = WideString(url);
  if (!StartSound()) NormalizeMediaParams();
}

bool ActiveXParams::StartSound() {
  if (base_url_.empty()) return false;
  const WideString* source = nullptr;
  for (WideView name : {u"URL", u"MOVIE", u"SRC", u"DATA"}) {
    const WideString* value = FindParam(name);
    if (value && !value->empty()) {
      source = value;
      break;
    }
  }
  if (!source) source = FindParam(u"FILENAME");
  if (!source) return false;
  WideString lower = *source;
  for (char16_t& c : lower) c = c < 0x80 ? static_cast<char16_t>(ToLowerAscii(static_cast<char>(c))) : c;
  if (!lower.ends_with(u".wav") && !lower.ends_with(u".midi") && !lower.ends_with(u".mid")) return false;

  sound_ = true;
  sound_url_ = UrlApi::GetRelativeUrl(UrlApi::GetUrl(base_url_), *source);
  if (sound_url_.IsEmpty()) return true;
  handler_ = std::make_unique<MessageHandler>(window_);
  handler_->SetCallBackList(this, sound_url_.Id(),
                            {MSG_HEADER_LOADED, MSG_URL_LOADING_FAILED, MSG_URL_LOADING_DONE, MSG_URL_DATA_LOADED});
  sound_url_.Load(handler_.get(), UrlApi::GetUrl(base_url_));
  return true;
}

void ActiveXParams::HandleCallback(MessageId message, MessageParam, MessageParam) {
  if (message == MSG_HEADER_LOADED) {
    const ContentType type = sound_url_.Final().GetContentType();
    if (type != ContentType::Wav && type != ContentType::Midi) {
      // Not a sound after all: nothing more comes of it, and a waiting control goes on waiting.
      sound_ = false;
      sound_url_.StopLoading(handler_.get());
    }
  } else if (message == MSG_URL_DATA_LOADED) {
    SoundArrived();
  } else if (message == MSG_URL_LOADING_FAILED) {
    handler_->UnsetCallBacks(this);
  }
}

void ActiveXParams::SoundArrived() {
  const Url sound = sound_url_.Final();
  if (!sound.IsLoaded() || IsError(sound.EnsureCacheLoaded())) return;
  const WideString cache_file = sound.LocalFilePath();
  if (cache_file.empty()) return;
  if (sound.GetContentType() == ContentType::Wav) {
    const WideString copy = Concat(cache_file, u"WAV.wav");
    FileObject target(copy);
    if (IsError(target.CopyContents(FileObject(cache_file)))) return;
    wav_copy_ = copy;
    SetParam(u"URL", copy);
    if (IUnknown* control = std::exchange(pending_control_, nullptr)) Apply(control, true);
  } else if (sound.GetContentType() == ContentType::Midi) {
    if (!player_) player_ = SoundPlayer::Create();
    if (player_) IgnoreStatus(player_->PlayMidi(cache_file));
  }
}

void ActiveXParams::Cleanup() {
  if (!wav_copy_.empty()) IgnoreStatus(FileObject(std::exchange(wav_copy_, {})).Delete());
  player_.reset();
  if (handler_) handler_->UnsetCallBacks(this);
  sound_ = false;
  pending_control_ = nullptr;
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
  if (iid == IID_IUnknown || iid == IID_IPropertyBag)
    *object = static_cast<IPropertyBag*>(this);
  else if (iid == ActiveXApplyParamsIid)
    *object = static_cast<IApplyParams*>(this);
  else
    *object = nullptr;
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

void ActiveXParams::Apply(IUnknown* control, bool force) {
  if (sound_ && !force) {
    pending_control_ = control;
    return;
  }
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
