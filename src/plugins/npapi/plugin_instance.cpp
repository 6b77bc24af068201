// A plug-in instance: its start, its arguments, its window and the calls that it is made.

#include "plugins/npapi/plugin_instance.h"

#include <algorithm>
#include <array>

#include "browsing/frames_document.h"
#include "display/paint_device.h"
#include "document/html_element.h"
#include "foundation/strings/ascii.h"
#include "platform/files/device.h"
#include "plugins/npapi/deferred_request.h"
#include "plugins/npapi/np_runtime.h"
#include "plugins/npapi/plugin_memory.h"
#include "plugins/npapi/plugin_window_object.h"

namespace torvi {
namespace {

/// Types whose players only answer scripts once they run.
constexpr std::array<std::string_view, 7> kMediaTypes = {"audio/wav",       "audio/x-wav",       "video/quicktime",
                                                         "application/sdp", "application/x-sdp", "application/x-rtsp",
                                                         "video/flc"};

/// Plug-in tables of these versions and later answer for their script object and form value.
constexpr uint16_t kScriptingVersion = 14;
constexpr uint16_t kVisibilityVersion = 16;

Status FromPluginError(NPError error) {
  if (error == NPERR_NO_ERROR) return STATUS_OK;
  return error == NPERR_OUT_OF_MEMORY_ERROR ? STATUS_NO_MEMORY : STATUS_ERROR;
}

}  // namespace

// No plug-in code runs here. `functions` is kept by reference, so the library entry that holds it
// has to outlive the instance; the destructor's ReleaseLibrary gives that hold back.
PluginInstance::PluginInstance(PluginManager& manager, uint32_t id, WideView library_name,
                               const NPPluginFuncs& functions, NPSavedData* saved_data)
    : manager_(manager), id_(id), library_name_(library_name), functions_(functions), saved_data_(saved_data) {
  // The id travels in the field that the plug-in API leaves to the browser. CreateInstance refuses
  // id 0, so it is not null for an instance made there.
  npp_.ndata = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
}

// NPP_Destroy is not called from here: whoever deletes an instance calls Stop first.
PluginInstance::~PluginInstance() {
  // Streams keep a reference to this instance, so they go while its members are still whole.
  streams_.clear();
  held_urls_.clear();
  // Script objects are released while the library is still loaded, since their class functions may
  // lie in it. TryGet gives null once the runtime is gone, and then nothing is left to release.
  if (NpRuntime* runtime = NpRuntime::TryGet()) {
    if (scriptable_) runtime->ReleaseObject(scriptable_);
    runtime->ReleaseObjectsOfInstance(&npp_);
  }
  // Comes last: when this was the library's last user, NP_Shutdown runs and the code behind
  // `functions_` is unloaded.
  manager_.ReleaseLibrary(library_name_);
}

Url PluginInstance::GetBaseUrl() const {
  if (element_ && document_) {
    const Url base = element_->GetBaseUrl(document_->GetLogicalDocument());
    if (!base.IsEmpty()) return base;
  }
  return base_url_;
}

Status PluginInstance::Start(FramesDocument& document, HtmlElement& element, const Url& object_url,
                             const PluginRequest& request) {
  document_ = &document;
  element_ = &element;
  base_url_ = document.GetUrl();
  mime_type_ = request.mime_type;
  // Only the start of the type is compared, so "video/quicktime; x=1" counts as "video/quicktime"
  // does.
  media_ = std::any_of(kMediaTypes.begin(), kMediaTypes.end(),
                       [&](std::string_view type) { return StartsWithIgnoreCase(mime_type_, type); });
  mode_ = request.full_page ? NP_FULL : NP_EMBED;
  window_provider_ = request.window;
  RETURN_IF_ERROR(BuildArguments(request, object_url));

  // Every instance begins windowless; SetWindowless changes that later, and SetWindow reads the
  // flag afresh each time.
  windowless_ = true;
  window_object_ = std::make_unique<PluginWindowObject>(*this);
  if (PaintDevice* device = document.GetVisualDevice())
    window_object_->SetParentInputContext(&device->GetViews().GetInputContext());
  platform_window_.window_object = window_object_.get();
  // `np_window_` points at a member of this object, so the record is good for as long as the
  // instance stays at its address.
  np_window_.window = &platform_window_;
  // NPP_New is queued once at most. It is not called from here, so Start returns before the
  // plug-in has run and the arguments have to stay in the members until then.
  if (new_posted_) return STATUS_OK;
  new_posted_ = true;
  return Post(PluginCallKind::New);
}

Status PluginInstance::BuildArguments(const PluginRequest& request, const Url& object_url) {
  // Of names that differ only in case the first one wins: "Src=a" followed by "SRC=b" leaves just
  // "Src=a".
  std::vector<std::pair<WideView, WideView>> kept;
  bool has_base_url = false;
  for (const auto& [name, value] : request.parameters) {
    has_base_url |= EqualsIgnoreCase(name, WideView(u"BASEURL"));
    const bool repeated =
        std::any_of(kept.begin(), kept.end(), [&](const auto& pair) { return EqualsIgnoreCase(pair.first, name); });
    if (!repeated) kept.emplace_back(name, value);
  }
  for (const auto& [name, value] : kept) {
    const bool is_source = EqualsIgnoreCase(name, WideView(u"SRC")) || EqualsIgnoreCase(name, WideView(u"DATA"));
    // DATA is handed on as SRC. The check for repeats ran on the names as written, so an element
    // with both gives the plug-in two SRC entries.
    names_.push_back(EqualsIgnoreCase(name, WideView(u"DATA")) ? "SRC" : ToUtf8(name));
    // The resolved address replaces the written one in two cases: a full-page plug-in whose source
    // is empty, or a request that took its URL from the parent. Otherwise the plug-in gets the
    // text of the page unchanged.
    const bool from_object_url =
        is_source && !object_url.IsEmpty() && ((request.full_page && value.empty()) || request.url_from_parent);
    if (!from_object_url) {
      values_.push_back(ToUtf8(value));
    } else {
      // A local file is passed as a path; other schemes, and a file URL that yields no path, are
      // passed as the full address.
      const WideString path = object_url.GetScheme() == SchemeType::File ? object_url.LocalFilePath() : WideString();
      values_.push_back(ToUtf8(path.empty() ? object_url.UniName() : path));
    }
  }
  // A document from a file tells the plug-in its folder, where the files that it names lie.
  const Url base = GetBaseUrl();
  if (!has_base_url && base.GetScheme() == SchemeType::File) {
    const WideString path = base.LocalFilePath();
    // Cuts after the last separator of either kind and keeps it: "/docs/page.html" becomes
    // "/docs/". A path without a separator is used whole, and the slash is added below.
    const size_t end = path.find_last_of(u"\\/");
    names_.push_back("BASEURL");
    const NarrowString folder = ToUtf8(end == WideString::npos ? path : path.substr(0, end + 1));
    std::string host_folder = platform::ToHostPath(folder);
    if (!host_folder.ends_with('/')) host_folder += '/';
    values_.push_back(std::move(host_folder));
  }
  // The pointers are taken only after both lists are complete. Growing a vector moves its strings,
  // and a short string keeps its characters inside itself, so earlier pointers would dangle. For
  // the same reason `names_` and `values_` must not change before NPP_New has run.
  for (size_t i = 0; i < names_.size(); ++i) {
    argn_.push_back(names_[i].data());
    argv_.push_back(values_[i].data());
  }
  return STATUS_OK;
}

Status PluginInstance::Post(PluginCallKind kind, uint32_t stream_id, uint32_t delay_ms) {
  return manager_.PostPluginCall(kind, &npp_, id_, stream_id, kind == PluginCallKind::SetWindow ? &np_window_ : nullptr,
                                 delay_ms);
}

void PluginInstance::Fail() {
  // The mark is what counts: RunPluginCall looks at it before the kind of the call, so the queued
  // Fallback ends in ShowFallback and does not reach RunCall below.
  failed_start_ = true;
  IgnoreStatus(Post(PluginCallKind::Fallback));
}

Status PluginInstance::RunCall(PluginCallKind kind) {
  switch (kind) {
    case PluginCallKind::New: {
      // Leaves `last_completed_new_` false, which keeps events, painting and NPP_Destroy from the
      // plug-in as well.
      if (stopping_ || !functions_.newp) return STATUS_OK;
      const NPError error = functions_.newp(mime_type_.data(), &npp_, mode_, static_cast<int16_t>(names_.size()),
                                            argn_.data(), argv_.data(), saved_data_);
      // Says that NPP_New has returned, whatever it answered.
      last_completed_new_ = true;
      // A Stop that came while NPP_New ran has only set `destroy_pending_`. Nothing more is queued
      // then, because RunPluginCall destroys the instance as soon as this returns. Lack of memory
      // is reported upwards and brings no fallback; other errors do.
      if (error != NPERR_NO_ERROR || destroy_pending_) {
        if (error == NPERR_OUT_OF_MEMORY_ERROR) return STATUS_NO_MEMORY;
        if (error != NPERR_NO_ERROR) Fail();
        return STATUS_OK;
      }
      if (!event_guard_) IgnoreStatus(Post(PluginCallKind::SetWindow));
      if (element_ && document_) element_->MarkDirty(document_);
      return STATUS_OK;
    }
    case PluginCallKind::SetWindow:
      // The record is read when the call runs, not when it was posted: if the window moves twice
      // before the queue is handled, both calls carry the second place. The surface is sized
      // first, so the plug-in finds it ready in NPP_SetWindow.
      if (window_object_)
        window_object_->ResizeSurface({static_cast<int>(np_window_.width), static_cast<int>(np_window_.height)});
      return functions_.setwindow ? FromPluginError(functions_.setwindow(&npp_, &np_window_)) : STATUS_OK;
    case PluginCallKind::VisibilityChanged:
      return functions_.setvalue ? FromPluginError(functions_.setvalue(&npp_, NPPVvisibilityChanged, nullptr))
                                 : STATUS_OK;
    case PluginCallKind::WindowReady:
      // SetWindow posts this call behind the one for NPP_SetWindow. Until it has run, Paint draws
      // nothing and UpdatePosition does nothing.
      window_ready_ = true;
      // The plug-in may draw now.
      if (PaintDevice* device = document_ ? document_->GetVisualDevice() : nullptr) device->Invalidate(document_rect_);
      return STATUS_OK;
    default: return STATUS_ERROR;
  }
}

int16_t PluginInstance::SendEvent(NpEvent& event) {
  if (event_guard_ || !functions_.event || !last_completed_new_ || stopping_) return 0;
  // While the guard is set, HandleCallback puts off the queued calls of this instance and
  // SetWindow posts none, so an event is not interleaved with them.
  event_guard_ = true;
  const int16_t result = functions_.event(&npp_, &event);
  event_guard_ = false;
  return result;
}

Status PluginInstance::Stop() {
  // Plug-in code is on the stack, so destroying now would pull its state from under it. The caller
  // that brings `in_call_` back to 0 learns from LeaveCall that it has to call Stop again.
  if (in_call_ > 0) {
    destroy_pending_ = true;
    return STATUS_OK;
  }
  if (stopping_) return STATUS_OK;
  // Set before the streams end, because ending them can call the plug-in, which can call back: a
  // second Stop then returns at once, SendEvent gives 0 and FindDocument gives null.
  stopping_ = true;
  DestroyStreams();
  if (!last_completed_new_ || !functions_.destroy) return STATUS_OK;
  NPSavedData* saved = saved_data_;
  const NPError error = functions_.destroy(&npp_, &saved);
  return FromPluginError(error);
}

// The window.

Rect PluginInstance::ToScreen(const Rect& rect) const {
  const PaintDevice* const device = document_ ? document_->GetVisualDevice() : nullptr;
  if (!device) return rect;
  // Scales first and then takes off the scaled scroll position. At a zoom of 200%, with the view
  // scrolled to y = 50, a box at y = 100 comes to 200 - 100 = 100.
  return device->ScaleRectToScreen(rect).Offset(-device->ScalePointToScreen(device->GetViewScrollPosition()));
}

Rect PluginInstance::ComputeClip(const Rect& rect) const {
  if (rect.width < 0 || rect.height < 0 || !document_) return {};
  const Rect screen = ToScreen(rect);
  const Rect visible = screen.Intersection(ToScreen(document_->GetViewRect()));
  if (visible.IsEmpty()) return {};
  // Moves the visible part from the view's pixels to the window's own. A 100 by 50 window at (-20,
  // 10) shows 80 by 50 from (0, 10) on; moved by (20, -10) that is the clip (20, 0, 80, 50).
  return visible.Offset(-screen.x, -screen.y);
}

void PluginInstance::SetClip(const Rect& clip) {
  // The order is top, left, bottom, right, with edges in place of sizes: the clip (20, 0, 80, 50)
  // is stored as 0, 20, 50, 100.
  np_window_.clipRect = {static_cast<uint16_t>(clip.y), static_cast<uint16_t>(clip.x),
                         static_cast<uint16_t>(clip.y + clip.height), static_cast<uint16_t>(clip.x + clip.width)};
}

// The plug-in's window is in pixels of the screen: at a zoom it has the size that its box has there, and lies where the
// box is drawn in the view.
Status PluginInstance::SetWindow(const Rect& rect, bool visible) {
  if (!document_) return STATUS_ERROR;
  const Rect screen = ToScreen(rect);
  const uint32_t width = static_cast<uint32_t>(std::max(screen.width, 0));
  const uint32_t height = static_cast<uint32_t>(std::max(screen.height, 0));
  if (!last_completed_new_ || event_guard_) {
    // The window waits out of sight until the plug-in has started; it only takes the size, and a place when shown.
    if (!windowless_) {
      np_window_.width = width;
      np_window_.height = height;
      MoveWindow(screen, visible, false);
    }
    return STATUS_OK;
  }
  if (windowless_ && !visible) return STATUS_OK;
  // A windowless plug-in hears of its window at every paint, with the part of it that the view now shows; a windowed
  // one only when the window moves or changes size.
  const bool moved = rect != document_rect_ || screen.Origin() != screen_position_ || width != np_window_.width ||
                     height != np_window_.height || !window_ready_;
  // A window that is not ready counts as moved. The size stored while NPP_New was pending
  // therefore cannot hide the first real call, even when the box has not changed since.
  if (!windowless_ && !moved) return STATUS_OK;
  if (!windowless_) MoveWindow(screen, true, true);
  // Stored only after the comparison above, which needs the previous place.
  document_rect_ = rect;
  screen_position_ = screen.Origin();
  np_window_.x = screen.x;
  np_window_.y = screen.y;
  np_window_.width = width;
  np_window_.height = height;
  // A windowed plug-in is not clipped here, so its clip covers the whole window.
  SetClip(windowless_ ? ComputeClip(rect) : Rect{0, 0, screen.width, screen.height});
  np_window_.type = windowless_ ? NPWindowTypeDrawable : NPWindowTypeWindow;
  if (window_object_) window_object_->ResizeSurface(screen.GetSize());
  // The order matters: WindowReady must follow the call that tells the plug-in its window. It is
  // posted again on each pass until one has run, which only repeats the mark and the redraw.
  RETURN_IF_ERROR(Post(PluginCallKind::SetWindow));
  if (!window_ready_) RETURN_IF_ERROR(Post(PluginCallKind::WindowReady));
  return STATUS_OK;
}

void PluginInstance::MoveWindow(const Rect& screen, bool move, bool show) {
  PaintDevice* const device = document_ ? document_->GetVisualDevice() : nullptr;
  if (!window_provider_ || !device) return;
  device->GetPluginWindows().MovePluginWindow(*window_provider_, screen, move, show);
}

void PluginInstance::UpdatePosition(Point position) {
  // Before that the place would be of no use: SetWindow gives it in full once the plug-in has
  // started.
  if (!window_ready_) return;
  // Only the corner changes. It is stored first, as the clip and the screen position below are
  // both worked out from it.
  document_rect_ = Rect::At(position, document_rect_.GetSize());
  SetClip(ComputeClip(document_rect_));
  const Point screen = ToScreen(document_rect_).Origin();
  np_window_.x = screen.x;
  np_window_.y = screen.y;
  screen_position_ = screen;
  IgnoreStatus(Post(PluginCallKind::SetWindow));
}

void PluginInstance::InvalidateWindowArea(const Rect& in_window) {
  PaintDevice* const device = document_ ? document_->GetVisualDevice() : nullptr;
  // From window pixels to document units, then on to the box's corner. At 200%, the pixel (20, 10)
  // of a box at (100, 50) is (10, 5) in the document's scale and so lies at (110, 55).
  if (device) device->Invalidate(device->ScaleRectToDoc(in_window).Offset(document_rect_.Origin()));
}

void PluginInstance::Paint(PaintDevice& device, const Rect& rect) {
  if (window_object_ && last_completed_new_ && window_ready_ && !stopping_) window_object_->Paint(device, rect);
}

bool PluginInstance::HandleInput(int input_action, Point point, int button, int extra) {
  // Noted even when there is no window object to take the press; the mark stays until
  // TakeUserGesture reads it or SetUserGesture changes it.
  if (input_action == static_cast<int>(PluginPointerAction::Press) && button == 0) user_gesture_ = true;
  if (!window_object_) return false;
  // The window's own pixels, counted from its corner as the screen shows it.
  const Point in_window = ToScreen(Rect::At(point, {})).Origin() - ToScreen(document_rect_).Origin();
  return window_object_->OnPointer(static_cast<PluginPointerAction>(input_action), in_window, button, extra);
}

void PluginInstance::NotifyVisibility() {
  if (functions_.setvalue && functions_.version > kVisibilityVersion && last_completed_new_)
    IgnoreStatus(Post(PluginCallKind::VisibilityChanged));
}

// Scripts.

NPObject* PluginInstance::GetScriptableObject() {
  if (!functions_.getvalue || functions_.version < kScriptingVersion) return nullptr;
  if (media_ && !last_completed_new_) return nullptr;
  if (!last_completed_new_ || stopping_) return nullptr;
  // Asked for until the plug-in gives an object, then kept. The instance holds that reference and
  // releases it in its destructor, so callers get a borrowed pointer.
  if (!scriptable_ && functions_.getvalue(&npp_, NPPVpluginScriptableNPObject, &scriptable_) != NPERR_NO_ERROR)
    scriptable_ = nullptr;
  return scriptable_;
}

Status PluginInstance::GetFormValue(WideString& text) {
  if (!functions_.getvalue || functions_.version < kScriptingVersion) return STATUS_ERROR;
  char* value = nullptr;
  const NPError error = functions_.getvalue(&npp_, NPPVformValue, &value);
  if (error == NPERR_OUT_OF_MEMORY_ERROR) return STATUS_NO_MEMORY;
  if (error != NPERR_NO_ERROR || !value) return STATUS_ERROR;
  // The text is copied before the plug-in's buffer is freed. That buffer comes from the browser's
  // plug-in allocator, so it must go back through PluginMemFree and not through `delete` or
  // `free`.
  text = FromUtf8(value);
  PluginMemFree(value);
  return STATUS_OK;
}

}  // namespace torvi
