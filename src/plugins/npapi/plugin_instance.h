// One embedded object served by a plug-in library, with its streams.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "foundation/messages/message_id.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"
#include "platform/geometry.h"
#include "plugins/npapi/npapi_types.h"
#include "plugins/plugin_manager.h"
#include "url/url.h"

namespace torvi {

class FramesDocument;
class HtmlElement;
class PaintDevice;
class PluginDeferredRequest;
class PluginInstance;
class PluginWindow;
class PluginWindowObject;
class UrlDataDescriptor;

/// What a new stream of a URL does besides delivering its data.
struct UrlStreamOptions {
  bool notify = false;  ///< The plug-in hears how the load ended, with `notify_data`.
  void* notify_data = nullptr;
  bool target_only = false;  ///< The URL opens in a frame; only the notice reaches the plug-in.
};

/// The data of one URL on its way to one instance, through the plug-in's stream functions.
class PluginStream {
 public:
  PluginStream(PluginInstance& instance, const Url& url, uint32_t id, UrlStreamOptions options);
  ~PluginStream();

  uint32_t Id() const { return id_; }
  const Url& GetUrl() const { return url_; }
  bool Matches(UrlId url_id) const { return url_.Id() == url_id || url_.FinalId() == url_id; }
  bool IsTargetOnly() const { return target_only_; }
  bool IsFinished() const { return finished_; }
  /// The plug-in asked to hear how the load ended.
  bool WantsNotify() const { return notify_; }
  NPStream& Record() { return record_; }
  PluginCallKind LastPosted() const { return last_posted_; }
  PluginCallKind LastCompleted() const { return last_completed_; }
  uint16_t Type() const { return type_; }

  Status Begin(std::string_view mime_type, std::string_view inline_data = {}, bool has_inline_data = false);
  Status Deliver();
  Status OnWriteReady();
  Status Finish();
  Status PostDestroyIfStarted();
  Status PostDestroy(NPReason reason);
  Status PostNotify();
  /// Makes the queued call of this kind; false when the call has to wait and its record stays queued.
  Status RunCall(PluginCallKind kind, bool& retry_later);
  /// The instance stops: the plug-in is told now.
  void Abort();
  /// Data streams of one instance begin one after the other, in the order of their requests.
  bool CanStart() const;

 private:
  Status Post(PluginCallKind kind, uint32_t delay_ms = 0);
  // The calls into the plug-in, each with what follows from its answer.
  Status CallNewStream(bool& retry_later);
  Status CallWrite();
  Status CallStreamAsFile();
  Status CallDestroyStream();
  void BuildHeaders();
  void ShowLoadingStatus(bool set);
  void SetFinished(NPReason reason_if_unset);
  Url DataUrl() const { return url_.Final(); }

  PluginInstance& instance_;
  Url url_;
  uint32_t id_;
  NPStream record_{};
  std::string url_text_;
  std::string headers_;
  std::string mime_type_;
  uint16_t type_ = NP_NORMAL;
  bool finished_ = false;
  bool notify_;
  bool target_only_;
  PluginCallKind last_posted_ = PluginCallKind::None;
  PluginCallKind last_completed_ = PluginCallKind::None;
  int32_t write_ready_ = 0;
  uint32_t offset_ = 0;
  uint32_t offered_ = 0;
  uint32_t available_ = 0;
  const uint8_t* piece_ = nullptr;
  bool piece_is_inline_ = false;
  NPReason reason_ = NPRES_DONE;
  bool more_data_ = false;
  bool as_file_posted_ = false;
  bool notify_posted_ = false;
  std::unique_ptr<UrlDataDescriptor> descriptor_;
  std::string inline_data_;
  bool has_inline_data_ = false;
};

/// One embedded object bound to one library. The manager owns it; layout holds it by pointer.
class PluginInstance {
 public:
  PluginInstance(PluginManager& manager, uint32_t id, WideView library_name, const NPPluginFuncs& functions,
                 NPSavedData* saved_data);
  ~PluginInstance();

  /// Builds the arguments, queues NPP_New and makes the window object.
  Status Start(FramesDocument& document, HtmlElement& element, const Url& object_url, const PluginRequest& request);
  /// Streams end and the plug-in is destroyed, unless a call of the plug-in runs: then that is left to its end.
  Status Stop();

  // What layout, input and scripts ask of the instance.
  Status NewUrlStream(const Url& url, UrlStreamOptions options);
  Status OnUrlHeaders(UrlId url_id, std::optional<std::string_view> mime_type);
  /// `rect` is in document units; the plug-in is told its place and size on the screen.
  Status SetWindow(const Rect& rect, bool visible);
  /// Pointer input at a point of the document.
  bool HandleInput(int input_action, Point point, int button, int extra = 0);
  void NotifyVisibility();
  Status OnUrlData(UrlId url_id);
  void OnUrlFailed(UrlId url_id);
  /// The plug-in's own script object, or null.
  NPObject* GetScriptableObject();
  Status GetFormValue(WideString& text);
  void SetUserGesture(bool value) { user_gesture_ = value; }
  void UpdatePosition(Point position);
  /// The plug-in asks for a part of its window, in its own pixels, to be drawn again.
  void InvalidateWindowArea(const Rect& in_window);
  /// The window goes with its paint device; the instance no longer moves it.
  void ForgetWindow() { window_provider_ = nullptr; }
  /// Paints what the plug-in drew, where layout placed it.
  void Paint(PaintDevice& device, const Rect& rect);

  // Streams.
  Status DeliverData(UrlId url_id, std::string_view data);
  Status DestroyStream(const NPStream* stream, NPReason reason);
  PluginStream* FindStream(uint32_t stream_id) const;
  void DestroyStreams();
  void DeleteStream(PluginStream& stream);
  void ReleaseUrl(const Url& url);
  /// Lets the document's load end without the data of the streams, which keep loading.
  void ReleaseLoadRefs();
  /// Ends this document's load of the URL and drops what of it was stored.
  void StopUrlLoading(const Url& url);
  /// The address that the plug-in names, against its base; empty once the instance stops. A script address, and any
  /// when `unique` is set, is one of its own.
  Url ResolveUrl(std::string_view text, bool unique = false);
  /// Holds a POST until the user answers: 3 once it is asked, -1 for an address that does not resolve.
  int QueueRequest(int flags, std::string_view url_text, const char* target, uint32_t length, const char* data,
                   bool file, void* notify_data);
  void DropDeferredRequest(PluginDeferredRequest& request);
  /// A request that is not made: the plug-in hears of it as a break by the user.
  Status RefuseUrl(const Url& url, void* notify_data);

  // The instance's state.
  uint32_t Id() const { return id_; }
  NPP_t* Npp() { return &npp_; }
  const NPP_t* Npp() const { return &npp_; }
  const NPPluginFuncs& Functions() const { return functions_; }
  FramesDocument* Document() const { return document_; }
  HtmlElement* Element() const { return element_; }
  const Url& BaseUrl() const { return base_url_; }
  /// The document's base element address, or the document's own.
  Url GetBaseUrl() const;
  const Url* FirstHeldUrl() const { return held_urls_.empty() ? nullptr : &held_urls_.front(); }
  NPWindow& Window() { return np_window_; }
  /// Where layout last placed the window, in document units.
  const Rect& DocumentRect() const { return document_rect_; }
  bool IsStopping() const { return stopping_; }
  bool IsDestroyPending() const { return destroy_pending_; }
  bool HasFailedStart() const { return failed_start_; }
  bool IsInCall() const { return in_call_ > 0; }
  bool IsInEvent() const { return event_guard_; }
  bool IsWindowReady() const { return window_ready_; }
  bool HasStarted() const { return last_completed_new_; }
  bool IsWindowless() const { return windowless_; }
  bool IsTransparent() const { return transparent_; }
  bool ShowsLoadingStatus() const { return show_loading_status_; }
  bool IsFullPage() const { return mode_ == NP_FULL; }
  void SetWindowless(bool value) { windowless_ = value; }
  void SetTransparent(bool value) { transparent_ = value; }
  void SetShowLoadingStatus(bool value) { show_loading_status_ = value; }
  void MarkStopping() { stopping_ = true; }
  void PushPopupState(bool enabled) { popups_enabled_.push_back(enabled); }
  void PopPopupState() {
    if (!popups_enabled_.empty()) popups_enabled_.pop_back();
  }
  bool PopupsEnabled() const { return !popups_enabled_.empty() && popups_enabled_.back(); }
  /// Reads and clears the mark that a press of the pointer left.
  bool TakeUserGesture() { return std::exchange(user_gesture_, false); }
  void SetElementObject(NPObject* object) { element_object_ = object; }
  NPObject* ElementObject() const { return element_object_; }

  /// Makes the queued call `kind` of the instance itself (not of a stream).
  Status RunCall(PluginCallKind kind);
  Status Post(PluginCallKind kind, uint32_t stream_id = 0, uint32_t delay_ms = 0);
  /// Delivers an event to NPP_HandleEvent now; 0 while another event of the instance is delivered.
  int16_t SendEvent(NpEvent& event);
  void EnterCall() { ++in_call_; }
  /// True when the instance is to be deleted now.
  bool LeaveCall() { return --in_call_ == 0 && destroy_pending_; }

 private:
  Status BuildArguments(const PluginRequest& request, const Url& object_url);
  void Fail();
  /// A rectangle of the document as the view shows it, in pixels from the view's corner.
  Rect ToScreen(const Rect& rect) const;
  /// The part of the window at `rect` (document units) that the view shows, in the window's pixels.
  Rect ComputeClip(const Rect& rect) const;
  void SetClip(const Rect& clip);
  /// Places the window that the paint device holds for a windowed plug-in over `screen`; without `move` only its size
  /// changes.
  void MoveWindow(const Rect& screen, bool move, bool show);

  PluginManager& manager_;
  uint32_t id_;
  WideString library_name_;
  const NPPluginFuncs& functions_;
  NPSavedData* saved_data_;
  NPP_t npp_{};
  FramesDocument* document_ = nullptr;
  HtmlElement* element_ = nullptr;
  Url base_url_;
  /// The platform window record: its first word is the window object.
  struct {
    NpWindowInterface* window_object = nullptr;
  } platform_window_;
  NPWindow np_window_{};
  /// The paint device's window for the plug-in, which it moves over the element's box; null without one.
  PluginWindow* window_provider_ = nullptr;
  /// Where layout last placed the window, in document units, and where the view then showed it.
  Rect document_rect_;
  Point screen_position_;
  std::string mime_type_;
  uint16_t mode_ = NP_EMBED;
  bool media_ = false;
  std::vector<std::string> names_;
  std::vector<std::string> values_;
  std::vector<char*> argn_;
  std::vector<char*> argv_;
  std::vector<std::unique_ptr<PluginStream>> streams_;
  std::vector<Url> held_urls_;
  std::vector<std::unique_ptr<PluginDeferredRequest>> deferred_requests_;
  uint32_t next_stream_id_ = 1;
  std::unique_ptr<PluginWindowObject> window_object_;
  NPObject* scriptable_ = nullptr;
  NPObject* element_object_ = nullptr;
  std::vector<bool> popups_enabled_;
  int in_call_ = 0;
  bool event_guard_ = false;
  bool windowless_ = true;
  bool transparent_ = false;
  bool stopping_ = false;
  bool window_ready_ = false;
  bool destroy_pending_ = false;
  bool failed_start_ = false;
  bool new_posted_ = false;
  bool last_completed_new_ = false;
  bool show_loading_status_ = true;
  bool user_gesture_ = false;

  friend class PluginStream;
};

}  // namespace torvi
