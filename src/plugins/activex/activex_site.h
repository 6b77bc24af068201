// The browser as a control finds it through its site: the page's address, and downloads through the browser's loader.
#pragma once

#include "foundation/strings/wide_string.h"
#include "platform/com/com_interfaces.h"
#include "plugins/activex/url_moniker.h"

namespace torvi {

class Tab;

inline constexpr platform::Guid kActiveXSiteIid = platform::MakeGuid("{4D81D9F8-1788-4E7A-8BA8-80D8971576C6}");

/// One per embedded control. Controls reach it as their site's service provider; the monikers it makes bind their
/// addresses through it.
class ActiveXSite final : public platform::IServiceProvider, public MonikerContainer {
 public:
  /// With one reference.
  static ActiveXSite* Create();

  platform::HRESULT QueryInterface(const platform::Guid& iid, void** object) override;
  uint32_t AddRef() override { return ++references_; }
  uint32_t Release() override;
  /// A bind host for IBindHost; no other service is offered.
  platform::HRESULT QueryService(const platform::Guid& service, const platform::Guid& iid, void** object) override;
  /// Starts a download of `url`, which the moniker has resolved.
  platform::HRESULT BindToStorage(platform::IBindCtx* context, const char16_t* url, const platform::Guid& iid,
                                  void** object) override;

  void SetBaseUrl(WideView url) { base_url_ = WideString(url); }
  const WideString& GetBaseUrl() const { return base_url_; }
  /// The window whose loads the downloads join; null when the page has gone.
  void SetWindow(Tab* window) { window_ = window; }

 private:
  ActiveXSite() = default;
  ~ActiveXSite() = default;

  uint32_t references_ = 1;
  WideString base_url_;
  Tab* window_ = nullptr;
};

}  // namespace torvi
