// What hosts one embedded control: it answers for the browser and its document, and holds the ambient properties
// that the control reads.
#pragma once

#include "platform/com/com_browser_interfaces.h"
#include "platform/com/com_ole_interfaces.h"
#include "platform/geometry.h"

namespace torvi {

class ActiveXParams;
class ActiveXSite;

inline constexpr int32_t DISPID_AMBIENT_MESSAGEREFLECT = -706;
inline constexpr int32_t DISPID_AMBIENT_USERMODE = -709;

/// The host of one control. The browser and document interfaces share one dispatch part, the ambient properties.
/// It is also the control's client site and in-place site: the control is activated in place without a window of its
/// own and draws itself where the page shows it.
class ActiveXHost final : public platform::IWebBrowser2,
                          public platform::IHTMLDocument2,
                          public platform::IOleClientSite,
                          public platform::IOleInPlaceSiteEx {
 public:
  /// With one reference, over the embed's site.
  static ActiveXHost* Create(ActiveXSite& site);

  platform::HRESULT QueryInterface(const platform::Guid& iid, void** object) override;
  uint32_t AddRef() override { return ++references_; }
  uint32_t Release() override;

  // The ambient properties.
  platform::HRESULT GetTypeInfoCount(uint32_t* count) override;
  platform::HRESULT GetTypeInfo(uint32_t, uint32_t, platform::ITypeInfo**) override { return platform::E_NOTIMPL; }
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

  // The client site.
  platform::HRESULT SaveObject() override { return platform::E_NOTIMPL; }
  platform::HRESULT GetMoniker(uint32_t assign, uint32_t which, platform::IMoniker** moniker) override;
  platform::HRESULT GetContainer(platform::IOleContainer** container) override;
  platform::HRESULT ShowObject() override;
  platform::HRESULT OnShowWindow(bool) override { return platform::S_OK; }
  platform::HRESULT RequestNewObjectLayout() override { return platform::E_NOTIMPL; }

  // The in-place site.
  platform::HRESULT GetWindow(platform::WindowHandle* window) override;
  platform::HRESULT ContextSensitiveHelp(bool) override { return platform::E_NOTIMPL; }
  platform::HRESULT CanInPlaceActivate() override { return platform::S_OK; }
  platform::HRESULT OnInPlaceActivate() override;
  platform::HRESULT OnUIActivate() override;
  platform::HRESULT GetWindowContext(platform::IOleInPlaceFrame** frame, platform::IOleInPlaceUIWindow** document,
                                     platform::ComRect* position, platform::ComRect* clip,
                                     platform::OleInPlaceFrameInfo* frame_info) override;
  platform::HRESULT Scroll(int32_t, int32_t) override { return platform::E_NOTIMPL; }
  platform::HRESULT OnUIDeactivate(bool) override;
  platform::HRESULT OnInPlaceDeactivate() override;
  platform::HRESULT DiscardUndoState() override { return platform::E_NOTIMPL; }
  platform::HRESULT DeactivateAndUndo() override { return platform::E_NOTIMPL; }
  platform::HRESULT OnPosRectChange(const platform::ComRect*) override { return platform::E_NOTIMPL; }
  platform::HRESULT OnInPlaceActivateEx(bool* no_redraw, uint32_t flags) override;
  platform::HRESULT OnInPlaceDeactivateEx(bool) override { return OnInPlaceDeactivate(); }
  platform::HRESULT RequestUIActivate() override { return platform::S_OK; }

  /// Starts `control` over a rectangle of `size` pixels: it gets this host as its client site, loads `parameters`
  /// through its property bag or else through its dispatch interface, is activated in place unless it is invisible
  /// at run time, and is asked to show itself. Borrowed until Deactivate.
  platform::HRESULT Activate(platform::IUnknown& control, Size size, ActiveXParams& parameters);
  /// Tells the control that it is no longer shown and gives its site back.
  void Deactivate();
  /// Draws an active control into `surface`, which is its whole rectangle. False when it has nothing to draw with.
  bool Draw(platform::DrawingSurface& surface);
  /// Gives a control that is active without a window a message of the pointer at `point`, in its own pixels; true
  /// when it took it.
  bool SendPointer(uint32_t message, Point point);
  bool IsInPlaceActive() const { return in_place_active_; }
  bool IsWindowless() const { return windowless_; }

 private:
  explicit ActiveXHost(ActiveXSite& site);
  ~ActiveXHost();

  /// The ambient property of `id`; null for one the host does not have.
  bool* Ambient(int32_t id);

  void ReleaseInPlaceObject();
  /// True when the control took its parameters from the property bag.
  bool LoadProperties(ActiveXParams& parameters);
  platform::HRESULT ActivateInPlace(Size size, platform::ComRect& position);

  uint32_t references_ = 1;
  ActiveXSite& site_;
  bool user_mode_ = true;
  bool reflect_messages_ = true;

  platform::IUnknown* control_ = nullptr;
  platform::IOleObject* ole_object_ = nullptr;
  platform::IViewObject* view_ = nullptr;
  platform::IOleInPlaceObject* in_place_object_ = nullptr;
  /// Set while the control is active without a window and takes messages that way.
  platform::IOleInPlaceObjectWindowless* windowless_object_ = nullptr;
  Size size_;
  bool in_place_active_ = false;
  bool ui_active_ = false;
  bool windowless_ = false;
};

}  // namespace torvi
