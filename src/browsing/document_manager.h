#pragma once

#include <limits>
#include <list>
#include <memory>
#include <optional>
#include <vector>

#include "browsing/documents/document_view_actions.h"
#include "browsing/es_thread_info.h"
#include "browsing/frame_script_proxy.h"
#include "browsing/navigation/history_element.h"
#include "browsing/navigation/navigation_options.h"
#include "browsing/tab.h"
#include "display/paint_device_owner.h"
#include "document/wml/wml_context_owner.h"
#include "foundation/messages/message_handler.h"
#include "foundation/status.h"
#include "prefs/language/string_id.h"

namespace torvi {

class EsThread;
class FrameElement;
class FramesDocument;
class HtmlElement;
class PaintDevice;
class SitePrefsLoader;
class WmlContext;
struct ViewerDecision;
enum class UrlError : uint32_t;
enum class ViewerAction : uint8_t;

/// How far the load of a frame has come.
enum class LoadState {
  Idle = 0,
  Loading = 1,
  WaitingForContent = 2,  ///< The headers do not say enough to choose a viewer.
  HandledOutside = 3,     ///< Being saved, or handed to another program.
  GivenToUi = 4,
  GivenToScript = 5,
  DocumentLoading = 6,
  BetweenParts = 7,  ///< One part of multipart/x-mixed-replace is complete.
};

enum class HistoryDirection { None = 0, Back = 1, Forward = 2 };

/// The choices of DocumentManager::StopLoading.
struct StopOptions {
  bool finish_document = false;  ///< Parse and show what has arrived.
  bool force_end = false;        ///< Tell the window that loading has ended, whatever other frames do.
  bool refuse_inlines = false;   ///< The document starts no further inline loads.
};

/// Drives one frame: its history, the address being loaded into it, and what becomes of the arriving content. It owns
/// the frame's paint device in the sense that the device asks it for the document to show.
class DocumentManager final : public MessageObject, public PaintDeviceOwner, public WmlContextOwner {
 public:
  /// `frame` and `parent_document` are null for the top frame.
  DocumentManager(Tab& window, FrameElement* frame, FramesDocument* parent_document);
  ~DocumentManager() override;

  Tab* GetTab() const override { return &window_; }
  MessageHandler* GetMessageHandler() const { return message_handler_.get(); }
  FrameElement* GetFrameElement() const { return frame_; }
  FramesDocument* GetParentDocument() const { return parent_document_; }
  /// Negative for the top frame.
  int GetFrameId() const;
  PaintDevice* GetVisualDevice() const { return paint_device_; }
  /// The device's input actions then go to the manager's documents.
  void SetVisualDevice(PaintDevice* device);
  FramesDocument* GetCurrentDocument() const { return current_ ? current_->document : nullptr; }
  DocumentRendering* GetRendering() const override;
  DocumentManager* FindManagerById(int frame_id) const;
  /// Switches the manager's message registrations on or off.
  void SetCallBacks(bool on);
  /// Stops loading and drops the whole history.
  void Clear();

  // Addresses.

  /// The address of the current step.
  Url GetShownUrl() const { return current_ ? current_->url : Url(); }
  /// The address being loaded, else the one shown.
  const Url& GetLoadingUrl() const override { return loading_url_; }
  void SetLoadingUrl(const Url& url);
  /// Whether a load that has just failed brought data of its own, which is then shown as far as it came. Without any,
  /// the failure is shown on a page of its own.
  bool FailedLoadBroughtData() const;
  /// The referrer of the current step, else of the load in progress: the origin of a javascript: document.
  const Url& GetCurrentUrl() const override { return current_ ? current_->referrer : referrer_; }

  // Navigation.

  void OpenURL(const Url& url, const Url& referrer, NavigationOptions options);
  void Reload(ReloadOptions options);
  /// Keeps the options' reload and entered_by_user; the rest are chosen when the address is opened.
  void SetDeferredUrl(const Url& url, const Url& referrer, NavigationOptions options);
  void OpenUrlLater(const Url& url, const Url& referrer, bool reload) override;
  DocumentParts* GetCurrentDocumentParts() const override;
  void SubmitGoTask(DocumentParts& document, HtmlElement& go) override;
  void OpenDeferredUrl(UrlId url_id, bool report_errors);
  void OpenRefreshUrl(UrlId target);
  /// A `target` of 0 cancels the timer.
  void SetRefreshTimer(UrlId target, int delay_ms);
  void RetryAfterOnline();
  /// False when `url` is not a place in the shown document.
  bool JumpToFragment(const Url& url, bool keep_entry);
  bool HandOffTrustedProtocol(const Url& url);
  /// True for addresses that another program handles, such as mailto: and tel:.
  static bool IsHandOffScheme(const Url& url);
  static bool IsUnrequestedHandOff(const Url& url);
  void PrepareForNewPage();
  /// What kind of script thread asked for the next page, kept for it when the thread itself may be gone.
  void SetOriginInfo(const EsThreadInfo& origin) { origin_ = origin; }
  void SetReplaceCurrent(bool replace) { replace_current_ = replace; }
  void SetForcedHistoryNumber(std::optional<int> number) { forced_number_ = number; }
  /// The document is built anew when its next data arrives.
  void SetRecreateDocument() { recreate_document_ = true; }

  // The load in progress.

  LoadState GetLoadState() const { return load_state_; }
  bool IsDocumentLoading() const override { return load_state_ == LoadState::DocumentLoading; }
  void SetLoadState(LoadState state);
  bool IsCurrentDocumentLoaded() const;
  bool IsErrorPageShown() const { return error_page_shown_; }
  bool IsReloadStateSet() const { return reload_state_set_; }
  void SetReloadState(bool on);
  const ReloadParameters& GetReloadParameters() const { return reload_; }
  void SetReloadParameters(const ReloadParameters& parameters) { reload_ = parameters; }
  ExpirySetting GetExpirySetting() const { return expiry_setting_; }
  HistoryDirection GetHistoryDirection() const { return history_direction_; }
  void HandleCallback(MessageId message, MessageParam par1, MessageParam par2) override;
  void HandleLoadingMessage(MessageId message, UrlId url_id, MessageParam par2);
  void StopLoading(StopOptions options = {});
  /// Another has taken over the load; the frame keeps its document.
  void GiveUpLoad();
  void EndLoad();
  void EndLoadWithoutDocument();
  void EndProgress(bool force);

  // Documents.

  /// What a new document is made for. One for a script's runtime is made even when nothing has been loaded.
  enum class DocumentRole { Content, PluginWrapper, ScriptRuntime };
  void CreateDocument(DocumentRole role);
  void ReshowDocument(bool plugin_wrapper);
  void RecreateDocument();
  FramesDocument* AddDocumentForUrl(const Url& url, bool plugin_wrapper, int number, WideView title);
  /// A writer of another document waits until the written document is shown, unless `writes_at_once`: a write that
  /// opens the document parses its text before it returns.
  void CreateScriptDocument(EsThread* thread, bool replace, bool writes_at_once = false);

  // History. Numbers are shared by all frames of the window.

  const OwningList<HistoryElement>& GetHistory() const { return history_; }
  HistoryElement* GetCurrentElement() const { return current_; }
  HistoryElement* FindHistoryElement(const FramesDocument& document) const;
  void GoToHistoryNumber(int number, bool check_freshness);
  void RemoveHistoryFrom(int number);
  void RemoveHistoryUpTo(int number);
  /// Lowers every step's number by `shift`, and further where it lies more than one above the highest number before
  /// it, closing the gaps that removed steps left; the frames of each document follow their step. `lowest` and
  /// `highest` gather the numbers that the steps end with; `highest` is also the number that the walk starts above,
  /// and kNoHistoryNumber leaves the first step where it is.
  void RenumberHistory(int shift, int& lowest, int& highest);
  static constexpr int kNoHistoryNumber = std::numeric_limits<int>::min();
  /// Appends every step of this frame and of the frames inside its documents.
  void CollectHistory(std::vector<HistoryElement*>& steps) const;
  void RequestMerge();
  int GetActiveFrameId() const;
  void SetActiveFrameId(int frame_id);
  void RestoreActiveFrame();

  // WML.

  WmlContext* GetWmlContext() const override;
  void CreateWmlContext();
  void CopyWmlContext(WmlContext& source);
  void RemoveWmlHistory(bool all);

  // The view and the window.

  void SetCurrentDocumentViewSize(int width, int height, bool reflow) override;
  std::unique_ptr<ContentInputHandler> MakeInputHandler(PaintDevice& device) override;
  void UpdateViewSize();
  PaintDevice* GetParentDevice() const override;
  FrameViewKind GetFrameViewKind() const override;
  std::optional<Point> GetFramePosition() const override;
  void UpdateFrameGeometry() override;
  bool LaysOutAtScreenScale() const override;
  void RecordStatusCondition(Status status) override;
  void OnDocumentSizeChanged(Size size) override;
  void OnViewUpdated() override;
  void SetDisplaySettings();
  void ReflowCurrentDocument();
  void SetScale(int percent) override;
  void UpdateTitle();
  void UpdateSecurityState(bool while_loading);
  void UrlVisited(const Url& url);
  Status SaveDocumentAsText(WideView path, std::string_view charset);

  // Scripts.

  /// What scripts of other documents hold of the frame; null until a script first asks.
  FrameScriptProxy* GetScriptProxy() const { return script_proxy_.get(); }
  void SetScriptProxy(std::unique_ptr<FrameScriptProxy> proxy) { script_proxy_ = std::move(proxy); }
  void ResetWindowProxy();
  /// The navigation that waits to see what arrives, or none; it is released when the load ends.
  void SetPendingNavigation(ScriptNavigationConsumer* navigation) { pending_navigation_ = navigation; }

 private:
  /// A loading message that waits while another is being handled.
  struct QueuedMessage {
    MessageId message;
    UrlId url_id;
    MessageParam par2;
  };

  bool IsLoadingUrl(UrlId url_id) const;
  /// A load has started, and nothing is known yet of what it brings.
  bool AwaitsContent() const {
    return load_state_ == LoadState::Loading || load_state_ == LoadState::WaitingForContent;
  }

  bool MayAccess(const Url& url, const Url& referrer) const;
  bool IsRecursive(const Url& url) const;
  void OpenForeignScheme(const Url& url, const Url& referrer, NavigationOptions options);
  /// Tells the user that the address cannot be opened, when the user asked for it or errors are to be reported;
  /// otherwise the console.
  void ReportUnopenable(const Url& url, NavigationOptions options, StringId message) const;
  /// A navigation to `url` that ends without a load of its own stops the frame's wait for another address.
  void StopOtherLoad(const Url& url);
  void OpenJavascriptUrlInEmptyFrame(const Url& url, const Url& referrer, NavigationOptions options);
  /// Begins the load and asks for the address; `jump_candidate`: the address is the shown document's, with a fragment
  /// that the frame could not jump to now.
  void StartLoad(const Url& url, const Url& referrer, NavigationOptions options, bool jump_candidate);
  /// Shows a frame's about:blank without waiting for the messages of its load.
  void ShowBlankPageAtOnce();
  void BeginLoad(const Url& url, const Url& referrer, NavigationOptions options);
  void RequestLoadingUrl(const LoadOptions& options);
  ReloadPolicy ChooseReloadPolicy(const Url& url, NavigationOptions options, bool jump_candidate) const;
  void ResetLoad();
  void ReportLoadEnded(bool force);
  void PostNetworkMessage(const Url& url, WideView text, bool is_error) const;

  HistoryElement& InsertHistoryElement(std::unique_ptr<HistoryElement> element);
  void RemoveHistoryElement(HistoryElement& element);
  void MergeReplacedElements();
  void PruneSecureHistory(const Url& previous);
  /// `replace` says whether the step takes the place of the current one, and may be switched on.
  int GetNewHistoryNumber(bool& replace);
  HistoryElement* FindStepAt(int number) const;
  void MoveWithinDocument();
  void ShowHistoryElement(HistoryElement& step);
  void ResumeDocument(FramesDocument& document);

  std::unique_ptr<FramesDocument> MakeDocument(const Url& url, bool plugin_wrapper);
  HistoryElement& AddStep(std::unique_ptr<FramesDocument> document, bool replace);
  void LeaveDocument(FramesDocument& document);
  void SwitchToWrittenDocument(FramesDocument& shown, EsThread* writer, bool may_wait);
  void ShowWrittenDocument(FramesDocument& shown);
  void ApplyForcedEncoding(const Url& url);
  void StartDocument(FramesDocument& document);
  void PrepareWmlContext(const FramesDocument& document);
  void InheritWmlContext();
  void ApplyWmlCardFlags();

  void QueueLoadingMessage(const QueuedMessage& message);
  void HandleQueuedLoadingMessage();
  void DispatchLoadingMessage(MessageId message, UrlId url_id, MessageParam par2);
  void EndLastPart();
  void HandleHeaderLoaded(bool header_flag);
  void HandleDataLoaded();
  void HandleLoadingFailed(UrlError error);
  void HandleNextPart(bool flag);
  void HandleDataReused();
  bool FollowRedirection();
  void ShowErrorPage(UrlError error);
  /// The error of an HTTP answer that refused the page and brought none of the server's own.
  std::optional<UrlError> EmptyRefusal() const;
  void ShowFeed(uint32_t feed_id);

  void ApplyViewerDecision(const ViewerDecision& decision, bool header_flag);
  bool ShowContentByType(bool plugin_content);
  /// A visible frame may show a notice with a link in place of asking at once.
  void OfferDownload(bool notice_in_frame = true);
  void SaveWithDialog();
  void SaveToFile(WideString path, bool make_unique);
  void LoadSitePreferences();
  void ActOnLoadedContent();
  void OpenShownContent(const Url& url);
  void CloseWindowOpenedForContent();

  Tab& window_;
  FrameElement* const frame_;
  FramesDocument* const parent_document_;
  PaintDevice* paint_device_ = nullptr;
  DocumentViewActions view_actions_{*this};
  std::unique_ptr<MessageHandler> message_handler_;
  OwningList<HistoryElement> history_;
  HistoryElement* current_ = nullptr;
  /// Nearly always empty, and kept by every frame of every step of the history, so it must cost nothing then.
  std::list<QueuedMessage> queued_messages_;
  Ref<WmlContext> wml_context_;
  std::unique_ptr<FrameScriptProxy> script_proxy_;
  ScriptNavigationConsumer* pending_navigation_ = nullptr;
  std::vector<std::unique_ptr<SitePrefsLoader>> site_prefs_loaders_;
  EsThreadInfo origin_;

  Url loading_url_;
  Url referrer_;
  Url deferred_url_;
  Url deferred_referrer_;
  Url retry_url_;
  UrlInUse loading_url_in_use_;
  /// The address whose load this frame started. It keeps its stored data, a redirect among them, until the load ends,
  /// while the in-use mark above follows the loading address to where the redirect leads.
  UrlInUse held_url_;
  std::optional<ViewerAction> viewer_action_;
  WideString target_application_;
  UrlId refresh_target_{};

  LoadState load_state_ = LoadState::Idle;
  ReloadParameters reload_;
  ExpirySetting expiry_setting_ = ExpirySetting::Never;
  HistoryDirection history_direction_ = HistoryDirection::None;
  std::optional<int> forced_number_;
  bool reload_state_set_ = false;
  bool replace_current_ = false;
  bool recreate_document_ = false;
  bool error_page_shown_ = false;
  bool send_referrer_ = true;
  bool deferred_reload_ = false;
  bool entered_by_user_ = false;
  bool reuse_document_ = false;  ///< The current document was made, or is kept, for what is being loaded.
  bool handling_ = false;
  bool deferring_ = false;  ///< Loading messages wait in the queue.
  bool clearing_ = false;
  bool merge_pending_ = false;
};

}  // namespace torvi
