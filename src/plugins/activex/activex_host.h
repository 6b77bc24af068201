// What hosts one embedded control: it answers for the browser and its document, and holds the ambient properties
// that the control reads.
#pragma once

#include "platform/com/com_browser_interfaces.h"

namespace torvi {

class ActiveXSite;

inline constexpr int32_t DISPID_AMBIENT_MESSAGEREFLECT = -706;
inline constexpr int32_t DISPID_AMBIENT_USERMODE = -709;

/// The host of one control. The browser and document interfaces share one dispatch part, the ambient properties.
class ActiveXHost final : public platform::IWebBrowser2, public platform::IHTMLDocument2 {
 public:
  /// With one reference, over the embed's site.
  static ActiveXHost* Create(ActiveXSite& site);

  platform::HRESULT QueryInterface(const platform::Guid& iid, void** object) override;
  uint32_t AddRef() override { return ++references_; }
  uint32_t Release() override;

  // The ambient properties.
  platform::HRESULT GetTypeInfoCount(uint32_t* count) override;
  platform::HRESULT GetTypeInfo(uint32_t, uint32_t, void**) override { return platform::E_NOTIMPL; }
  platform::HRESULT GetIDsOfNames(const platform::Guid& iid, char16_t** names, uint32_t count, uint32_t locale,
                                  int32_t* ids) override;
  platform::HRESULT Invoke(int32_t id, const platform::Guid& iid, uint32_t locale, uint16_t flags,
                           platform::DispParams* parameters, platform::Variant* result, platform::ExcepInfo* exception,
                           uint32_t* argument_error) override;

  // The browser.
  platform::HRESULT Navigate(platform::Bstr url, platform::Variant* flags, platform::Variant* target,
                             platform::Variant* post_data, platform::Variant* headers) override;
  platform::HRESULT get_LocationURL(platform::Bstr* url) override;
  platform::HRESULT Navigate2(platform::Variant* url, platform::Variant* flags, platform::Variant* target,
                              platform::Variant* post_data, platform::Variant* headers) override;

  // The document.
  platform::HRESULT get_parentWindow(platform::IHTMLWindow2** window) override;

 private:
  explicit ActiveXHost(ActiveXSite& site);
  ~ActiveXHost();

  /// The ambient property of `id`; null for one the host does not have.
  bool* Ambient(int32_t id);

  uint32_t references_ = 1;
  ActiveXSite& site_;
  bool user_mode_ = true;
  bool reflect_messages_ = true;
};

}  // namespace torvi
