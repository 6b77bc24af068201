// The parameters of an embedded control: its OBJECT or EMBED element's attributes and PARAM children.
#pragma once

#include <memory>
#include <vector>

#include "foundation/messages/message_object.h"
#include "foundation/strings/wide_string.h"
#include "platform/com/com_interfaces.h"
#include "url/url.h"

namespace torvi {

class MessageHandler;
class SoundPlayer;
class Tab;

inline constexpr platform::Guid ActiveXApplyParamsIid = platform::MakeGuid("{41AFE90D-0592-4DA9-A5FC-D464FCB9E525}");

/// What hands its parameters to a control as property puts, once the control exists.
class IApplyParams : public platform::IUnknown {
 public:
  /// Puts every parameter that the control has a property of. While a sound is on its way, unless `force`, the
  /// control waits for it.
  virtual void Apply(platform::IUnknown* control, bool force = false) = 0;

 protected:
  ~IApplyParams() = default;
};

/// Serves the parameters to a control as a property bag while it is made, and as property puts through its
/// dispatch interface once it exists. Names are compared without regard to ASCII case; setting a name again replaces
/// its value and keeps its first spelling.
class ActiveXParams final : public platform::IPropertyBag, public IApplyParams, private MessageObject {
 public:
  ActiveXParams();
  ~ActiveXParams() override;

  void Reset();
  /// The window whose loads fetch a sound source.
  void SetWindow(Tab* window) { window_ = window; }
  void SetClassId(WideView class_id) { class_id_ = WideString(class_id); }
  const WideString& GetClassId() const { return class_id_; }
  /// Stores the page's address. A source that names a sound is fetched: a WAV file reaches the control as a local
  /// copy once it is there, and a MIDI file plays by itself. Other sources of media players become absolute.
  void SetBaseUrl(WideView url);
  const WideString& GetBaseUrl() const { return base_url_; }
  void SetParam(WideView name, WideView value);
  /// Null when there is no such parameter.
  const WideString* FindParam(WideView name) const;
  const std::vector<std::pair<WideString, WideString>>& Params() const { return params_; }

  void Apply(platform::IUnknown* control, bool force = false) override;
  /// The embed goes: its local copy and its sound with it.
  void Cleanup();

  // The property bag and the parameters' applier, which the embed owns: reference counting never frees it.
  platform::HRESULT QueryInterface(const platform::Guid& iid, void** object) override;
  uint32_t AddRef() override { return 2; }
  uint32_t Release() override { return 1; }
  /// The value as a text, converted to the type that the variant asks for when it is not empty.
  platform::HRESULT Read(const char16_t* name, platform::Variant* value, platform::IErrorLog* log) override;
  platform::HRESULT Write(const char16_t*, platform::Variant*) override { return platform::E_FAIL; }

 private:
  /// The sources of media players become absolute, and their controls shown or hidden under the names they know.
  void NormalizeMediaParams();
  /// Whether the source was taken for a sound, which is then on its way.
  bool StartSound();
  void HandleCallback(MessageId message, MessageParam par1, MessageParam par2) override;
  void SoundArrived();

  Tab* window_ = nullptr;
  std::unique_ptr<MessageHandler> handler_;
  bool sound_ = false;
  Url sound_url_;
  platform::IUnknown* pending_control_ = nullptr;  ///< Not a counted reference: the embed's host holds the control.
  WideString wav_copy_;
  std::unique_ptr<SoundPlayer> player_;
  WideString class_id_;
  WideString base_url_;
  std::vector<std::pair<WideString, WideString>> params_;
};

/// The dispatch id of a member; nullopt when the control has none of that name.
std::optional<int32_t> DispatchGetDispId(platform::IDispatch& dispatch, WideView name);
/// A property put, by reference first for objects and arrays.
platform::HRESULT DispatchPutProperty(platform::IDispatch* dispatch, int32_t id, platform::Variant* value);

}  // namespace torvi
