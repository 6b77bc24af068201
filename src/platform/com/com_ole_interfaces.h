// The published interfaces through which a container activates a control in place and has it draw itself, in their
// published order.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/com/com_interfaces.h"
#include "platform/com/com_types.h"

namespace torvi::platform {

inline constexpr Guid IID_IOleClientSite = MakeGuid("{00000118-0000-0000-C000-000000000046}");
inline constexpr Guid IID_IOleObject = MakeGuid("{00000112-0000-0000-C000-000000000046}");
inline constexpr Guid IID_IOleWindow = MakeGuid("{00000114-0000-0000-C000-000000000046}");
inline constexpr Guid IID_IOleInPlaceSite = MakeGuid("{00000119-0000-0000-C000-000000000046}");
inline constexpr Guid IID_IOleInPlaceSiteEx = MakeGuid("{9C2CAD80-3424-11CF-B670-00AA004CD6D8}");
inline constexpr Guid IID_IOleInPlaceSiteWindowless = MakeGuid("{922EADA0-3424-11CF-B670-00AA004CD6D8}");
inline constexpr Guid IID_IOleInPlaceObject = MakeGuid("{00000113-0000-0000-C000-000000000046}");
inline constexpr Guid IID_IOleInPlaceObjectWindowless = MakeGuid("{1C2056CC-5EF4-101B-8BC8-00AA003E3B29}");
inline constexpr Guid IID_IOleInPlaceActiveObject = MakeGuid("{00000117-0000-0000-C000-000000000046}");
inline constexpr Guid IID_IViewObject = MakeGuid("{0000010D-0000-0000-C000-000000000046}");
inline constexpr Guid IID_IViewObject2 = MakeGuid("{00000127-0000-0000-C000-000000000046}");
inline constexpr Guid IID_IViewObjectEx = MakeGuid("{3AF24292-0C96-11CE-A0CF-00AA00600AB8}");
inline constexpr Guid IID_IAdviseSink = MakeGuid("{0000010F-0000-0000-C000-000000000046}");
inline constexpr Guid IID_IPersistStreamInit = MakeGuid("{7FD52380-4E07-101B-AE2D-08002B2EC713}");
inline constexpr Guid IID_IConnectionPointContainer = MakeGuid("{B196B284-BAB4-101A-B69C-00AA00341D07}");
inline constexpr Guid IID_IConnectionPoint = MakeGuid("{B196B286-BAB4-101A-B69C-00AA00341D07}");
inline constexpr Guid IID_IParseDisplayName = MakeGuid("{0000011A-0000-0000-C000-000000000046}");
inline constexpr Guid IID_IOleContainer = MakeGuid("{0000011B-0000-0000-C000-000000000046}");
inline constexpr Guid IID_IOleControl = MakeGuid("{B196B288-BAB4-101A-B69C-00AA00341D07}");
inline constexpr Guid IID_IOleControlSite = MakeGuid("{B196B289-BAB4-101A-B69C-00AA00341D07}");

/// A rectangle by its edges, the right and bottom ones outside it.
struct ComRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

struct ComPoint {
  int32_t x = 0;
  int32_t y = 0;
};

/// What a control draws into on this device: rows of 32-bit pixels, 0xAARRGGBB, opaque where it drew.
struct DrawingSurface {
  uint8_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t bytes_per_row = 0;
};

/// What a windowless control asks of the surface that its site lends: one only to read, one whose background is
/// filled first, one off the screen that goes onto it when it is given back.
inline constexpr uint32_t OLEDC_NODRAW = 1;
inline constexpr uint32_t OLEDC_PAINTBKGND = 2;
inline constexpr uint32_t OLEDC_OFFSCREEN = 4;

/// A platform window: the number of its handle. Controls are drawn by their container, which names its host window.
using OleWindowHandle = void*;

/// A message as a control's container hands it on, to be looked at before it is delivered.
struct ComMessage {
  OleWindowHandle window = nullptr;
  uint32_t message = 0;
  uintptr_t wparam = 0;
  intptr_t lparam = 0;
  uint32_t time = 0;
  ComPoint point;
};

// The pointer's messages to a control without a window: the point, in the control's own pixels, is packed into the
// second parameter as two 16-bit halves, x in the low one.
inline constexpr uint32_t WM_MOUSEMOVE = 0x0200;
inline constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr uint32_t WM_LBUTTONUP = 0x0202;
inline constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
inline constexpr uintptr_t MK_LBUTTON = 0x0001;
// The keys' messages to a control without a window that has the focus: the key code in the first parameter, and for
// a character, its UTF-16 unit.
inline constexpr uint32_t WM_KEYDOWN = 0x0100;
inline constexpr uint32_t WM_KEYUP = 0x0101;
inline constexpr uint32_t WM_CHAR = 0x0102;
inline constexpr intptr_t PackPoint(int32_t x, int32_t y) {
  return static_cast<intptr_t>((static_cast<uint32_t>(y) & 0xFFFF) << 16 | (static_cast<uint32_t>(x) & 0xFFFF));
}

inline constexpr int32_t OLEIVERB_SHOW = -1;
inline constexpr int32_t OLEIVERB_UIACTIVATE = -4;
inline constexpr int32_t OLEIVERB_INPLACEACTIVATE = -5;
inline constexpr uint32_t OLEMISC_INVISIBLEATRUNTIME = 0x400;
inline constexpr uint32_t OLEMISC_SETCLIENTSITEFIRST = 0x20000;
inline constexpr uint32_t OLECLOSE_NOSAVE = 1;
inline constexpr uint32_t ACTIVATE_WINDOWLESS = 1;
inline constexpr HRESULT CONNECT_E_NOCONNECTION = static_cast<HRESULT>(0x80040200);
inline constexpr HRESULT CONNECT_E_CANNOTCONNECT = static_cast<HRESULT>(0x80040202);

// What a view object answers when asked whether a point lies on what it draws.
inline constexpr uint32_t HITRESULT_OUTSIDE = 0;
inline constexpr uint32_t HITRESULT_TRANSPARENT = 1;
inline constexpr uint32_t HITRESULT_CLOSE = 2;
inline constexpr uint32_t HITRESULT_HIT = 3;

class IOleInPlaceFrame;
class IOleInPlaceUIWindow;

/// One key that a frame turns into a command of its own.
struct Accelerator {
  uint8_t flags = 0;
  uint16_t key = 0;
  uint16_t command = 0;
};
using AcceleratorTable = std::vector<Accelerator>;

/// The frame around an object that is active in place, as its site describes it. The table is the site's, borrowed.
struct OleInPlaceFrameInfo {
  uint32_t size = sizeof(OleInPlaceFrameInfo);
  bool mdi_app = false;
  OleWindowHandle frame = nullptr;
  const AcceleratorTable* accelerators = nullptr;
  uint32_t accelerator_count = 0;
};

/// What a container hears from an object about changes to its data and its view.
class IAdviseSink : public IUnknown {
 public:
  virtual void OnDataChange(FormatEtc* format, StgMedium* medium) = 0;
  virtual void OnViewChange(uint32_t aspect, int32_t index) = 0;
  virtual void OnRename(IMoniker* moniker) = 0;
  virtual void OnSave() = 0;
  virtual void OnClose() = 0;

 protected:
  ~IAdviseSink() = default;
};

/// An object whose state is kept in a stream; a new one starts from InitNew.
class IPersistStreamInit : public IPersist {
 public:
  virtual HRESULT IsDirty() = 0;
  virtual HRESULT Load(IStream* stream) = 0;
  virtual HRESULT Save(IStream* stream, bool clear_dirty) = 0;
  virtual HRESULT GetSizeMax(uint64_t* size) = 0;
  virtual HRESULT InitNew() = 0;

 protected:
  ~IPersistStreamInit() = default;
};

class IConnectionPointContainer;

/// Where an object calls out through one of its outgoing interfaces: each sink advised here is called.
class IConnectionPoint : public IUnknown {
 public:
  virtual HRESULT GetConnectionInterface(Guid* iid) = 0;
  virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** container) = 0;
  /// `cookie` names the connection for Unadvise.
  virtual HRESULT Advise(IUnknown* sink, uint32_t* cookie) = 0;
  virtual HRESULT Unadvise(uint32_t cookie) = 0;
  virtual HRESULT EnumConnections(void** connections) = 0;

 protected:
  ~IConnectionPoint() = default;
};

class IConnectionPointContainer : public IUnknown {
 public:
  virtual HRESULT EnumConnectionPoints(void** points) = 0;
  virtual HRESULT FindConnectionPoint(const Guid& iid, IConnectionPoint** point) = 0;

 protected:
  ~IConnectionPointContainer() = default;
};

class IParseDisplayName : public IUnknown {
 public:
  virtual HRESULT ParseDisplayName(IBindCtx* context, char16_t* name, uint32_t* eaten, IMoniker** moniker) = 0;

 protected:
  ~IParseDisplayName() = default;
};

/// What holds embedded objects, as they see it.
class IOleContainer : public IParseDisplayName {
 public:
  virtual HRESULT EnumObjects(uint32_t flags, void** objects) = 0;
  virtual HRESULT LockContainer(bool lock) = 0;

 protected:
  ~IOleContainer() = default;
};

/// A control, as its site tells it of changes.
class IOleControl : public IUnknown {
 public:
  virtual HRESULT GetControlInfo(void* info) = 0;
  virtual HRESULT OnMnemonic(void* message) = 0;
  virtual HRESULT OnAmbientPropertyChange(int32_t id) = 0;
  virtual HRESULT FreezeEvents(bool freeze) = 0;

 protected:
  ~IOleControl() = default;
};

/// The site of a control, as the control tells it of itself.
class IOleControlSite : public IUnknown {
 public:
  virtual HRESULT OnControlInfoChanged() = 0;
  virtual HRESULT LockInPlaceActive(bool lock) = 0;
  /// The control as the container extends it; here the control's own dispatch interface.
  virtual HRESULT GetExtendedControl(IDispatch** control) = 0;
  virtual HRESULT TransformCoords(void* himetric, void* container, uint32_t flags) = 0;
  virtual HRESULT TranslateAccelerator(void* message, uint32_t modifiers) = 0;
  virtual HRESULT OnFocus(bool got_focus) = 0;
  virtual HRESULT ShowPropertyFrame() = 0;

 protected:
  ~IOleControlSite() = default;
};

class IOleClientSite : public IUnknown {
 public:
  virtual HRESULT SaveObject() = 0;
  virtual HRESULT GetMoniker(uint32_t assign, uint32_t which, IMoniker** moniker) = 0;
  virtual HRESULT GetContainer(IOleContainer** container) = 0;
  virtual HRESULT ShowObject() = 0;
  virtual HRESULT OnShowWindow(bool show) = 0;
  virtual HRESULT RequestNewObjectLayout() = 0;

 protected:
  ~IOleClientSite() = default;
};

class IOleWindow : public IUnknown {
 public:
  virtual HRESULT GetWindow(OleWindowHandle* window) = 0;
  virtual HRESULT ContextSensitiveHelp(bool enter) = 0;

 protected:
  ~IOleWindow() = default;
};

class IOleInPlaceSite : public IOleWindow {
 public:
  virtual HRESULT CanInPlaceActivate() = 0;
  virtual HRESULT OnInPlaceActivate() = 0;
  virtual HRESULT OnUIActivate() = 0;
  virtual HRESULT GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, ComRect* position,
                                   ComRect* clip, OleInPlaceFrameInfo* frame_info) = 0;
  virtual HRESULT Scroll(int32_t x, int32_t y) = 0;
  virtual HRESULT OnUIDeactivate(bool undoable) = 0;
  virtual HRESULT OnInPlaceDeactivate() = 0;
  virtual HRESULT DiscardUndoState() = 0;
  virtual HRESULT DeactivateAndUndo() = 0;
  virtual HRESULT OnPosRectChange(const ComRect* position) = 0;

 protected:
  ~IOleInPlaceSite() = default;
};

class IOleInPlaceSiteEx : public IOleInPlaceSite {
 public:
  virtual HRESULT OnInPlaceActivateEx(bool* no_redraw, uint32_t flags) = 0;
  virtual HRESULT OnInPlaceDeactivateEx(bool no_redraw) = 0;
  virtual HRESULT RequestUIActivate() = 0;

 protected:
  ~IOleInPlaceSiteEx() = default;
};

/// The in-place site of a control that is active without a window of its own.
class IOleInPlaceSiteWindowless : public IOleInPlaceSiteEx {
 public:
  virtual HRESULT CanWindowlessActivate() = 0;
  /// S_OK while the control holds the pointer, S_FALSE otherwise.
  virtual HRESULT GetCapture() = 0;
  virtual HRESULT SetCapture(bool capture) = 0;
  /// S_OK while the control has the keyboard focus, S_FALSE otherwise.
  virtual HRESULT GetFocus() = 0;
  virtual HRESULT SetFocus(bool focus) = 0;
  /// Lends a surface to draw on at once, outside a paint; ReleaseDC gives it back.
  virtual HRESULT GetDC(const ComRect* rect, uint32_t flags, DrawingSurface** surface) = 0;
  virtual HRESULT ReleaseDC(DrawingSurface* surface) = 0;
  virtual HRESULT InvalidateRect(const ComRect* rect, bool erase) = 0;
  virtual HRESULT InvalidateRgn(void* region, bool erase) = 0;
  virtual HRESULT ScrollRect(int32_t dx, int32_t dy, const ComRect* scroll, const ComRect* clip) = 0;
  virtual HRESULT AdjustRect(ComRect* rect) = 0;
  virtual HRESULT OnDefWindowMessage(uint32_t message, uintptr_t first, intptr_t second, intptr_t* result) = 0;

 protected:
  ~IOleInPlaceSiteWindowless() = default;
};

class IOleInPlaceObject : public IOleWindow {
 public:
  virtual HRESULT InPlaceDeactivate() = 0;
  virtual HRESULT UIDeactivate() = 0;
  virtual HRESULT SetObjectRects(const ComRect* position, const ComRect* clip) = 0;
  virtual HRESULT ReactivateAndUndo() = 0;

 protected:
  ~IOleInPlaceObject() = default;
};

/// The part of an object active in place that sees the keys before its container handles them.
class IOleInPlaceActiveObject : public IOleWindow {
 public:
  /// S_OK when the object took `message` as one of its own shortcuts.
  virtual HRESULT TranslateAccelerator(const ComMessage* message) = 0;
  virtual HRESULT OnFrameWindowActivate(bool active) = 0;
  virtual HRESULT OnDocWindowActivate(bool active) = 0;
  virtual HRESULT ResizeBorder(const ComRect* border, IOleInPlaceUIWindow* window, bool frame) = 0;
  virtual HRESULT EnableModeless(bool enable) = 0;

 protected:
  ~IOleInPlaceActiveObject() = default;
};

class IOleInPlaceObjectWindowless : public IOleInPlaceObject {
 public:
  /// S_OK when the control took the message, with its answer in `result`.
  virtual HRESULT OnWindowMessage(uint32_t message, uintptr_t first, intptr_t second, intptr_t* result) = 0;
  virtual HRESULT GetDropTarget(void** target) = 0;

 protected:
  ~IOleInPlaceObjectWindowless() = default;
};

class IOleObject : public IUnknown {
 public:
  virtual HRESULT SetClientSite(IOleClientSite* site) = 0;
  virtual HRESULT GetClientSite(IOleClientSite** site) = 0;
  virtual HRESULT SetHostNames(const char16_t* application, const char16_t* object) = 0;
  virtual HRESULT Close(uint32_t save_option) = 0;
  virtual HRESULT SetMoniker(uint32_t which, IMoniker* moniker) = 0;
  virtual HRESULT GetMoniker(uint32_t assign, uint32_t which, IMoniker** moniker) = 0;
  virtual HRESULT InitFromData(void* data, bool creation, uint32_t reserved) = 0;
  virtual HRESULT GetClipboardData(uint32_t reserved, void** data) = 0;
  virtual HRESULT DoVerb(int32_t verb, void* message, IOleClientSite* site, int32_t index, OleWindowHandle parent,
                         const ComRect* position) = 0;
  virtual HRESULT EnumVerbs(void** verbs) = 0;
  virtual HRESULT Update() = 0;
  virtual HRESULT IsUpToDate() = 0;
  virtual HRESULT GetUserClassID(Guid* class_id) = 0;
  virtual HRESULT GetUserType(uint32_t form, char16_t** type) = 0;
  /// In hundredths of a millimetre.
  virtual HRESULT SetExtent(uint32_t aspect, const int32_t* size) = 0;
  virtual HRESULT GetExtent(uint32_t aspect, int32_t* size) = 0;
  virtual HRESULT Advise(IAdviseSink* sink, uint32_t* connection) = 0;
  virtual HRESULT Unadvise(uint32_t connection) = 0;
  virtual HRESULT EnumAdvise(void** advisers) = 0;
  virtual HRESULT GetMiscStatus(uint32_t aspect, uint32_t* status) = 0;
  virtual HRESULT SetColorScheme(void* palette) = 0;

 protected:
  ~IOleObject() = default;
};

class IViewObject : public IUnknown {
 public:
  virtual HRESULT Draw(uint32_t aspect, int32_t index, void* aspect_info, void* target_device, DrawingSurface* target,
                       DrawingSurface* surface, const ComRect* bounds, const ComRect* metafile_bounds,
                       bool (*go_on)(uintptr_t), uintptr_t go_on_argument) = 0;
  virtual HRESULT GetColorSet(uint32_t aspect, int32_t index, void* aspect_info, void* target_device,
                              DrawingSurface* target, void** colors) = 0;
  virtual HRESULT Freeze(uint32_t aspect, int32_t index, void* aspect_info, uint32_t* freeze) = 0;
  virtual HRESULT Unfreeze(uint32_t freeze) = 0;
  virtual HRESULT SetAdvise(uint32_t aspects, uint32_t flags, IAdviseSink* sink) = 0;
  virtual HRESULT GetAdvise(uint32_t* aspects, uint32_t* flags, IAdviseSink** sink) = 0;

 protected:
  ~IViewObject() = default;
};

class IViewObject2 : public IViewObject {
 public:
  /// In hundredths of a millimetre.
  virtual HRESULT GetExtent(uint32_t aspect, int32_t index, void* target_device, int32_t* size) = 0;

 protected:
  ~IViewObject2() = default;
};

/// A view that can say which of its points it draws, so that what lies behind its transparent parts takes the pointer.
class IViewObjectEx : public IViewObject2 {
 public:
  virtual HRESULT GetRect(uint32_t aspect, ComRect* rect) = 0;
  virtual HRESULT GetViewStatus(uint32_t* status) = 0;
  /// `bounds` is where the object is drawn; the answer is one of the HITRESULT values.
  virtual HRESULT QueryHitPoint(uint32_t aspect, const ComRect* bounds, ComPoint location, int32_t close_hint,
                                uint32_t* hit_result) = 0;
  virtual HRESULT QueryHitRect(uint32_t aspect, const ComRect* bounds, const ComRect* location, int32_t close_hint,
                               uint32_t* hit_result) = 0;
  virtual HRESULT GetNaturalExtent(uint32_t aspect, int32_t index, void* target_device, void* context,
                                   void* extent_info, int32_t* size) = 0;

 protected:
  ~IViewObjectEx() = default;
};

}  // namespace torvi::platform
