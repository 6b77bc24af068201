/*
 * Hosts one ActiveX control at a time and answers the COM interfaces that the control asks its
 * container for. Creating or attaching a control first releases the last one, then hands over the
 * client site and parameters, activates it in place and shows it. The control's activation
 * callbacks decide whether it runs windowless, and pointer, keys, reflected notifications and
 * painting follow that choice: to the control's child window, or through its windowless object.
 * Redraw requests invalidate the host window and call the embedder's callback. Release calls back
 * into the host, so its steps are ordered and guarded against re-entry.
 */
#include "plugins/activex/activex_host.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "browsing/frames_document.h"
#include "display/paint_device.h"
#include "display/views/content_view.h"
#include "display/views/content_view_window.h"
#include "foundation/services/ui_info.h"
#include "platform/kernel/window_notifications.h"
#include "plugins/activex/activex_module.h"
#include "plugins/activex/activex_params.h"
#include "plugins/activex/activex_site.h"
#include "plugins/activex/browser_objects.h"
#include "url/url_moniker.h"

namespace torvi {

using namespace platform;

// Null when memory runs out, since the allocation does not throw; callers must test for it.
ActiveXHost* ActiveXHost::Create(ActiveXSite& site, Size size) { return new (std::nothrow) ActiveXHost(site, size); }

// The page's site is referenced for the host's whole life, so the methods below use it without a
// null test.
ActiveXHost::ActiveXHost(ActiveXSite& site, Size size) : site_(site), size_(size) { site_.AddRef(); }

// The page's site goes last: while the control is released it may still ask for services or the
// document, and both come from that site.
ActiveXHost::~ActiveXHost() {
  ReleaseAll();
  static_cast<void>(SetSite(nullptr));
  site_.Release();
}

// Each cast picks the base whose method table the caller expects, so the pointer must not be
// handed out uncast. IUnknown is answered with the same base each time, which COM needs to tell
// whether two pointers mean one object. On success the caller owns a reference.
HRESULT ActiveXHost::QueryInterface(const Guid& iid, void** object) {
  if (!object) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IControlHost)
    *object = static_cast<IControlHost*>(this);
  else if (iid == IID_IControlPlacement)
    *object = static_cast<IControlPlacement*>(this);
  else if (iid == IID_IDispatch || iid == IID_IWebBrowser || iid == IID_IWebBrowserApp || iid == IID_IWebBrowser2)
    *object = static_cast<IWebBrowser2*>(this);
  else if (iid == IID_IHTMLDocument || iid == IID_IHTMLDocument2)
    *object = static_cast<IHTMLDocument2*>(this);
  else if (iid == IID_IOleClientSite)
    *object = static_cast<IOleClientSite*>(this);
  else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite || iid == IID_IOleInPlaceSiteEx)
    *object = static_cast<IOleInPlaceSiteWindowless*>(this);
  else if (iid == IID_IServiceProvider)
    *object = static_cast<IServiceProvider*>(this);
  else if (iid == IID_IAdviseSink)
    *object = static_cast<IAdviseSink*>(this);
  else if (iid == IID_IErrorLog)
    *object = static_cast<IErrorLog*>(this);
  else if (iid == IID_IOleContainer || iid == IID_IParseDisplayName)
    *object = static_cast<IOleContainer*>(this);
  else if (iid == IID_IOleControlSite)
    *object = static_cast<IOleControlSite*>(this);
  else if (iid == IID_IObjectWithSite)
    *object = static_cast<IObjectWithSite*>(this);
  else
    *object = nullptr;
  if (!*object) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

HRESULT ActiveXHost::Move(int32_t x, int32_t y, int32_t width, int32_t height) {
  // Without a placement the request is dropped and still reported as done.
  if (placement_) placement_->Move({x, y, width, height});
  return S_OK;
}

HRESULT ActiveXHost::Clip(int32_t offset_x, int32_t offset_y, int32_t width, int32_t height) {
  if (placement_) placement_->Clip({offset_x, offset_y}, {width, height});
  return S_OK;
}

uint32_t ActiveXHost::Release() {
  // The count is kept in a local because the member is gone once the object deletes itself.
  const uint32_t left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT ActiveXHost::GetTypeInfoCount(uint32_t* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

// No name is resolved here. A control reaches the ambient properties by their fixed numbers
// through Invoke.
HRESULT ActiveXHost::GetIDsOfNames(const Guid&, char16_t**, uint32_t count, uint32_t, int32_t* ids) {
  if (ids && count) ids[0] = DISPID_UNKNOWN;
  return DISP_E_UNKNOWNNAME;
}

// The pointer leads to the member itself, so Invoke reads and writes the property through it. Null
// means that the host does not offer that property.
bool* ActiveXHost::Ambient(int32_t id) {
  if (id == DISPID_AMBIENT_USERMODE) return &user_mode_;
  if (id == DISPID_AMBIENT_MESSAGEREFLECT) return &reflect_messages_;
  return nullptr;
}

HRESULT ActiveXHost::Invoke(int32_t id, const Guid&, uint32_t, uint16_t flags, DispParams* parameters, Variant* result,
                            ExcepInfo*, uint32_t*) {
  bool* property = Ambient(id);
  if (!property) return DISP_E_MEMBERNOTFOUND;
  // The read is tested first, so a call flagged as both read and write only reads.
  if (flags & DISPATCH_PROPERTYGET) {
    if (!result) return E_POINTER;
    VariantInit(result);
    result->vt = VT_BOOL;
    result->boolVal = *property ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
  }
  if (!(flags & DISPATCH_PROPERTYPUT)) return DISP_E_MEMBERNOTFOUND;
  if (!parameters || parameters->argument_count == 0) return E_INVALIDARG;
  // The conversion goes into a separate variant, so a value that cannot become a boolean leaves
  // the property as it was. A count without an argument array converts an empty variant, which
  // gives false.
  Variant truth;
  const Variant empty;
  const HRESULT converted =
      VariantChangeType(&truth, parameters->arguments ? &parameters->arguments[0] : &empty, 0, VT_BOOL);
  if (Failed(converted)) return converted;
  *property = truth.boolVal != 0;
  // The control reads the property again when it hears of the change.
  IOleControl* control = nullptr;
  // The notice goes out after each successful write, even when the value stays the same. A control
  // without IOleControl simply misses it.
  if (control_ && Succeeded(control_->QueryInterface(IID_IOleControl, reinterpret_cast<void**>(&control))) && control) {
    static_cast<void>(control->OnAmbientPropertyChange(id));
    control->Release();
  }
  return S_OK;
}

HRESULT ActiveXHost::Navigate(Bstr url, Variant* flags, Variant* target, Variant* post_data, Variant* headers) {
  Variant address;
  address.vt = VT_BSTR;
  address.bstrVal = url;
  return Navigate2(&address, flags, target, post_data, headers);
}

HRESULT ActiveXHost::get_LocationURL(Bstr* url) { return ReturnBstr(site_.GetBaseUrl(), url); }

HRESULT ActiveXHost::Navigate2(Variant* url, Variant*, Variant* target, Variant* post_data, Variant* headers) {
  if (!url) return E_POINTER;
  // Only a string address is opened. A pointer variant is refused, while any other type reports
  // success and opens nothing.
  if (url->vt == VT_PTR) return E_NOTIMPL;
  if (url->vt != VT_BSTR) return S_OK;
  const char16_t* target_name = target && target->vt == VT_BSTR ? target->bstrVal : nullptr;
  std::string header_text;
  if (headers && headers->vt == VT_BSTR && headers->bstrVal) {
    // Header lines are ASCII; each character's low byte is kept.
    const uint32_t length = SysStringLen(headers->bstrVal);
    // An exception must not cross the COM boundary into the control. With the room reserved here,
    // the loop below appends without allocating, so it can stay outside the try block.
    try {
      header_text.reserve(length);
    } catch (const std::bad_alloc&) {
      return E_OUTOFMEMORY;
    }
    for (uint32_t i = 0; i < length; ++i) header_text.push_back(static_cast<char>(headers->bstrVal[i] & 0xFF));
  }
  // No header string gives null, while a string variant with a null pointer gives an empty text.
  // The pointer stays good for the calls below because header_text lives until the method returns.
  const char* header_lines = headers && headers->vt == VT_BSTR ? header_text.c_str() : nullptr;
  // Only an array of bytes counts as a body; with any other variant the address is opened without
  // one.
  if (!post_data || post_data->vt != (VT_ARRAY | VT_UI1))
    return site_.OpenUrl(url->bstrVal, target_name, nullptr, 0, header_lines);

  SafeArray* array = post_data->parray;
  // The data is passed on as one run of bytes, so it must have a single dimension and elements of
  // one byte.
  if (!array || array->dimensions != 1 || array->element_size != 1) return E_INVALIDARG;
  int32_t lower = 0, upper = 0;
  if (const HRESULT got = SafeArrayGetLBound(array, 1, &lower); Failed(got)) return got;
  if (const HRESULT got = SafeArrayGetUBound(array, 1, &upper); Failed(got)) return got;
  void* data = nullptr;
  // The lock keeps the bytes in place while OpenUrl reads them. From here on every path must reach
  // the unlock below, so no return may come between.
  if (const HRESULT locked = SafeArrayAccessData(array, &data); Failed(locked)) return locked;
  // Both bounds are inclusive: 0 to 9 is 10 bytes, and 0 to -1 is an empty body of 0. The sum is
  // done in 64 bits so that far-apart bounds do not overflow.
  const int64_t length = int64_t{upper} - lower + 1;
  const HRESULT opened = length < 0 ? E_INVALIDARG
                                    : site_.OpenUrl(url->bstrVal, target_name, static_cast<const uint8_t*>(data),
                                                    static_cast<uint32_t>(length), header_lines);
  static_cast<void>(SafeArrayUnaccessData(array));
  return opened;
}

HRESULT ActiveXHost::get_parentWindow(IHTMLWindow2** window) {
  return CreateComWindowObject(&site_, IID_IHTMLWindow2, reinterpret_cast<void**>(window));
}

// In-place activation.

namespace {

// OLE extents count hundredths of a millimetre, 2540 to the inch. At 96 pixels to the inch, 96
// pixels are 2540 units and 192 pixels are 5080.
constexpr int32_t kHimetricPerInch = 2540;
constexpr int32_t kPixelsPerInch = 96;
// The container name that controls are told.
constexpr char16_t kHostName[] = u"VYAXWND";
// Sets the top byte of a pixel. It also keeps a chosen background from ever being 0, the value
// that CreateControlEx takes for "not chosen yet".
constexpr uint32_t kOpaque = 0xFF000000;
// Red and blue are equal here, so unlike a system colour it needs no swap.
constexpr uint32_t kFallbackBackground = 0xC0C0C0;

/// The window of the view that shows `document`; null while it has none.
ContentViewWindow* ViewWindowOf(FramesDocument* document) {
  PaintDevice* device = document ? document->GetVisualDevice() : nullptr;
  ContentView* view = device ? device->GetViews().GetView() : nullptr;
  return view ? view->GetWindow() : nullptr;
}

// The message carries the address of a record that belongs to its sender, so the pointer is good
// only while the message is being handled. It may be null, and callers test for that.
template <class Record>
const Record* RecordOf(const WindowMessage& message) {
  return reinterpret_cast<const Record*>(message.lparam);
}

/// The window of the control that a notification concerns: none when it names none; nullopt for a message that is no
/// notification.
std::optional<WindowHandle> NotificationTarget(const WindowMessage& message, WindowHandle host_window) {
  switch (message.id) {
    case WM_COMMAND:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_HSCROLL:
    case WM_VSCROLL: return WindowHandle{static_cast<uintptr_t>(message.lparam)};
    case WM_NOTIFY: {
      const NotifyHeader* header = RecordOf<NotifyHeader>(message);
      return header ? header->from : WindowHandle::None;
    }
    case WM_DRAWITEM: {
      const DrawItemRecord* item = RecordOf<DrawItemRecord>(message);
      // For a menu item this field may hold a menu's handle instead of a window's, so it counts
      // only when it names a real window.
      if (!item || (item->control_type == ODT_MENU && !IsWindow(item->item_window))) return WindowHandle::None;
      return item->item_window;
    }
    case WM_MEASUREITEM: {
      // The record names only the control's number within the host window.
      const MeasureItemRecord* item = RecordOf<MeasureItemRecord>(message);
      // An item of a menu has no control in the host window that could be looked up by number.
      if (!item || item->control_type == ODT_MENU) return WindowHandle::None;
      return GetChildWindow(host_window, item->control_id);
    }
    case WM_DELETEITEM: {
      const DeleteItemRecord* item = RecordOf<DeleteItemRecord>(message);
      return item ? item->item_window : WindowHandle::None;
    }
    case WM_COMPAREITEM: {
      const CompareItemRecord* item = RecordOf<CompareItemRecord>(message);
      return item ? item->item_window : WindowHandle::None;
    }
    default: break;
  }
  // The colour requests have consecutive numbers, from message box to static control, and each
  // carries the control's window in its lparam.
  if (message.id >= WM_CTLCOLORMSGBOX && message.id <= WM_CTLCOLORSTATIC)
    return WindowHandle{static_cast<uintptr_t>(message.lparam)};
  return std::nullopt;
}

// The pointer is emptied before the release, so a callback that the release sets off finds null
// and not an object on its way out.
template <class Interface>
void ReleaseInto(Interface*& held) {
  if (Interface* taken = std::exchange(held, nullptr)) taken->Release();
}

}  // namespace

// For callers that want neither the control nor its events. The reference that comes back is
// dropped at once, which leaves the host's own to keep the control alive.
HRESULT ActiveXHost::CreateControl(const char16_t* class_id, IUnknown* persistence, AllowFlags usage) {
  IUnknown* control = nullptr;
  const HRESULT made = CreateControlEx(class_id, persistence, &control, kGuidNull, nullptr, usage);
  if (control) control->Release();
  return made;
}

HRESULT ActiveXHost::CreateControlEx(const char16_t* class_id, IUnknown* persistence, IUnknown** control,
                                     const Guid& events, IUnknown* sink, AllowFlags usage) {
  if (!control) return E_POINTER;
  *control = nullptr;
  // The old control goes before events_ is overwritten further down, because disconnecting its
  // sink looks up the connection point by the old id.
  ReleaseAll();
  // Controls that leave parts of their rectangle undrawn show the colour of a button's face there.
  if (background_ == 0) {
    const UiInfo* ui = UiInfo::TryGet();
    background_ = kOpaque | (ui ? SwapRedAndBlue(ui->GetSystemColor(SystemColor::Button)) : kFallbackBackground);
  }
  // The reference made here belongs to the caller. The AddRef below adds the host's own, which
  // ActivateControl takes over and ReleaseAll gives back.
  HRESULT result = CreateComObjectByClassId(class_id ? WideView(class_id) : WideView(), IID_IUnknown,
                                            reinterpret_cast<void**>(control), usage);
  if (Succeeded(result) && *control) {
    (*control)->AddRef();
    result = ActivateControl(*control, false, persistence);
  }
  // ConnectEvents finds the connection point through this id, so it must be stored first;
  // DisconnectEvents uses it again later.
  events_ = events;
  if (Succeeded(result) && *control && sink) result = ConnectEvents(sink);
  if (Succeeded(result)) return result;
  // Whatever failed after the control was made leaves none.
  ReleaseAll();
  // ReleaseAll gave back only the host's reference. The caller's goes here, and the caller is left
  // with null.
  if (IUnknown* made = std::exchange(*control, nullptr)) made->Release();
  return result;
}

// Takes a control that is already set up, so it gets neither a fresh start nor parameters. Null
// just releases the current control.
HRESULT ActiveXHost::AttachControl(IUnknown* control) {
  ReleaseAll();
  if (!control) return S_OK;
  control->AddRef();
  const HRESULT result = ActivateControl(control, true, nullptr);
  if (Succeeded(result)) return result;
  ReleaseAll();
  Redraw();
  return result;
}

// Fails with a code of its own while no control is held, so a caller can tell that from a control
// that lacks the interface.
HRESULT ActiveXHost::QueryControl(const Guid& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!control_) return OLE_E_NOCONNECTION;
  return control_->QueryInterface(iid, object);
}

// Takes over one reference to the control instead of adding its own, so callers must AddRef
// before. With `initialised` set, all steps that hand over parameters are skipped.
HRESULT ActiveXHost::ActivateControl(IUnknown* control, bool initialised, IUnknown* persistence) {
  if (!control) return S_OK;
  control_ = control;
  // A control that is no embeddable object is scripted only: it still takes its parameters.
  bool loaded = false;
  if (Succeeded(control->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole_object_))) && ole_object_) {
    // Zero stands for no special wishes: the client site comes after loading, and the control is
    // activated in place.
    if (Failed(ole_object_->GetMiscStatus(DVASPECT_CONTENT, &misc_status_))) misc_status_ = 0;
    // Some controls read their client site while they load.
    const bool site_first = (misc_status_ & OLEMISC_SETCLIENTSITEFIRST) != 0;
    // The site is given exactly once, either here or after InitializeControl, as the control's
    // status bits ask.
    if (site_first) static_cast<void>(ole_object_->SetClientSite(this));
    if (!initialised) loaded = InitializeControl(persistence);
    if (!site_first) static_cast<void>(ole_object_->SetClientSite(this));
    // The view must be known before the advise calls below, as the host also registers itself with
    // the view for changes.
    QueryViewObject();
    if (Failed(ole_object_->Advise(this, &advise_cookie_))) advise_cookie_ = 0;
    if (view_) static_cast<void>(view_->SetAdvise(DVASPECT_CONTENT, 0, this));
    static_cast<void>(ole_object_->SetHostNames(kHostName, nullptr));
    // A control that is invisible while it runs gets no in-place activation, so unless it
    // activates itself in place, in_place_active_ stays false and Draw and the input methods turn
    // it down.
    if (!(misc_status_ & OLEMISC_INVISIBLEATRUNTIME)) static_cast<void>(ActivateInPlace());
  } else {
    ole_object_ = nullptr;
  }
  // The control finds the browser through the host once it is active.
  IObjectWithSite* with_site = nullptr;
  if (Succeeded(control->QueryInterface(IID_IObjectWithSite, reinterpret_cast<void**>(&with_site))) && with_site) {
    static_cast<void>(with_site->SetSite(static_cast<IWebBrowser2*>(this)));
    with_site->Release();
  }
  IApplyParams* applier = nullptr;
  // Only for a new control that did not load from a property bag, so the parameters are not handed
  // over twice.
  if (!initialised && !loaded && persistence &&
      Succeeded(persistence->QueryInterface(ActiveXApplyParamsIid, reinterpret_cast<void**>(&applier))) && applier) {
    applier->Apply(control);
    applier->Release();
  }
  // A control that cannot show itself is still there for scripts.
  const HRESULT shown = DoVerb(OLEIVERB_SHOW);
  return Failed(shown) ? S_OK : shown;
}

// Asks for the richest view interface first. The three extend one another, so view_ can hold any
// of them as the plainest, and view_kind_ remembers which one it was. HitsControl relies on that
// to cast back.
void ActiveXHost::QueryViewObject() {
  IViewObjectEx* hit_testing = nullptr;
  if (Succeeded(control_->QueryInterface(IID_IViewObjectEx, reinterpret_cast<void**>(&hit_testing))) && hit_testing) {
    view_ = hit_testing;
    view_kind_ = ViewKind::WithHitTest;
    return;
  }
  IViewObject2* extended = nullptr;
  if (Succeeded(control_->QueryInterface(IID_IViewObject2, reinterpret_cast<void**>(&extended))) && extended) {
    view_ = extended;
    view_kind_ = ViewKind::WithExtent;
    return;
  }
  IViewObject* plain = nullptr;
  if (Succeeded(control_->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&plain))) && plain) {
    view_ = plain;
    view_kind_ = ViewKind::Plain;
  }
}

// Returns whether a property bag was handed to the control, whatever Load answered.
// ActivateControl then knows not to apply the parameters a second time.
bool ActiveXHost::InitializeControl(IUnknown* persistence) {
  IPersistPropertyBag* bag_loader = nullptr;
  IPersistStreamInit* stream_loader = nullptr;
  if (Failed(ole_object_->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&bag_loader))))
    bag_loader = nullptr;
  if (Failed(ole_object_->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&stream_loader))))
    stream_loader = nullptr;
  // A control kept in a stream starts afresh: the page has no stream to give it, only its parameters.
  if (bag_loader)
    static_cast<void>(bag_loader->InitNew());
  else if (stream_loader)
    static_cast<void>(stream_loader->InitNew());
  IPropertyBag* bag = nullptr;
  if (!persistence || Failed(persistence->QueryInterface(IID_IPropertyBag, reinterpret_cast<void**>(&bag))))
    bag = nullptr;
  // Needs both sides: a control that can load from a bag, and parameters that offer themselves as
  // one.
  const bool loaded = bag_loader && bag;
  if (loaded) static_cast<void>(bag_loader->Load(bag, this));
  if (bag) bag->Release();
  if (bag_loader) bag_loader->Release();
  if (stream_loader) stream_loader->Release();
  return loaded;
}

void ActiveXHost::Resize(Size size) {
  size_ = size;
  // The rectangle keeps its corner and takes the new size directly, without asking the control for
  // its extent again as ActivateInPlace does.
  position_.right = position_.left + size.width;
  position_.bottom = position_.top + size.height;
  if (ole_object_) {
    // A box of 192 by 96 pixels is told as 5080 by 2540; remainders are dropped.
    const int32_t extent[2] = {size.width * kHimetricPerInch / kPixelsPerInch,
                               size.height * kHimetricPerInch / kPixelsPerInch};
    static_cast<void>(ole_object_->SetExtent(DVASPECT_CONTENT, extent));
  }
  PostObjectRects();
  // A windowless control has no window that would repaint itself on a new size, so the host asks
  // for the repaint.
  if (windowless_) Redraw();
}

// A posted message is handled only after the current call has returned, so the control is not told
// of its rectangles in the middle of it. When there is no window to post to, they are applied at
// once.
void ActiveXHost::PostObjectRects() {
  if (!PostWindowMessage(host_window_, {kHostSetObjectRects, 0, 0})) ApplyObjectRects();
}

void ActiveXHost::ApplyObjectRects() {
  // The same rectangle serves as place and as clip, so the control is not clipped within its own
  // box.
  if (in_place_object_) static_cast<void>(in_place_object_->SetObjectRects(&position_, &position_));
}

std::optional<intptr_t> ActiveXHost::ReflectNotification(const WindowMessage& message) {
  // Reflection is off unless the ambient property is true; Invoke can change it while the control
  // runs.
  if (!reflect_messages_) return std::nullopt;
  const std::optional<WindowHandle> target = NotificationTarget(message, host_window_);
  // Both a message that is no notification and one that names no control give nullopt, which tells
  // the caller that nothing was reflected.
  if (!target || *target == WindowHandle::None) return std::nullopt;
  const WindowMessage reflected{message.id + kReflectedMessageOffset, message.wparam, message.lparam};
  // The control's window gets its own notification back, moved up by the offset so that it cannot
  // be mistaken for one from a child.
  if (!windowless_) return SendWindowMessage(*target, reflected);
  // Zero, unlike nullopt, counts as an answer: the notification was meant for a control, but a
  // windowless one that is not active cannot hear it.
  if (!in_place_active_ || !windowless_object_) return 0;
  intptr_t result = 0;
  static_cast<void>(windowless_object_->OnWindowMessage(reflected.id, static_cast<uintptr_t>(reflected.wparam),
                                                        reflected.lparam, &result));
  return result;
}

bool ActiveXHost::ForwardMessage(const ComMessage& message) {
  IOleInPlaceActiveObject* active = nullptr;
  if (!control_ || Failed(control_->QueryInterface(IID_IOleInPlaceActiveObject, reinterpret_cast<void**>(&active))) ||
      !active)
    return false;
  // Only S_OK means that the key was taken. S_FALSE is a success code too, so testing with
  // Succeeded would swallow keys that the control left alone.
  const bool taken = active->TranslateAccelerator(&message) == S_OK;
  active->Release();
  return taken;
}

HRESULT ActiveXHost::ActivateInPlace() {
  // The control may choose an extent of its own, which then sets the rectangle that it is shown in.
  position_ = {0, 0, size_.width, size_.height};
  int32_t extent[2] = {size_.width * kHimetricPerInch / kPixelsPerInch,
                       size_.height * kHimetricPerInch / kPixelsPerInch};
  static_cast<void>(ole_object_->SetExtent(DVASPECT_CONTENT, extent));
  // The call overwrites `extent` with the control's own choice: 5080 by 2540 makes the rectangle
  // 192 by 96 pixels. If it fails, the rectangle keeps the box's size.
  if (Succeeded(ole_object_->GetExtent(DVASPECT_CONTENT, extent))) {
    const auto pixels = [](int32_t himetric) {
      return static_cast<int32_t>(int64_t{himetric} * kPixelsPerInch / kHimetricPerInch);
    };
    position_.right = pixels(extent[0]);
    position_.bottom = pixels(extent[1]);
  }
  const HRESULT activated = DoVerb(OLEIVERB_INPLACEACTIVATE);
  // The box shows the control from now on.
  Redraw();
  return activated;
}

HRESULT ActiveXHost::DoVerb(int32_t verb) {
  if (!ole_object_) return S_OK;
  // The host offers itself as the active site, so the control may call back into the activation
  // methods below before this returns.
  return ole_object_->DoVerb(verb, nullptr, this, 0, HostWindowHandle(), &position_);
}

HRESULT ActiveXHost::ConnectEvents(IUnknown* sink) {
  IConnectionPointContainer* points = nullptr;
  HRESULT result = control_->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&points));
  // A call that succeeds but yields no pointer is turned into an error, so success here means that
  // the sink is really connected.
  if (Failed(result) || !points) return Failed(result) ? result : E_NOINTERFACE;
  IConnectionPoint* point = nullptr;
  result = points->FindConnectionPoint(events_, &point);
  points->Release();
  if (Failed(result) || !point) return Failed(result) ? result : E_NOINTERFACE;
  uint32_t cookie = kNotConnected;
  result = point->Advise(sink, &cookie);
  point->Release();
  // Stored only on success, so that DisconnectEvents never withdraws a connection that was not
  // made.
  if (Succeeded(result)) events_cookie_ = cookie;
  return result;
}

void ActiveXHost::DisconnectEvents() {
  // The cookie is cleared before the control is called, so a second call finds nothing to do. The
  // control must still be held here, which is why ReleaseAll disconnects before it lets go.
  const uint32_t cookie = std::exchange(events_cookie_, kNotConnected);
  if (cookie == kNotConnected || !control_) return;
  IConnectionPointContainer* points = nullptr;
  if (Failed(control_->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&points))) || !points)
    return;
  IConnectionPoint* point = nullptr;
  if (Succeeded(points->FindConnectionPoint(events_, &point)) && point) {
    static_cast<void>(point->Unadvise(cookie));
    point->Release();
  }
  points->Release();
}

void ActiveXHost::ReleaseAll() {
  // Closing a control makes it call back into the host, and such a call may lead here again. The
  // inner call leaves the work to the outer one.
  if (releasing_) return;
  releasing_ = true;
  // The notices are withdrawn while the pointers are still held; after that the control has no
  // reason to report changes to the host.
  if (view_) static_cast<void>(view_->SetAdvise(DVASPECT_CONTENT, 0, nullptr));
  DisconnectEvents();
  if (ole_object_) {
    static_cast<void>(ole_object_->Unadvise(advise_cookie_));
    // The control is closed while it still has its client site, so it can report its deactivation
    // through it. Nothing is saved.
    static_cast<void>(ole_object_->Close(OLECLOSE_NOSAVE));
    static_cast<void>(ole_object_->SetClientSite(nullptr));
  }
  IObjectWithSite* with_site = nullptr;
  if (control_ && Succeeded(control_->QueryInterface(IID_IObjectWithSite, reinterpret_cast<void**>(&with_site))) &&
      with_site) {
    static_cast<void>(with_site->SetSite(nullptr));
    with_site->Release();
  }
  // The pointers are dropped only now that all farewell calls are made. view_kind_ is reset with
  // view_, because the two must agree for the cast in HitsControl.
  ReleaseInto(view_);
  view_kind_ = ViewKind::None;
  ReleaseInPlaceObject();
  ReleaseInto(ole_object_);
  ReleaseInto(control_);
  misc_status_ = 0;
  advise_cookie_ = 0;
  position_ = {};
  // The next control starts with clean state. The focus flag, the background colour and the page's
  // site belong to the host and stay.
  in_place_active_ = ui_active_ = windowless_ = captured_ = false;
  accelerators_.reset();
  releasing_ = false;
}

void ActiveXHost::FillBackground(DrawingSurface& surface) const {
  for (int32_t y = 0; y < surface.height; ++y) {
    // Rows are found by their byte distance and not by the width, since a row may be longer in
    // memory than what it shows.
    auto* row = reinterpret_cast<uint32_t*>(surface.pixels + static_cast<ptrdiff_t>(y) * surface.bytes_per_row);
    std::fill_n(row, surface.width, background_);
  }
}

bool ActiveXHost::Draw(DrawingSurface& surface) {
  if (!view_ || !in_place_active_) return false;
  const ComRect bounds{0, 0, surface.width, surface.height};
  // The control may leave parts of its rectangle untouched, so the background goes in first and
  // whatever stood in the surface does not show through.
  FillBackground(surface);
  return Succeeded(
      view_->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, &surface, &bounds, nullptr, nullptr, 0));
}

bool ActiveXHost::SendPointer(uint32_t message, Point point) {
  if (!in_place_active_) return false;
  // A move counts as a drag with the left button only while the control holds the pointer. A
  // button's release goes out without the flag.
  const bool pressed =
      message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || (message == WM_MOUSEMOVE && captured_);
  // A control with a window of its own in the host window takes the pointer anywhere in its box.
  if (!windowless_) {
    // The first child of the host window is taken for the control's own window.
    const WindowHandle own = GetFirstChildWindow(host_window_);
    if (own == WindowHandle::None || point.x < 0 || point.y < 0 || point.x >= size_.width || point.y >= size_.height)
      return false;
    // The answer is not looked at: once the point lies in the box, the message counts as taken.
    SendWindowMessage(own, {message, pressed ? static_cast<intptr_t>(MK_LBUTTON) : 0, PackPoint(point.x, point.y)});
    return true;
  }
  if (!windowless_object_) return false;
  // A control that holds the pointer gets it wherever it goes; otherwise only where the control draws.
  if (!captured_) {
    if (point.x < 0 || point.y < 0 || point.x >= size_.width || point.y >= size_.height) return false;
    if (!HitsControl(point)) return false;
  }
  intptr_t answer = 0;
  const HRESULT taken =
      windowless_object_->OnWindowMessage(message, pressed ? MK_LBUTTON : 0, PackPoint(point.x, point.y), &answer);
  // The flag is read again after the call, as the control may have taken or let go of the pointer
  // while it handled the message.
  return taken == S_OK || captured_;
}

void ActiveXHost::OnFocusChanged(bool focused) {
  has_focus_ = focused;
  if (!focused) {
    // Whatever the control was typing into through the device's input method ends with the focus.
    if (ContentViewWindow* window = ViewWindowOf(site_.GetDocument())) window->EndInputMethod(true);
    return;
  }
  // The verb is skipped for a control that is already UI active, and while one is being released,
  // when it must not be woken again.
  if (!releasing_ && ole_object_ && !ui_active_) static_cast<void>(DoVerb(OLEIVERB_UIACTIVATE));
}

bool ActiveXHost::SendKey(uint32_t message, uintptr_t code) {
  // The focus flag follows both the page, through OnFocusChanged, and the control itself, through
  // SetFocus and OnFocus.
  if (!has_focus_ || !in_place_active_) return false;
  // A control with a window of its own hears the keys there.
  if (!windowless_) {
    const WindowHandle own = GetFirstChildWindow(host_window_);
    if (own == WindowHandle::None) return false;
    SendWindowMessage(own, {message, static_cast<intptr_t>(code), 0});
    return true;
  }
  if (!windowless_object_) return false;
  intptr_t answer = 0;
  // Unlike a control with a window, a windowless one can decline a key: any answer but S_OK leaves
  // it to the page.
  return windowless_object_->OnWindowMessage(message, code, 0, &answer) == S_OK;
}

HRESULT ActiveXHost::OnFocus(bool got_focus) {
  has_focus_ = got_focus;
  if (ContentViewWindow* window = ViewWindowOf(site_.GetDocument())) window->StartInputMethod(false);
  return S_OK;
}

// S_FALSE tells the control that it has to make a window of its own.
HRESULT ActiveXHost::CanWindowlessActivate() { return may_activate_windowless_ ? S_OK : S_FALSE; }

// The flag changes how SendPointer works: the control then gets the pointer outside its box too,
// without a hit test, and moves count as drags.
HRESULT ActiveXHost::SetCapture(bool capture) {
  captured_ = capture;
  return S_OK;
}

HRESULT ActiveXHost::SetFocus(bool focus) {
  has_focus_ = focus;
  return S_OK;
}

HRESULT ActiveXHost::GetDC(const ComRect*, uint32_t flags, DrawingSurface** surface) {
  if (!surface) return E_POINTER;
  *surface = nullptr;
  // One surface is lent at a time, because the members that describe it are shared. A second
  // request fails until ReleaseDC ends the first.
  if (surface_lent_) return E_FAIL;
  if (!IsWindow(host_window_)) return E_FAIL;
  // A window that has no place yet has no pixels: it lends a context of no size, as it is.
  const WindowPixels window = GetWindowPixels(host_window_);
  // Missing pixels are an error only for a window that has an area. An empty one goes on with null
  // pixels and a size of 0 by 0.
  if (!window.pixels && !GetWindowRect(host_window_).IsEmpty()) return E_FAIL;
  // Set after the last check that can fail, so a refused request does not block later ones.
  surface_lent_ = true;
  // The window counts its stride in pixels of four bytes: a stride of 200 becomes 800 bytes per
  // row.
  window_surface_ = {reinterpret_cast<uint8_t*>(window.pixels), window.size.width, window.size.height,
                     window.stride * static_cast<int32_t>(sizeof(uint32_t))};
  *surface = &window_surface_;
  if (flags & OLEDC_NODRAW) return S_OK;
  // Off the screen when it can be made; otherwise the window's own.
  if (flags & OLEDC_OFFSCREEN) {
    // Laid out row for row like the window's pixels, so that ReleaseDC can copy it back in one
    // piece: 800 bytes per row and 50 rows take 40000 bytes. If the buffer stays empty, the
    // control draws into the window directly.
    offscreen_pixels_ = CommittedBuffer(static_cast<size_t>(window_surface_.bytes_per_row) * window.size.height);
    if (!offscreen_pixels_.empty()) {
      offscreen_surface_ = window_surface_;
      offscreen_surface_.pixels = offscreen_pixels_.data();
      *surface = &offscreen_surface_;
    }
  }
  if (flags & OLEDC_PAINTBKGND) {
    const UiInfo* ui = UiInfo::TryGet();
    // This is the colour of a window's background, white if unknown, and not the button face that
    // Draw fills with.
    const uint32_t color = kOpaque | (ui ? SwapRedAndBlue(ui->GetSystemColor(SystemColor::Background)) : 0xFFFFFF);
    for (int32_t y = 0; y < (*surface)->height; ++y) {
      auto* row =
          reinterpret_cast<uint32_t*>((*surface)->pixels + static_cast<ptrdiff_t>(y) * (*surface)->bytes_per_row);
      std::fill_n(row, (*surface)->width, color);
    }
  }
  return S_OK;
}

// The argument is not needed, since only one surface can be out. A buffer that is not empty shows
// that the drawing went off the screen and has to be copied back.
HRESULT ActiveXHost::ReleaseDC(DrawingSurface*) {
  surface_lent_ = false;
  if (!offscreen_pixels_.empty()) {
    // The window's pixels stay while it keeps its size, which it did while they were lent.
    const WindowPixels window = GetWindowPixels(host_window_);
    // The buffer was sized for the window as it was when lent, so the copy is made only if the
    // size still matches.
    if (window.pixels && window.size.width == window_surface_.width && window.size.height == window_surface_.height)
      std::memcpy(window.pixels, offscreen_pixels_.data(), offscreen_pixels_.size());
    // An empty buffer marks the next loan as a direct one, unless that loan asks for the
    // off-screen surface again.
    offscreen_pixels_ = {};
  }
  // What was drawn shows in the box.
  EndPaint(host_window_);
  return S_OK;
}

bool ActiveXHost::PaintWindow() {
  // A control with a window of its own and a view paints that window; the host window has nothing to show then.
  if (!in_place_active_ || (view_ && !windowless_)) return false;
  const WindowPixels window = BeginPaint(host_window_);
  if (window.pixels) {
    DrawingSurface surface{reinterpret_cast<uint8_t*>(window.pixels), window.size.width, window.size.height,
                           window.stride * static_cast<int32_t>(sizeof(uint32_t))};
    // When the control cannot draw itself, for instance because it has no view, the window shows
    // the plain background.
    if (!Draw(surface)) FillBackground(surface);
  }
  EndPaint(host_window_);
  return true;
}

// The rectangle is ignored: any change redraws the whole control.
HRESULT ActiveXHost::InvalidateRect(const ComRect*, bool) {
  Redraw();
  return S_OK;
}

HRESULT ActiveXHost::InvalidateRgn(void*, bool) { return InvalidateRect(nullptr, false); }

// There is no window behind the control whose own handling could take a message.
HRESULT ActiveXHost::OnDefWindowMessage(uint32_t, uintptr_t, intptr_t, intptr_t* result) {
  if (result) *result = 0;
  return S_OK;
}

// Only a view that can be asked where it draws takes the pointer: another one might leave the page behind it visible.
bool ActiveXHost::HitsControl(Point point) {
  // The test also guards the cast below, which is only valid for a view that was found as
  // IViewObjectEx.
  if (view_kind_ != ViewKind::WithHitTest) return false;
  uint32_t hit = HITRESULT_OUTSIDE;
  const HRESULT asked = static_cast<IViewObjectEx*>(view_)->QueryHitPoint(DVASPECT_CONTENT, &position_,
                                                                          ComPoint{point.x, point.y}, 0, &hit);
  // Only a definite hit counts. A point that the control calls transparent or merely close goes to
  // the page.
  return Succeeded(asked) && hit == HITRESULT_HIT;
}

void ActiveXHost::ReleaseInPlaceObject() {
  ReleaseInto(in_place_object_);
  ReleaseInto(windowless_object_);
}

HRESULT ActiveXHost::QueryService(const Guid& service, const Guid& iid, void** object) {
  if (!object) return E_POINTER;
  // The page's site is asked first. The site that was set on the host is a fallback, and then its
  // answer is returned, error or not.
  const HRESULT served = site_.QueryService(service, iid, object);
  if (Succeeded(served) || !object_site_services_) return served;
  return object_site_services_->QueryService(service, iid, object);
}

HRESULT ActiveXHost::SetSite(IUnknown* site) {
  // The new site is referenced before the old one is released, so setting the same site again
  // cannot destroy it in between.
  if (site) site->AddRef();
  ReleaseInto(object_site_);
  ReleaseInto(object_site_services_);
  object_site_ = site;
  if (!site) return S_OK;
  const HRESULT found = site->QueryInterface(IID_IServiceProvider, reinterpret_cast<void**>(&object_site_services_));
  if (Failed(found)) object_site_services_ = nullptr;
  // A site that offers no services is kept all the same, though the failure is reported.
  return found;
}

HRESULT ActiveXHost::GetSite(const Guid& iid, void** site) {
  if (!site) return E_POINTER;
  if (!object_site_) return E_FAIL;
  return object_site_->QueryInterface(iid, site);
}

HRESULT ActiveXHost::GetMoniker(uint32_t, uint32_t, IMoniker** moniker) {
  if (!moniker) return E_POINTER;
  // Whatever kind of moniker is asked for, the answer is one for the page's base address.
  return UrlMonikerCreate(&site_, nullptr, site_.GetBaseUrl(), nullptr, moniker);
}

HRESULT ActiveXHost::GetContainer(IOleContainer** container) {
  if (!container) return E_POINTER;
  *container = nullptr;
  // A container offered by the site that was set on the host wins over the host itself. Either way
  // the caller owns a reference, hence the AddRef below.
  if (object_site_ && Succeeded(object_site_->QueryInterface(IID_IOleContainer, reinterpret_cast<void**>(container))) &&
      *container)
    return S_OK;
  *container = this;
  AddRef();
  return S_OK;
}

HRESULT ActiveXHost::TranslateAccelerator(void* message, uint32_t) {
  // The key goes to the window around the host window. S_FALSE then tells the control that the key
  // was not translated, so it still handles it itself.
  if (const auto* taken = static_cast<const ComMessage*>(message))
    SendWindowMessage(GetParentWindow(host_window_),
                      {taken->message, static_cast<intptr_t>(taken->wparam), taken->lparam});
  return S_FALSE;
}

HRESULT ActiveXHost::GetExtendedControl(IDispatch** control) {
  if (!control) return E_POINTER;
  *control = nullptr;
  if (!ole_object_) return E_NOINTERFACE;
  // There is no wrapper object around the control, so its own dispatch interface is the answer.
  return ole_object_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(control));
}

HRESULT ActiveXHost::ShowObject() {
  // Fails for a control that has its own window; only a windowless one depends on the host to be
  // shown.
  if (!control_ || !windowless_) return E_FAIL;
  if (view_) Redraw();
  return S_OK;
}

void ActiveXHost::Redraw() {
  // The host window's pixels and the page's box are separate, so both have to be told that they
  // are out of date.
  if (host_window_ != WindowHandle::None) InvalidateWindow(host_window_);
  if (invalidate_) invalidate_();
}

OleWindowHandle ActiveXHost::HostWindowHandle() const {
  // A handle can outlive its window, so it is checked each time and null is given in its place.
  if (!IsWindow(host_window_)) return nullptr;
  return reinterpret_cast<OleWindowHandle>(static_cast<uintptr_t>(host_window_));
}

HRESULT ActiveXHost::GetWindow(OleWindowHandle* window) {
  if (!window) return E_POINTER;
  *window = HostWindowHandle();
  return *window ? S_OK : S_FALSE;
}

HRESULT ActiveXHost::OnInPlaceActivate() {
  in_place_active_ = true;
  // A control counts as one with a window until OnInPlaceActivateEx finds that it can do without.
  windowless_ = false;
  // Activation may happen more than once; the pointers of the last time are released before new
  // ones are fetched.
  ReleaseInPlaceObject();
  if (control_ && Failed(control_->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&in_place_object_))))
    in_place_object_ = nullptr;
  return S_OK;
}

HRESULT ActiveXHost::OnInPlaceActivateEx(bool*, uint32_t flags) {
  // Must run first, since it clears the windowless state that is worked out below.
  const HRESULT activated = OnInPlaceActivate();
  // A control that asks to go without a window but has no object for it is taken as one with a window.
  if ((flags & ACTIVATE_WINDOWLESS) && control_ &&
      Failed(control_->QueryInterface(IID_IOleInPlaceObjectWindowless, reinterpret_cast<void**>(&windowless_object_))))
    windowless_object_ = nullptr;
  windowless_ = windowless_object_ != nullptr;
  // Now that the in-place object is known, the control can be told of its rectangles.
  PostObjectRects();
  return activated;
}

HRESULT ActiveXHost::OnUIActivate() {
  // Keeps OnFocusChanged from sending the activation verb again each time the focus comes back.
  ui_active_ = true;
  return S_OK;
}

HRESULT ActiveXHost::OnUIDeactivate(bool) {
  ui_active_ = false;
  return S_OK;
}

HRESULT ActiveXHost::OnInPlaceDeactivate() {
  // From here on Draw, PaintWindow, SendPointer and SendKey return false until the control is
  // activated again.
  in_place_active_ = false;
  ReleaseInPlaceObject();
  return S_OK;
}

HRESULT ActiveXHost::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, ComRect* position,
                                      ComRect* clip, OleInPlaceFrameInfo* frame_info) {
  if (!frame || !document || !position || !clip) return E_POINTER;
  *frame = nullptr;
  *document = nullptr;
  *position = *clip = ComRect{0, 0, size_.width, size_.height};
  // Made on first use and kept until ReleaseAll, because the control is handed a bare pointer to
  // it.
  if (!accelerators_) {
    // Running out of memory must not throw into the control; the count below is then 0.
    try {
      accelerators_ = std::make_unique<AcceleratorTable>(1);
    } catch (const std::bad_alloc&) {
      // The control is told of no keys.
    }
  }
  if (frame_info) {
    *frame_info = OleInPlaceFrameInfo{};
    // The host window stands in as the frame, as no frame object is given out.
    frame_info->frame = HostWindowHandle();
    frame_info->accelerators = accelerators_.get();
    frame_info->accelerator_count = accelerators_ ? 1 : 0;
  }
  return S_OK;
}

}  // namespace torvi
