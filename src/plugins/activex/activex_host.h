// What hosts one embedded control: it answers for the browser and its document, and holds the ambient properties
// that the control reads.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/com/com_browser_interfaces.h"
#include "platform/com/com_ole_interfaces.h"
#include "platform/geometry.h"
#include "platform/kernel/message_window.h"
#include "platform/kernel/virtual_memory.h"
#include "plugins/activex/allowed_objects.h"

namespace torvi {

class ActiveXSite;

/// Messages of fixed number that a control's host window takes. lParam points to a word that receives the document of
/// the embed attached to the host window; 1, or 0 when there is no word or no embed.
inline constexpr uint32_t kHostGetDocument = 0xBEBE;
/// Posted by the host to its window: the object active in place is told its rectangles again.
inline constexpr uint32_t kHostSetObjectRects = 0xCEFE;
/// lParam is a ComMessage that the control may take as one of its shortcuts; 1 when it did.
inline constexpr uint32_t kHostForwardMessage = 0x037F;
/// Posted to the clipper by the host window as it goes: the clipper goes too.
inline constexpr uint32_t kClipperDestroy = 0xE2AD;

inline constexpr int32_t DISPID_AMBIENT_MESSAGEREFLECT = -706;
inline constexpr int32_t DISPID_AMBIENT_USERMODE = -709;

/// The host of one control. The browser and document interfaces share one dispatch part, the ambient properties.
/// It is also the control's client site, in-place site and site: the control is activated in place without a window
/// of its own and draws itself where the page shows it, and finds the browser's services through the host. The
/// in-place site carries the operations of a windowless site, though the host does not answer to that interface.
class ActiveXHost final : public platform::IControlHost,
                          public platform::IControlPlacement,
                          public platform::IWebBrowser2,
                          public platform::IHTMLDocument2,
                          public platform::IOleClientSite,
                          public platform::IOleInPlaceSiteWindowless,
                          public platform::IServiceProvider,
                          public platform::IAdviseSink,
                          public platform::IErrorLog,
                          public platform::IOleContainer,
                          public platform::IOleControlSite,
                          public platform::IObjectWithSite {
 public:
  /// What places the control's windows in the view.
  class Placement {
   public:
    virtual void Move(const Rect& rect) = 0;
    virtual void Clip(Point offset, Size size) = 0;

   protected:
    ~Placement() = default;
  };

  /// With one reference, over the embed's site, for a control shown over `size` pixels.
  static ActiveXHost* Create(ActiveXSite& site, Size size);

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
  platform::HRESULT GetWindow(platform::OleWindowHandle* window) override;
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

  // The windowless part of the in-place site.
  platform::HRESULT CanWindowlessActivate() override;
  platform::HRESULT GetCapture() override { return captured_ ? platform::S_OK : platform::S_FALSE; }
  /// The control then gets the pointer's messages wherever the pointer goes, until it lets go.
  platform::HRESULT SetCapture(bool capture) override;
  platform::HRESULT GetFocus() override { return has_focus_ ? platform::S_OK : platform::S_FALSE; }
  platform::HRESULT SetFocus(bool focus) override;
  /// Lends the host window's pixels, or with OLEDC_OFFSCREEN pixels of their size that go into the window when they
  /// are given back; one at a time. What was drawn shows in the box once it is given back.
  platform::HRESULT GetDC(const platform::ComRect* rect, uint32_t flags, platform::DrawingSurface** surface) override;
  platform::HRESULT ReleaseDC(platform::DrawingSurface* surface) override;
  platform::HRESULT InvalidateRect(const platform::ComRect*, bool) override;
  platform::HRESULT InvalidateRgn(void*, bool) override;
  platform::HRESULT ScrollRect(int32_t, int32_t, const platform::ComRect*, const platform::ComRect*) override {
    return platform::S_OK;
  }
  platform::HRESULT AdjustRect(platform::ComRect*) override { return platform::S_OK; }
  platform::HRESULT OnDefWindowMessage(uint32_t, uintptr_t, intptr_t, intptr_t* result) override;

  /// The browser's services: those of the embed's site.
  platform::HRESULT QueryService(const platform::Guid& service, const platform::Guid& iid, void** object) override;

  // What the control tells of its data and view: the page draws it afresh each time it paints its box, so nothing
  // needs doing.
  void OnDataChange(platform::FormatEtc*, platform::StgMedium*) override {}
  void OnViewChange(uint32_t, int32_t) override {}
  void OnRename(platform::IMoniker*) override {}
  void OnSave() override {}
  void OnClose() override {}

  platform::HRESULT AddError(const char16_t*, void*) override { return platform::S_OK; }

  // The container, which the control may lock but not look into.
  platform::HRESULT ParseDisplayName(platform::IBindCtx*, char16_t*, uint32_t*, platform::IMoniker**) override {
    return platform::E_NOTIMPL;
  }
  platform::HRESULT EnumObjects(uint32_t, void**) override { return platform::E_NOTIMPL; }
  /// The page holds the control for as long as it shows it, whatever the lock.
  platform::HRESULT LockContainer(bool) override { return platform::S_OK; }

  // The control site.
  platform::HRESULT OnControlInfoChanged() override { return platform::S_OK; }
  platform::HRESULT LockInPlaceActive(bool) override { return platform::S_OK; }
  platform::HRESULT GetExtendedControl(platform::IDispatch** control) override;
  platform::HRESULT TransformCoords(void*, void*, uint32_t) override { return platform::E_NOTIMPL; }
  /// The message goes to the window around the host window; the control goes on as if nothing took it.
  platform::HRESULT TranslateAccelerator(void* message, uint32_t modifiers) override;
  /// The control tells that it took or lost the focus; the page's view starts a text-input session for it.
  platform::HRESULT OnFocus(bool got_focus) override;
  platform::HRESULT ShowPropertyFrame() override { return platform::E_NOTIMPL; }

  /// A site of the host's own, which an object that holds it may give: its container and services then stand behind
  /// the host's.
  platform::HRESULT SetSite(platform::IUnknown* site) override;
  platform::HRESULT GetSite(const platform::Guid& iid, void** site) override;

  /// Makes the control of `class_id` for `usage` and activates it, loading it from `persistence` when given: from
  /// its property bag, else through its parameters' applier. Any earlier control goes first. S_OK with no control
  /// for an empty class id.
  platform::HRESULT CreateControl(const char16_t* class_id, platform::IUnknown* persistence, AllowFlags usage) override;
  /// A control that cannot be connected to `sink` is released again.
  platform::HRESULT CreateControlEx(const char16_t* class_id, platform::IUnknown* persistence,
                                    platform::IUnknown** control, const platform::Guid& events,
                                    platform::IUnknown* sink, AllowFlags usage) override;
  /// A control that cannot be activated leaves none, and the box is drawn again without it.
  platform::HRESULT AttachControl(platform::IUnknown* control) override;
  platform::HRESULT QueryControl(const platform::Guid& iid, void** object) override;

  /// The control places itself: its windows go where the page's window would put them.
  platform::HRESULT Move(int32_t x, int32_t y, int32_t width, int32_t height) override;
  platform::HRESULT Clip(int32_t offset_x, int32_t offset_y, int32_t width, int32_t height) override;
  /// Null while the control has no windows to place.
  void SetPlacement(Placement* placement) { placement_ = placement; }
  /// The control lets go of the host and goes: its sinks are disconnected, it is closed and its sites taken back.
  void ReleaseAll();
  /// The control, borrowed; null when there is none.
  platform::IUnknown* GetControl() const { return control_; }
  /// Draws an active control into `surface`, which is its whole rectangle. False when it has nothing to draw with.
  bool Draw(platform::DrawingSurface& surface);
  /// Paints an active control into the host window: its background, then its view unless it has a window of its own
  /// that it paints itself. False when the host window has nothing to show.
  bool PaintWindow();
  /// Gives a control that is active without a window a message of the pointer at `point`, in its own pixels; true
  /// when it took it.
  bool SendPointer(uint32_t message, Point point);
  /// The control's box has a new size: the control is told its new extent and rectangle.
  void Resize(Size size);
  /// The page gave the control's box the keyboard focus, or took it away.
  void OnFocusChanged(bool focused);
  /// Gives a control that is active without a window and has the focus a message of the keys; true when it took it.
  bool SendKey(uint32_t message, uintptr_t code);
  /// The window that stands for the control towards it: the one its activation and its window context name.
  void SetHostWindow(platform::WindowHandle window) { host_window_ = window; }
  /// Tells the object active in place its rectangles.
  void ApplyObjectRects();
  /// Offers `message` to the control's active object as a shortcut; true when it took it.
  bool ForwardMessage(const platform::ComMessage& message);
  /// A notification of a control inside the host window goes back to the control that it concerns, while the
  /// ambient property says so: to its window, or to a control without one through the control's object. The answer;
  /// none for a message that is not reflected.
  std::optional<intptr_t> ReflectNotification(const platform::WindowMessage& message);
  /// Asked when the control wants its box drawn again.
  void SetInvalidator(std::function<void()> invalidate) { invalidate_ = std::move(invalidate); }
  /// What the control's rectangle is filled with before it draws, as 0xAARRGGBB; 0 until a control is first made.
  uint32_t GetBackgroundColor() const { return background_; }
  /// The size the control was last told.
  Size GetSize() const { return size_; }
  bool IsInPlaceActive() const { return in_place_active_; }
  bool IsWindowless() const { return windowless_; }

 private:
  ActiveXHost(ActiveXSite& site, Size size);
  ~ActiveXHost();

  /// Takes `control` (one reference) through its activation; `persistence` loads it when given, unless it is
  /// `initialised` already.
  platform::HRESULT ActivateControl(platform::IUnknown* control, bool initialised, platform::IUnknown* persistence);
  /// True when the control took its parameters from the property bag `persistence` gives.
  bool InitializeControl(platform::IUnknown* persistence);
  /// Connects `sink` to the control's outgoing interface `events_`; DisconnectEvents takes the connection back.
  platform::HRESULT ConnectEvents(platform::IUnknown* sink);
  void DisconnectEvents();

  /// The ambient property of `id`; null for one the host does not have.
  bool* Ambient(int32_t id);

  void FillBackground(platform::DrawingSurface& surface) const;
  /// Takes the richest view interface that the control has.
  void QueryViewObject();
  /// Whether the control draws at `point`, in its own pixels, so that the pointer there is its own.
  bool HitsControl(Point point);

  void ReleaseInPlaceObject();
  platform::HRESULT ActivateInPlace();
  platform::HRESULT DoVerb(int32_t verb);

  /// Null when the host window is not a window.
  platform::OleWindowHandle HostWindowHandle() const;
  /// The rectangles are told through the host window once what is under way has ended; without a window at once.
  void PostObjectRects();
  /// The control is to be drawn again: the host window waits to paint, and the box is painted.
  void Redraw();

  uint32_t references_ = 1;
  ActiveXSite& site_;
  platform::WindowHandle host_window_ = platform::WindowHandle::None;
  bool user_mode_ = true;
  bool reflect_messages_ = true;

  /// The connection cookie while nothing is connected.
  static constexpr uint32_t kNotConnected = 0xCDCDCDCD;

  platform::IUnknown* control_ = nullptr;
  platform::IOleObject* ole_object_ = nullptr;
  uint32_t misc_status_ = 0;
  uint32_t advise_cookie_ = 0;
  platform::Guid events_;
  uint32_t events_cookie_ = kNotConnected;
  platform::ComRect position_;
  bool releasing_ = false;
  /// What the view object can do; the values are the interfaces' nesting, each one's bit added to the last.
  enum class ViewKind : uint8_t { None = 0, Plain = 1, WithExtent = 3, WithHitTest = 7 };
  platform::IViewObject* view_ = nullptr;
  ViewKind view_kind_ = ViewKind::None;
  /// The site given through SetSite, and its services.
  platform::IUnknown* object_site_ = nullptr;
  platform::IServiceProvider* object_site_services_ = nullptr;
  /// The frame's keys, made when the control first asks for its window context; the frame has none to add.
  std::unique_ptr<platform::AcceleratorTable> accelerators_;
  platform::IOleInPlaceObject* in_place_object_ = nullptr;
  /// Set while the control is active without a window and takes messages that way.
  platform::IOleInPlaceObjectWindowless* windowless_object_ = nullptr;
  Size size_;
  bool in_place_active_ = false;
  bool ui_active_ = false;
  bool windowless_ = false;
  bool may_activate_windowless_ = true;
  bool captured_ = false;
  bool has_focus_ = false;
  uint32_t background_ = 0;
  std::function<void()> invalidate_;
  Placement* placement_ = nullptr;
  /// What GetDC lent while it is out: the host window's pixels, or pixels of their size off the screen.
  bool surface_lent_ = false;
  platform::DrawingSurface window_surface_;
  platform::DrawingSurface offscreen_surface_;
  platform::CommittedBuffer offscreen_pixels_;
};

}  // namespace torvi
