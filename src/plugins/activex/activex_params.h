// The parameters of an embedded control: its OBJECT or EMBED element's attributes and PARAM children.
#pragma once

#include <vector>

#include "foundation/strings/wide_string.h"
#include "platform/com/com_interfaces.h"

namespace torvi {

/// Serves the parameters to a control as a property bag while it is made, and as property puts through its
/// dispatch interface once it exists. Names are compared without regard to ASCII case; setting a name again replaces
/// its value and keeps its first spelling.
class ActiveXParams final : public platform::IPropertyBag {
 public:
  void Reset();
  void SetClassId(WideView class_id) { class_id_ = WideString(class_id); }
  const WideString& GetClassId() const { return class_id_; }
  /// Stores the page's address, against which media players get their sources resolved.
  void SetBaseUrl(WideView url);
  const WideString& GetBaseUrl() const { return base_url_; }
  void SetParam(WideView name, WideView value);
  /// Null when there is no such parameter.
  const WideString* FindParam(WideView name) const;
  const std::vector<std::pair<WideString, WideString>>& Params() const { return params_; }

  /// Puts every parameter that the control has a property of.
  void Apply(platform::IUnknown* control) const;

  // The property bag, which the embed owns: reference counting never frees it.
  platform::HRESULT QueryInterface(const platform::Guid& iid, void** object) override;
  uint32_t AddRef() override { return 2; }
  uint32_t Release() override { return 1; }
  /// The value as a text, converted to the type that the variant asks for when it is not empty.
  platform::HRESULT Read(const char16_t* name, platform::Variant* value, platform::IErrorLog* log) override;
  platform::HRESULT Write(const char16_t*, platform::Variant*) override { return platform::E_FAIL; }

 private:
  /// The sources of media players become absolute, and their controls shown or hidden under the names they know.
  void NormalizeMediaParams();

  WideString class_id_;
  WideString base_url_;
  std::vector<std::pair<WideString, WideString>> params_;
};

/// The dispatch id of a member; nullopt when the control has none of that name.
std::optional<int32_t> DispatchGetDispId(platform::IDispatch& dispatch, WideView name);
/// A property put, by reference first for objects and arrays.
platform::HRESULT DispatchPutProperty(platform::IDispatch* dispatch, int32_t id, platform::Variant* value);

}  // namespace torvi
