#include "plugins/activex/activex_content.h"

#include <cstring>

#include "browsing/frames_document.h"
#include "browsing/tab.h"
#include "display/paint_device.h"
#include "display/paint_device/device_views.h"
#include "display/paint_device/plugin_windows.h"
#include "display/views/content_view.h"
#include "display/views/display_window.h"
#include "display/views/host_window_sink.h"
#include "document/document_profile.h"
#include "document/dom_event_type.h"
#include "document/html_element.h"
#include "document/tree/embedded_objects.h"
#include "foundation/strings/ascii.h"
#include "images/bitmap.h"
#include "layout/boxes/layout_box.h"
#include "layout/interaction/html_document.h"
#include "layout/layout_context.h"
#include "platform/com/com_runtime.h"
#include "platform/kernel/message_window.h"
#include "plugins/activex/activex_host.h"
#include "plugins/activex/activex_module.h"
#include "plugins/activex/activex_site.h"
#include "plugins/activex/com_script_bridge.h"
#include "prefs/collections/display_prefs.h"
#include "prefs/input/input_action.h"
#include "prefs/input/keys.h"
#include "prefs/input/pointer_event.h"
#include "prefs/language/language_manager.h"
#include "style/layout_properties.h"
#include "url/viewers/viewer_manager.h"

namespace torvi {

using namespace platform;

namespace {

constexpr WideView kClassIdPrefix = u"CLSID:";

/// A pointer as a message's word.
intptr_t ToWord(const void* pointer) { return reinterpret_cast<intptr_t>(pointer); }

/// Tells a control's host window when the window that shows its page loses the screen or regains it, and of zoom
/// animations; when the window reports its place, the host window places the control again.
class HostWindowReports final : public PluginWindow {
 public:
  explicit HostWindowReports(WindowHandle host_window) : host_window_(host_window) {}

  void Show(bool) override {}
  void SetPosition(Point) override {}
  void SetSize(Size) override {}
  void Invalidate() override {}
  void ReportPosition() override { Post(HostWindowMessages::Get().move_trigger, false); }
  void ReportFocus(bool focused) override { Post(HostWindowMessages::Get().focus_changed, focused); }
  void ReportAdaptiveZoom(bool running) override { Post(HostWindowMessages::Get().adaptive_zoom, running); }

 private:
  // A report that is lost is made good by the next.
  void Post(uint32_t message, bool value) const { (void)PostWindowMessage(host_window_, {message, value, 0}); }

  WindowHandle host_window_;
};
constexpr Size kDefaultControlSize{400, 300};

/// "CLSID:" and a class id with or without braces gives the braced id; anything else none.
std::optional<WideString> BracedClassId(WideView text) {
  if (text.size() == 38 && text[0] == u'{' && text[37] == u'}' && text[9] == u'-' && text[14] == u'-' &&
      text[19] == u'-' && text[24] == u'-')
    return WideString(text);
  if (text.size() == 36 && text[8] == u'-' && text[13] == u'-' && text[18] == u'-' && text[23] == u'-')
    return Concat(u"{", text, u"}");
  return std::nullopt;
}

const AllowedObjectList* AllowedObjects() {
  const ActiveXModule* module = ActiveXModule::TryGet();
  return module ? &module->AllowedObjects() : nullptr;
}

/// The code that a control is told for `key`: a letter or digit as its capital, the named keys as the device's key
/// codes; 0 for a key that has none.
uintptr_t KeyCodeOf(Key key) {
  static constexpr std::pair<Key, uintptr_t> kNamed[] = {
      {Key::Backspace, 0x08}, {Key::Tab, 0x09},      {Key::Enter, 0x0D}, {Key::Esc, 0x1B},  {Key::Space, 0x20},
      {Key::PageUp, 0x21},    {Key::PageDown, 0x22}, {Key::End, 0x23},   {Key::Home, 0x24}, {Key::Left, 0x25},
      {Key::Up, 0x26},        {Key::Right, 0x27},    {Key::Down, 0x28},  {Key::Ins, 0x2D},  {Key::Del, 0x2E}};
  for (const auto& [named, code] : kNamed)
    if (key == named) return code;
  if (IsNamedKey(key)) return 0;
  const char16_t c = static_cast<char16_t>(key);
  if (c >= u'a' && c <= u'z') return c - u'a' + u'A';
  return c < 0x80 ? c : 0;
}

/// The element's own PARAM elements, not those of objects nested in it.
std::vector<const HtmlElement*> OwnParams(const HtmlElement& element) {
  std::vector<const HtmlElement*> params;
  const HtmlElement* const stop = element.NextSibling();
  for (const HtmlElement* node = element.Next(); node && node != stop;
       node = node->IsAnyOf(ElementType::Object, ElementType::Applet) ? node->NextSibling() : node->Next())
    if (node->IsMatchingType(ElementType::Param) && node->HasAttr(HtmlAttr::Name)) params.push_back(node);
  return params;
}

}  // namespace

// The embed.

struct ActiveXEmbed::HostPlacement final : ActiveXHost::Placement {
  explicit HostPlacement(ActiveXEmbed& embed) : embed(embed) {}
  void Move(const Rect& rect) override { embed.Move(rect); }
  void Clip(Point offset, Size size) override { embed.Clip(offset, size); }
  ActiveXEmbed& embed;
};

ActiveXEmbed::ActiveXEmbed() = default;

ActiveXEmbed::~ActiveXEmbed() {
  Destroy();
  // A clipper that has not heard that its host window went goes now.
  DestroyClipper();
  if (site_) site_->Release();
}

Status ActiveXEmbed::Probe() {
  IUnknown* probe = nullptr;
  const AllowFlags every_usage = 31;
  const HRESULT made =
      CreateComObjectByClassId(params_.GetClassId(), IID_IUnknown, reinterpret_cast<void**>(&probe), every_usage);
  if (Failed(made)) return HResultToStatus(made);
  if (!probe) return HResultToStatus(CLASS_E_CLASSNOTAVAILABLE);
  probe->Release();
  return STATUS_OK;
}

Status ActiveXEmbed::CreateControl(AllowFlags usage, FramesDocument& document, Size size) {
  ReleaseControl();
  if (!site_ && !(site_ = ActiveXSite::Create())) return STATUS_NO_MEMORY;
  site_->SetBaseUrl(params_.GetBaseUrl());
  site_->SetWindow(document.GetTab());
  site_->SetDocument(&document);
  if (!(host_ = ActiveXHost::Create(*site_, size))) return STATUS_NO_MEMORY;
  host_->SetInvalidator(invalidate_);
  if (host_window_) {
    host_->SetHostWindow(host_window_->Handle());
    if (!placement_) placement_ = std::make_unique<HostPlacement>(*this);
    host_->SetPlacement(placement_.get());
    // Within the clipper the host window is known by its host.
    if (clipper_window_) SetParentWindow(host_window_->Handle(), clipper_window_->Handle(), ToWord(host_));
    Tab* const tab = document.GetTab();
    window_reports_ = std::make_unique<HostWindowReports>(host_window_->Handle());
    if (tab && tab->GetPlatformView()) tab->GetPlatformView()->AddPluginWindow(*window_reports_);
    // The host window gives the site its host; one that does not answer has no control made in it.
    if (!SendWindowMessage(host_window_->Handle(), {HostWindowMessages::Get().set_proxy, 0, ToWord(this)}))
      return HResultToStatus(E_FAIL);
  } else {
    site_->SetHost(static_cast<IWebBrowser2*>(host_));
  }
  return HResultToStatus(
      host_->CreateControl(params_.GetClassId().c_str(), static_cast<IPropertyBag*>(&params_), usage));
}

FramesDocument* ActiveXEmbed::GetDocument() const { return site_ ? site_->GetDocument() : nullptr; }

bool ActiveXEmbed::IsValid() const {
  if (!host_window_) return host_ && host_->GetControl();
  return SendWindowMessage(host_window_->Handle(), {HostWindowMessages::Get().is_valid, 0, 0}) != 0;
}

Status ActiveXEmbed::CreateWindows(PaintDevice& device, Size size) {
  DestroyWindows();
  DestroyClipper();
  // Made hidden and out of sight with the control's size: painting the box places them over it.
  clipper_ = device.GetPluginWindows().AddPluginWindow({-size.width, -size.height, size.width, size.height}, false);
  if (!clipper_) return STATUS_NOT_SUPPORTED;
  window_device_ = &device;
  device.GetPluginWindows().ShowPluginWindow(*clipper_, false);
  clipper_window_ = std::unique_ptr<MessageWindow>(
      new (std::nothrow) MessageWindow("VyAxClipper", [this](const WindowMessage& message) -> intptr_t {
        if (message.id == kClipperDestroy) DestroyClipper();
        // It has nothing of its own to show.
        if (message.id == WM_PAINT && clipper_window_) ValidateWindow(clipper_window_->Handle());
        return 0;
      }));
  host_window_ = std::unique_ptr<MessageWindow>(new (std::nothrow) MessageWindow(
      "VyAxWindow", [this](const WindowMessage& message) { return HostWindowProc(message); }));
  if (!clipper_window_ || !host_window_) {
    DestroyWindows();
    DestroyClipper();
    return STATUS_NO_MEMORY;
  }
  SetParentWindow(host_window_->Handle(), clipper_window_->Handle(), 0);
  // What the control's own windows paint is shown with the box.
  SetPaintListener(clipper_window_->Handle(), [this] {
    if (invalidate_) invalidate_();
  });
  hide_count_ = 0;
  asked_move_.reset();
  last_move_ = {};
  clip_.reset();
  shown_region_.clear();
  return STATUS_OK;
}

WindowHandle ActiveXEmbed::GetHostWindow() const { return host_window_ ? host_window_->Handle() : WindowHandle::None; }

void ActiveXEmbed::PlaceWindows(const PaintDevice& painted, const Rect& rect, bool fixed) {
  PaintDevice* const device = window_device_.get();
  if (device != &painted || !clipper_) return;
  // The host window is told where the box lies in the document, in pixels of the view, and places the windows.
  const Rect placed = device->ScaleRectToScreen(rect);
  if (host_window_ && std::exchange(asked_move_, placed) != placed) {
    const HostWindowMessages& messages = HostWindowMessages::Get();
    for (const WindowMessage& message :
         {WindowMessage{messages.move_position, placed.x, placed.y},
          WindowMessage{messages.move_size, placed.width, placed.height}, WindowMessage{messages.move_trigger, 0, 0}})
      (void)PostWindowMessage(host_window_->Handle(), message);
  }
  PluginWindows& windows = device->GetPluginWindows();
  if (hide_count_ > 0) return;
  windows.ShowPluginWindow(*clipper_, true);
  // It stays where it is on the screen while the content scrolls under it.
  if (fixed) windows.SetPluginWindowFixed(*clipper_);
}

void ActiveXEmbed::HideWindows() {
  PaintDevice* const device = window_device_.get();
  if (hide_count_++ > 0) return;
  if (device && clipper_) device->GetPluginWindows().ShowPluginWindow(*clipper_, false);
  // What the windows showed goes from the box.
  if (invalidate_) invalidate_();
}

void ActiveXEmbed::ShowWindows() {
  if (hide_count_ > 0 && --hide_count_ > 0) return;
  PaintDevice* const device = window_device_.get();
  if (device && clipper_) device->GetPluginWindows().ShowPluginWindow(*clipper_, true);
  if (invalidate_) invalidate_();
}

struct ActiveXEmbed::ViewPlace {
  Rect clip;
  std::vector<Rect> excluded;
};

ActiveXEmbed::ViewPlace ActiveXEmbed::LookUpViewPlace(const PaintDevice& device) const {
  const ContentView* const view = const_cast<PaintDevice&>(device).GetViews().GetView();
  const Rect client = view ? view->Bounds() : Rect{};
  ActiveXModule* const module = ActiveXModule::TryGet();
  FramesDocument* const document = GetDocument();
  const Tab* const tab = document ? document->GetTab() : nullptr;
  if (!module || !tab) return {client, {}};
  const ViewWindowList::Place place = module->ViewWindows().Lookup(tab->GetPlatformView(), client);
  return {place.clip, std::vector<Rect>(place.excluded.begin(), place.excluded.end())};
}

void ActiveXEmbed::Move(const Rect& rect) {
  last_move_ = rect;
  PaintDevice* const device = window_device_.get();
  if (!device || !clipper_) return;
  const ViewPlace place = LookUpViewPlace(*device);
  const Point scroll = device->ScalePointToScreen(device->GetViewScrollPosition());
  const Point at = place.clip.Origin() + rect.Origin() - scroll;
  if (!clip_) return PlaceClipper(Rect::At(at, rect.GetSize()), {});
  PlaceClipper(Rect::At(at, clip_->second), clip_->first);
}

void ActiveXEmbed::Clip(Point offset, Size size) {
  clip_ = {offset, size};
  PaintDevice* const device = window_device_.get();
  if (!device || !clipper_) return;
  // The view's client area begins at its window's corner.
  PlaceClipper(Rect::At(LookUpViewPlace(*device).clip.Origin(), size), offset);
}

void ActiveXEmbed::PlaceClipper(const Rect& rect, Point offset) {
  PaintDevice& device = *window_device_.get();
  const ViewPlace place = LookUpViewPlace(device);
  const Rect shown = rect.Intersection(place.clip);
  std::vector<Rect> region = ClipRegionForRect(shown, place.excluded);
  if (region != shown_region_) {
    shown_region_ = std::move(region);
    if (invalidate_) invalidate_();
  }
  PluginWindows& windows = device.GetPluginWindows();
  windows.ClipPluginWindow(*clipper_, shown);
  const Point host_at = offset - (shown.Origin() - rect.Origin());
  windows.MovePluginWindow(*clipper_, Rect::At(shown.Origin() + host_at, last_move_.GetSize()), true, true);
  // The windows of a control that paints them itself are shown in the box where they now lie.
  const Rect host_rect = Rect::At(host_at, last_move_.GetSize());
  const bool moved = GetWindowRect(clipper_window_->Handle()) != shown ||
                     (host_window_ && GetWindowRect(host_window_->Handle()) != host_rect);
  SetWindowRect(clipper_window_->Handle(), shown);
  if (host_window_) SetWindowRect(host_window_->Handle(), host_rect);
  if (moved && invalidate_) invalidate_();
}

intptr_t ActiveXEmbed::HostWindowProc(const WindowMessage& message) {
  const HostWindowMessages& messages = HostWindowMessages::Get();
  IUnknown* const control = host_ ? host_->GetControl() : nullptr;
  if (message.id == 0) return 0;
  // The host window takes the size that the control is placed with, which the control is told.
  if (message.id == WM_SIZE) {
    const Size size{static_cast<int>(message.lparam & 0xFFFF), static_cast<int>(message.lparam >> 16 & 0xFFFF)};
    if (host_ && size.width > 0 && size.height > 0 && size != host_->GetSize()) host_->Resize(size);
    return 0;
  }
  // The host window shows the control's background and what its view draws, unless the control has a window of its
  // own, which it paints.
  if (message.id == WM_PAINT) {
    if (!(host_ && host_->PaintWindow()) && host_window_) ValidateWindow(host_window_->Handle());
    return 0;
  }
  if (message.id == messages.set_proxy) {
    attached_ = reinterpret_cast<ActiveXEmbed*>(message.lparam);
    if (attached_ && attached_->site_ && host_) attached_->site_->SetHost(static_cast<IWebBrowser2*>(host_));
    return 1;
  }
  if (message.id == kHostGetDocument) {
    if (!message.lparam || !attached_) return 0;
    *reinterpret_cast<uintptr_t*>(message.lparam) = reinterpret_cast<uintptr_t>(attached_->GetDocument());
    return 1;
  }
  if (message.id == kHostSetObjectRects) {
    if (host_) host_->ApplyObjectRects();
    return 0;
  }
  if (message.id == kHostForwardMessage)
    return message.lparam && host_ && host_->ForwardMessage(*reinterpret_cast<const ComMessage*>(message.lparam));
  if (host_) {
    if (const std::optional<intptr_t> reflected = host_->ReflectNotification(message)) return *reflected;
  }
  if (message.id == messages.is_valid) return control != nullptr;
  if (message.id == messages.get_control) {
    if (control) control->AddRef();
    return reinterpret_cast<intptr_t>(control);
  }
  if (message.id == messages.get_host) {
    if (!host_) return 0;
    host_->AddRef();
    return reinterpret_cast<intptr_t>(host_);
  }
  if (message.id == messages.focus_changed) {
    message.wparam ? ShowWindows() : HideWindows();
    return 1;
  }
  if (message.id == messages.adaptive_zoom) {
    // After a zoom the windows take the box's last place again before they show.
    if (message.wparam) {
      HideWindows();
    } else {
      Move(last_move_);
      ShowWindows();
    }
    return 1;
  }
  // Place and clip come in pairs of values, each applied by its trigger.
  for (const auto& [id, pair] :
       {std::pair{messages.move_position, &move_position_}, std::pair{messages.move_size, &move_size_},
        std::pair{messages.clip_offset, &clip_offset_}, std::pair{messages.clip_size, &clip_size_}}) {
    if (message.id != id) continue;
    *pair = {message.wparam, message.lparam};
    return 1;
  }
  const auto narrow = [](intptr_t value) { return static_cast<int>(value); };
  if (message.id == messages.move_trigger) {
    Move({narrow(move_position_.first), narrow(move_position_.second), narrow(move_size_.first),
          narrow(move_size_.second)});
    return 1;
  }
  if (message.id == messages.clip_trigger) {
    Clip({narrow(clip_offset_.first), narrow(clip_offset_.second)},
         {narrow(clip_size_.first), narrow(clip_size_.second)});
    return 1;
  }
  return 0;
}

void ActiveXEmbed::DestroyWindows() {
  if (!host_window_) return;
  window_reports_.reset();
  host_window_.reset();
  if (clipper_window_ && !PostWindowMessage(clipper_window_->Handle(), {kClipperDestroy, 0, 0})) DestroyClipper();
}

// The clipper's window may be the one that calls this, as its last act.
void ActiveXEmbed::DestroyClipper() {
  PluginWindow* const clipper = std::exchange(clipper_, nullptr);
  if (PaintDevice* device = window_device_.get(); device && clipper)
    device->GetPluginWindows().RemovePluginWindow(*clipper);
  window_device_ = nullptr;
  clipper_window_.reset();
}

bool ActiveXEmbed::SendPointer(uint32_t message, Point point) { return host_ && host_->SendPointer(message, point); }

void ActiveXEmbed::Resize(Size size) {
  if (host_) host_->Resize(size);
}

bool ActiveXEmbed::HasPointerCapture() const { return host_ && host_->GetCapture() == S_OK; }

void ActiveXEmbed::OnFocusChanged(bool focused) {
  if (host_) host_->OnFocusChanged(focused);
}

bool ActiveXEmbed::SendKey(uint32_t message, uintptr_t code) { return host_ && host_->SendKey(message, code); }

void ActiveXEmbed::SetInvalidator(std::function<void()> invalidate) {
  invalidate_ = std::move(invalidate);
  if (host_) host_->SetInvalidator(invalidate_);
}

bool ActiveXEmbed::Draw(PaintDevice& device, const Rect& area) {
  if (!host_ || !host_->IsInPlaceActive() || area.width <= 0 || area.height <= 0) return false;
  // In the view that holds the control's windows, what they show is the control.
  if (clipper_window_ && window_device_.get() == &device) return DrawWindows(device);
  const std::unique_ptr<Bitmap> canvas = Bitmap::Create(area.GetSize(), PixelFormat::Argb8888);
  if (!canvas) return false;
  DrawingSurface surface{canvas->GetPointer(), area.width, area.height, canvas->GetBytesPerLine()};
  if (!host_->Draw(surface)) return false;
  if (shown_region_.empty()) {
    device.BlitImage(*canvas, canvas->Bounds(), area);
    return true;
  }
  // Only where the view's excluded parts leave the control: the region is in pixels of the view.
  const Point scroll = device.ScalePointToScreen(device.GetViewScrollPosition());
  for (const Rect& piece : shown_region_) {
    const Rect local = device.ScaleRectToDoc(piece.Offset(scroll)).Offset(-device.GetTranslation()).Intersection(area);
    if (!local.IsEmpty()) device.BlitImage(*canvas, local.Offset(-area.Origin()), local);
  }
  return true;
}

bool ActiveXEmbed::DrawWindows(PaintDevice& device) {
  if (hide_count_ > 0) return true;
  const WindowHandle clipper = clipper_window_->Handle();
  UpdateWindow(clipper);
  const Point clipper_at = GetWindowRect(clipper).Origin();
  const Point scroll = device.ScalePointToScreen(device.GetViewScrollPosition());
  ForEachPaintedWindow(clipper, [&](const WindowPixels& pixels, const Rect& place, const Rect& shown) {
    if (shown.IsEmpty()) return;
    const std::unique_ptr<Bitmap> copy = Bitmap::Create(place.GetSize(), PixelFormat::Argb8888);
    if (!copy) return;
    for (int y = 0; y < place.height; ++y) {
      std::memcpy(copy->GetPointer() + static_cast<ptrdiff_t>(y) * copy->GetBytesPerLine(),
                  pixels.pixels + static_cast<ptrdiff_t>(y) * pixels.stride, place.width * sizeof(uint32_t));
    }
    // Only where the view's excluded parts leave the control, when they leave it no plain rectangle.
    const Rect in_view = shown.Offset(clipper_at);
    const std::vector<Rect> whole{in_view};
    for (const Rect& piece : shown_region_.empty() ? whole : shown_region_) {
      const Rect part = piece.Intersection(in_view);
      if (part.IsEmpty()) continue;
      device.BlitImage(*copy, part.Offset(-clipper_at - place.Origin()),
                       device.ScaleRectToDoc(part.Offset(scroll)).Offset(-device.GetTranslation()));
    }
  });
  return true;
}

void ActiveXEmbed::Destroy() {
  if (host_window_) SendWindowMessage(host_window_->Handle(), {HostWindowMessages::Get().set_proxy, 0, 0});
  ReleaseControl();
  DestroyWindows();
  params_.Cleanup();
}

void ActiveXEmbed::ReleaseControl() {
  if (site_) {
    site_->SetWindow(nullptr);
    site_->SetDocument(nullptr);
    site_->SetHost(nullptr);
  }
  if (ActiveXHost* host = std::exchange(host_, nullptr)) {
    // A control that keeps the host past this asks a box that may be gone to be drawn no more, nor places it.
    host->SetInvalidator(nullptr);
    host->SetPlacement(nullptr);
    // The control lets go of the host first, which it holds as its sites.
    host->ReleaseAll();
    host->Release();
  }
}

EsObject* ActiveXEmbed::GetScriptObject(DomRuntime& runtime) {
  IUnknown* control = nullptr;
  if (host_window_) {
    control = reinterpret_cast<IUnknown*>(
        SendWindowMessage(host_window_->Handle(), {HostWindowMessages::Get().get_control, 0, 0}));
  } else if ((control = host_ ? host_->GetControl() : nullptr)) {
    control->AddRef();
  }
  if (!control) return nullptr;
  IDispatch* dispatch = nullptr;
  const bool has_dispatch =
      !Failed(control->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))) && dispatch;
  control->Release();
  if (!has_dispatch) return nullptr;
  // A control the page's scripts already hold keeps its object; a new one is made only for a class granted scripting.
  ComPluginObject* wrapper = ComWrapperFind(runtime, dispatch);
  const AllowedObjectList* list = AllowedObjects();
  if (!wrapper && list && list->IsAllowed(params_.GetClassId(), Bits(AllowFlag::Scripting)))
    wrapper = ComWrapperCreate(runtime, *dispatch);
  dispatch->Release();
  return wrapper ? wrapper->GetEngineObject() : nullptr;
}

// The content.

std::optional<WideString> ActiveXContent::ChooseClassId(const HtmlElement& element) {
  const bool is_embed = element.IsMatchingType(ElementType::Embed);
  const WideView class_id = element.GetTextAttr(HtmlAttr::Classid);
  std::optional<WideString> named;
  if (StartsWithIgnoreCase(class_id, kClassIdPrefix)) {
    named = WideString(class_id.substr(kClassIdPrefix.size()));
    if (!is_embed) return named;
  }
  const WideView type = element.GetTextAttr(HtmlAttr::Type);
  const AllowedObjectList* list = AllowedObjects();
  if (!list) return named;
  // The control that the viewers hand the data to, as they do for such content opened as a page.
  if (const ViewerManager* viewers = ViewerManager::TryGet()) {
    const Url data = is_embed ? element.GetEmbedUrl() : element.GetImageUrl();
    const ViewerDecision decision = viewers->GetActionForContentType(data, GetEmbeddedType(element, data.Final()));
    if (decision.action == ViewerAction::Plugin && !decision.application.empty()) {
      if (const AllowedObjectEntry* entry = list->FindById(decision.application))
        return entry->identifiers.front().value_or(decision.application);
    }
  }
  const AllowedObjectEntry* entry = type.empty() ? nullptr : list->FindByMimeType(type);
  if (entry && !entry->identifiers.empty() && entry->identifiers.front()) return *entry->identifiers.front();
  return named;
}

bool ActiveXControls::ServesElement(const HtmlElement& element, const DocumentParts& document) const {
  const std::optional<WideString> chosen = ActiveXContent::ChooseClassId(element);
  const AllowedObjectList* list = AllowedObjects();
  if (!chosen || !list || !DisplayPrefs::Get().Boolean(DisplayPref::Plugins, document.GetHostName())) return false;
  const std::optional<WideString> braced = BracedClassId(*chosen);
  const AllowFlags usage = Bits(element.IsMatchingType(ElementType::Embed) ? AllowFlag::Embed : AllowFlag::Object);
  return list->IsAllowed(braced.value_or(*chosen), usage);
}

std::unique_ptr<ReplacedContent> ActiveXControls::CreateContent() const { return std::make_unique<ActiveXContent>(); }

bool ActiveXControls::IsControlContent(const LayoutContent& content) const {
  return dynamic_cast<const ActiveXContent*>(&content) != nullptr;
}

ActiveXContent::~ActiveXContent() {
  ReleasePointerCapture();
  DetachHostWindowSink();
}

void ActiveXContent::AttachHostWindowSink(FramesDocument& frames_doc) {
  EmbeddedControlHost* const host = EmbeddedControlHost::TryGet();
  Tab* const tab = frames_doc.GetTab();
  if (!host || !tab || sink_ || !(sink_ = ZupoHostWindowSink::Create())) return;
  sink_->Init(tab->GetPlatformView(), &element());
  host->Attach(*sink_, *tab->GetPlatformView());
  sink_->ReportSize(made_size_);
}

void ActiveXContent::DetachHostWindowSink() {
  if (!sink_) return;
  if (EmbeddedControlHost* host = EmbeddedControlHost::TryGet()) host->Detach(*sink_);
  sink_.reset();
}

void ActiveXContent::ReleasePointerCapture() {
  if (HtmlDocument* page = capture_.get()) page->ReleasePointerCapture(this);
  capture_ = nullptr;
}

Rect ActiveXContent::ShownRect() const {
  const Size size = box().GetContentRect().GetSize();
  return {shown_at_.x, shown_at_.y, size.width, size.height};
}

IntrinsicSize ActiveXContent::GetIntrinsicSize(LayoutContext& context) {
  const int height = context.IsSingleColumn() ? element().GetNumberAttr(HtmlAttr::Height) : 0;
  return {kDefaultControlSize.width, height > 0 ? height : kDefaultControlSize.height, {}};
}

void ActiveXContent::OnSized(LayoutContext& context, Size) {
  const Size size = box().GetContentRect().GetSize();
  if (tried_) {
    // A running control follows its box.
    if (embed_ && size != made_size_ && size.width > 0 && size.height > 0) {
      embed_->Resize(made_size_ = size);
      if (sink_) sink_->ReportSize(size);
    }
    return;
  }
  // A box without area gets no control until layout gives it one.
  if (size.width <= 0 || size.height <= 0) return;
  tried_ = true;
  if (IsOk(Init(context.frames_doc->GetFramesDocument()))) return AttachHostWindowSink(*document_);
  embed_.reset();
  if (element().IsMatchingType(ElementType::Object)) element().MarkPropsDirty(context.frames_doc);
}

Status ActiveXContent::Init(FramesDocument& frames_doc) {
  // Nothing runs while plug-ins are off for the page's host, not even to see whether it could.
  if (!DisplayPrefs::Get().Boolean(DisplayPref::Plugins, frames_doc.GetHostName())) return STATUS_NOT_SUPPORTED;
  const std::optional<WideString> chosen = ChooseClassId(element());
  const AllowedObjectList* list = AllowedObjects();
  if (!chosen || !list) return STATUS_NOT_SUPPORTED;
  embed_.emplace();
  document_ = &frames_doc;
  embed_->SetInvalidator([this] {
    if (PaintDevice* device = document_->GetVisualDevice()) device->Invalidate(ShownRect());
  });
  SetParameters(frames_doc, *chosen);
  const AllowFlags usage = Bits(element().IsMatchingType(ElementType::Embed) ? AllowFlag::Embed : AllowFlag::Object);
  if (!list->IsAllowed(embed_->GetParams().GetClassId(), usage)) return STATUS_NOT_SUPPORTED;
  // The control is told the size that layout gave it, whatever the element asked for.
  const Size size = box().GetContentRect().GetSize();
  embed_->GetParams().SetParam(u"WIDTH", FromLatin1(std::to_string(size.width)));
  embed_->GetParams().SetParam(u"HEIGHT", FromLatin1(std::to_string(size.height)));
  made_size_ = size;
  PaintDevice* const device = frames_doc.GetVisualDevice();
  if (!device) return STATUS_NOT_SUPPORTED;
  RETURN_IF_ERROR(embed_->CreateWindows(*device, size));
  RETURN_IF_ERROR(embed_->CreateControl(usage, frames_doc, size));
  return embed_->IsValid() ? STATUS_OK : STATUS_NOT_SUPPORTED;
}

void ActiveXContent::SetParameters(FramesDocument& frames_doc, WideView class_id) {
  ActiveXParams& params = embed_->GetParams();
  params.Reset();
  params.SetWindow(frames_doc.GetTab());
  std::optional<WideString> chosen = BracedClassId(class_id);
  const AllowedObjectList& list = *AllowedObjects();
  for (const HtmlAttrEntry& attribute : element().attributes()) {
    const WideView name = attribute.Name();
    if (name.empty()) continue;
    const WideString value = element().AttrValueText(attribute);
    if (EqualsIgnoreCase(name, WideView(u"CLASSID")) && StartsWithIgnoreCase(value, kClassIdPrefix)) {
      chosen = BracedClassId(WideView(value).substr(kClassIdPrefix.size()));
    } else if (EqualsIgnoreCase(name, WideView(u"TYPE"))) {
      const AllowedObjectEntry* entry = list.FindByMimeType(value);
      if (entry && !entry->identifiers.empty() && entry->identifiers.front()) chosen = *entry->identifiers.front();
    } else if (EqualsIgnoreCase(name, WideView(u"SRC")) && value.empty()) {
      continue;
    }
    params.SetParam(name, value);
  }
  bool has_source = false;
  for (const auto& [name, value] : params.Params()) has_source |= EqualsIgnoreCase(name, WideView(u"SRC"));
  for (const HtmlElement* param : OwnParams(element()))
    params.SetParam(param->GetNameAttr(), param->GetTextAttr(HtmlAttr::Value));
  // A control named for an EMBED gets the address of its source as such.
  if (!has_source && element().IsMatchingType(ElementType::Embed) && !class_id.empty()) {
    if (const Url source = element().GetEmbedUrl(); !source.IsEmpty()) params.SetParam(u"src", source.UniName());
  }
  if (!chosen) return;
  params.SetClassId(*chosen);
  // The page's address is that of its BASE element where it has one: the control resolves its own addresses by it.
  const DocumentProfile* profile = frames_doc.GetProfile();
  const Url& page = profile && !profile->base_url().IsEmpty() ? profile->base_url() : frames_doc.GetUrl();
  params.SetBaseUrl(page.UniName());
}

void ActiveXContent::Paint(DocumentRendering&, PaintDevice& device, const Rect&) {
  if (embed_ && embed_->IsValid()) {
    const Rect content = box().GetContentRect();
    const Point shown_at = content.Offset(device.GetTranslation()).Origin();
    if (std::exchange(shown_at_, shown_at) != shown_at && sink_)
      sink_->ReportClip(shown_at - device.GetViewScrollPosition());
    embed_->PlaceWindows(device, content.Offset(device.GetTranslation()), box().IsInFixedBox());
    if (embed_->Draw(device, content)) return;
    return PaintPlaceholder(device, {});
  }
  PaintPlaceholder(device, GetAltText());
}

bool ActiveXContent::HandlePointer(DomEventType type, const PointerEvent& event) {
  if (!embed_ || !embed_->IsValid()) return false;
  uint32_t message = WM_MOUSEMOVE;
  if (type == DomEventType::MouseDown)
    message = event.click_count == 2 ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN;
  else if (type == DomEventType::MouseUp)
    message = WM_LBUTTONUP;
  else if (type != DomEventType::MouseMove)
    return false;
  const bool taken = embed_->SendPointer(message, event.position - shown_at_);
  // A control that holds the pointer follows a drag beyond its box.
  HtmlDocument* page = document_ ? document_->GetHtmlDocument() : nullptr;
  if (page && embed_->HasPointerCapture()) {
    page->SetPointerCapture(this);
    capture_ = page;
  } else {
    ReleasePointerCapture();
  }
  // A press that the control takes gives it the keys.
  if (taken && message != WM_MOUSEMOVE && message != WM_LBUTTONUP && !IsFocused()) {
    if (PaintDevice* device = document_ ? document_->GetVisualDevice() : nullptr) {
      SetParentInputContext(&device->GetViews().GetInputContext());
      SetFocus(FocusReason::Mouse);
    }
  }
  return taken;
}

bool ActiveXContent::OnInputAction(InputAction& action) {
  if (!embed_) return false;
  const Key key = action.GetKey();
  switch (action.id) {
    case Action::KeyDown:
      if (const uintptr_t code = KeyCodeOf(key)) return embed_->SendKey(WM_KEYDOWN, code);
      return false;
    case Action::KeyUp:
      if (const uintptr_t code = KeyCodeOf(key)) return embed_->SendKey(WM_KEYUP, code);
      return false;
    case Action::KeyPress:
      if (IsNamedKey(key) && key != Key::Space && key != Key::Enter && key != Key::Backspace) return false;
      return embed_->SendKey(WM_CHAR, key == Key::Space       ? u' '
                                      : key == Key::Enter     ? u'\r'
                                      : key == Key::Backspace ? u'\b'
                                                              : static_cast<char16_t>(key));
    default: return false;
  }
}

void ActiveXContent::OnFocus(bool focused, FocusReason) {
  if (embed_) embed_->OnFocusChanged(focused);
}

InputMethodRequest ActiveXContent::BeginInputMethod(ImeString& composition, ImeComposition) {
  composition_ = &composition;
  return GetInputMethodRequest();
}

// What the user composed reaches the control as typed characters.
void ActiveXContent::InputMethodCommitted() {
  if (!embed_ || !composition_) return;
  const WideString text = std::exchange(composition_->text, {});
  composition_->caret = 0;
  for (const char16_t c : text) embed_->SendKey(WM_CHAR, c);
}

InputMethodRequest ActiveXContent::GetInputMethodRequest() {
  const Rect shown = ShownRect();
  return {.caret = {shown.x, shown.y, 0, shown.height}, .field = shown};
}

void ActiveXContent::Hide(DocumentRendering&, HtmlElement&) {
  // The box goes, and the control with it.
  ReleasePointerCapture();
  if (IsFocused()) ReleaseFocus();
  DetachHostWindowSink();
  if (embed_) embed_->Destroy();
}

EsObject* ActiveXScriptObjectFor(const HtmlElement& element, DomRuntime& runtime) {
  LayoutBox* box = element.layout_box();
  auto* content = box ? dynamic_cast<ActiveXContent*>(box->GetContent()) : nullptr;
  ActiveXEmbed* embed = content ? content->GetEmbed() : nullptr;
  return embed ? embed->GetScriptObject(runtime) : nullptr;
}

}  // namespace torvi
