// The browser as a control finds it through its site: the page's address, its window, location and document, the
// browser itself, and downloads through the browser's loader.
#pragma once

#include "foundation/strings/wide_string.h"
#include "platform/com/com_interfaces.h"
#include "url/url_moniker.h"

namespace torvi {

class FramesDocument;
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
  /// The document, window, browser and bind host objects, by the interface asked for; the service id is not looked at.
  platform::HRESULT QueryService(const platform::Guid& service, const platform::Guid& iid, void** object) override;
  platform::HRESULT GetDocumentObject(const platform::Guid& iid, void** object);
  platform::HRESULT GetWindowObject(const platform::Guid& iid, void** object);
  /// E_FAIL while no host is attached.
  platform::HRESULT GetBrowser(const platform::Guid& iid, void** object);
  platform::HRESULT GetBindHost(const platform::Guid& iid, void** object);
  /// Starts a download of `url`, which the moniker has resolved.
  platform::HRESULT BindToStorage(platform::IBindCtx* context, const char16_t* url, const platform::Guid& iid,
                                  void** object) override;

  /// Opens `url` for the control, relative to its page, in `target` (null or empty: the control's own frame);
  /// a "javascript:" address runs once in the control's document whatever the target.
  platform::HRESULT OpenUrl(const char16_t* url, const char16_t* target, const uint8_t* post_data, uint32_t post_length,
                            const char* extra_headers);

  void SetBaseUrl(WideView url) { base_url_ = WideString(url); }
  const WideString& GetBaseUrl() const { return base_url_; }
  /// The window whose loads the downloads join; null when the page has gone.
  void SetWindow(Tab* window) { window_ = window; }
  /// The document that holds the control; null when the page has gone.
  void SetDocument(FramesDocument* document) { document_ = document; }
  FramesDocument* GetDocument() const { return document_; }
  /// The host of the control, which answers for the browser; one reference is kept.
  void SetHost(platform::IUnknown* host);

 private:
  ActiveXSite() = default;
  ~ActiveXSite() { SetHost(nullptr); }

  uint32_t references_ = 1;
  WideString base_url_;
  Tab* window_ = nullptr;
  FramesDocument* document_ = nullptr;
  platform::IUnknown* host_ = nullptr;
};

}  // namespace torvi
