#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_set>

#include "browsing/navigation/navigation_options.h"
#include "browsing/tabs/progress_state.h"
#include "browsing/tabs/window_listeners.h"
#include "document/cursor_shape.h"
#include "document/document_tab.h"
#include "document/layout_mode.h"
#include "document/link_target.h"
#include "foundation/containers/list.h"
#include "foundation/containers/ref.h"
#include "foundation/containers/weak.h"
#include "foundation/messages/message_handler.h"
#include "foundation/status.h"
#include "layout/selection/text_search_record.h"
#include "url/url.h"

namespace torvi {

class DisplayWindow;
class DocumentManager;
class FramesDocument;
class Image;
class ImageLoader;
class PaintDevice;
class SpatialNavigationHandler;
class WindowCommander;
enum class DocumentViewMode : uint8_t;
enum class FocusCycle;

enum class WindowType { Normal = 0, Embedded = 16 };

/// What a window's type allows.
enum class WindowCapability { History = 1, Reload = 4, Focus = 8, InternetShortcuts = 16 };

/// Decides the busy shapes of the pointer.
enum class WindowLoadingState { Busy = 0, BusyWithDocument = 1, Idle = 2 };

enum class OfflineState { Online = 0, Offline = 1, QuestionPending = 2, StayOffline = 3 };

/// What Tab::OnLoadingStarted starts afresh.
struct LoadingStart {
  bool reset_progress = false;  ///< Counts and status from nothing, unless a load is already going on.
  bool reset_security = false;  ///< The security state back to unknown, and the addresses asked for forgotten.
};

/// One tab inside the engine: its top frame, its view, its display settings, and all that the user interface shows
/// about it. Every report leaves through the listeners of its WindowCommander.
class Tab final : public ListElement<Tab>, public MessageObject, public DocumentTab {
 public:
  Tab(int id, DisplayWindow& platform_view, WindowCommander& commander);
  ~Tab() override;

  int GetId() const { return id_; }
  WindowType GetType() const { return type_; }
  void SetType(WindowType type) { type_ = type; }
  bool TestFlags(WindowCapability capability) const {
    return type_ == WindowType::Normal || capability == WindowCapability::Reload ||
           capability == WindowCapability::Focus;
  }
  const WideString& GetName() const { return name_; }
  void SetName(WideView name) { name_ = name; }
  WindowCommander& GetCommander() const { return commander_; }
  WindowCommanderListener& GetListener() const;
  LoadingListener& GetLoadingListener() const;
  DisplayWindow* GetPlatformView() const { return &platform_view_; }
  PaintDevice* GetVisualDevice() const { return paint_device_.get(); }
  MessageHandler* GetMessageHandler() const { return message_handler_.get(); }
  DocumentManager* GetDocManager() const { return doc_manager_.get(); }
  /// The top manager for a negative id.
  DocumentManager* GetDocumentManagerById(int frame_id) const;
  FramesDocument* GetCurrentDocument() const;
  /// The document of the active frame, else the top one.
  FramesDocument* GetActiveFrameDocument() const;
  Url GetCurrentUrl() const override;
  void HandleCallback(MessageId message, MessageParam par1, MessageParam par2) override;
  void RecordStatusCondition(Status status) override;
  void Close();

  // Navigation.

  /// Opens a typed address or search.
  Status OpenURL(WideView text, NavigationOptions options);
  void OpenResolvedUrl(const Url& url, const Url& referrer, int frame_id, NavigationOptions options);
  void OpenUrlInFrameOrNewWindow(const Url& url, const Url& referrer, int frame_id, bool report_errors,
                                 bool in_background);
  void OpenLinkUnderHighlight(bool activate_without_link, LinkDisposition disposition);
  void Stop();
  void Reload(ReloadOptions options);
  void Back();
  void Forward();
  OfflineState IsOffline();
  void AskGoOnline(const Url& url);
  void OnOfflineAnswer(bool go_online);
  /// A WML deck asks that the next one starts without its variables.
  bool WantsNewWmlContext() const { return wants_new_wml_context_; }
  void SetWantsNewWmlContext(bool wanted) { wants_new_wml_context_ = wanted; }

  // History.

  int GetCurrentHistoryNumber() const { return current_history_number_; }
  int GetFirstHistoryNumber() const { return first_history_number_; }
  int GetLastHistoryNumber() const { return last_history_number_; }
  int NewHistoryNumber();
  void SetCurrentHistoryNumber(int number, bool move_manager);
  /// Drops every step but the current one.
  void ClearHistory();
  void MarkHistoryRangeDirty() { history_range_dirty_ = true; }
  void TrimHistory(int max_entries);
  void ApplyHistoryLimit();
  /// Closes the gaps that dropped steps have left in the numbering.
  void SyncHistoryRange();
  void AddToGlobalHistory(const Url& url, WideView title);
  void MarkCurrentUrlAccessed(const Url& url);
  void UrlVisited(const Url& url);

  // Loading and progress.

  bool IsLoading() const;
  void OnLoadingStarted(LoadingStart start = {});
  void OnLoadingFinished();
  WindowLoadingState GetLoadingState() const { return loading_state_; }
  void SetLoadingState(WindowLoadingState state);
  void SetProgressState(ProgressState state, WideView text = {});
  void SetUploadProgress(int64_t bytes, bool is_upload, WideView text = {});
  void SetProgressCounts(int loaded_inlines, int total_inlines);
  void RefreshProgressFromUrl();
  void ResetProgress();
  /// The addresses asked for during this load, which a reload fetches only once.
  bool IsInRequestedSet(const Url& url) const;
  void AddToRequestedSet(const Url& url);
  /// True when the embedder shows the failure itself.
  bool ReportLoadingFailed(UrlError error, const Url& url);
  void SetContentContext(uint32_t context) { content_context_ = context; }
  bool HasContextContent() const override { return content_context_ != 0; }

  // What the user interface shows.

  const WideString& GetTitle() const { return title_; }
  void SetWindowTitle(WideView text, bool force = false);
  void UpdateTitle(bool deferred) override;
  /// An empty address removes the icon.
  void SetFavicon(const Url& url);
  bool HasFavicon() const;
  Image GetFavicon() const;
  const Url& GetFaviconUrl() const { return favicon_url_; }
  SecurityLevel GetSecurityLevel() const { return security_level_; }
  /// Only ever lowers the level, except for SecurityLevel::Unknown.
  void SetSecurityState(SecurityLevel level, bool from_inline_load, WideView text = {});
  /// Shows a hovered or focused link; without arguments, takes that away.
  void UpdateStatusText(WideView text = {}, WideView fragment = {}, WideView title = {}) override;
  void SetScriptStatus(std::optional<WideView> text);
  void SetDefaultStatus(std::optional<WideView> text);
  const std::optional<WideString>& GetScriptStatus() const { return script_status_; }
  const std::optional<WideString>& GetDefaultStatus() const { return default_status_; }
  void ClearStatusText();
  void SetCursor(CursorShape shape, bool from_document) override;
  CursorShape GetDefaultCursor() const;
  void ResetDocumentCursor() override;
  void RefreshCursor();

  // Display settings.

  int GetScale() const { return scale_; }
  void SetScale(int percent) override;
  void PostZoomStep(int step) override;
  void PostHistoryBack() override;
  int GetTextScale() const { return text_scale_; }
  void SetTextScale(int percent);
  bool GetScreenScaleLayout() const { return screen_scale_layout_; }
  void SetScreenScaleLayout(bool on);
  ImageMode GetImageMode() const { return image_mode_; }
  bool ShowsImages() const { return image_mode_ != ImageMode::None; }
  bool LoadsImages() const { return image_mode_ == ImageMode::All; }
  void SetShowImages(ImageMode mode);
  DocumentViewMode GetDocumentMode() const override { return document_mode_; }
  void SetDocumentMode(DocumentViewMode mode, bool reformat);
  const NarrowString& GetForcedEncoding() const override { return forced_encoding_; }
  void SetForcedEncoding(std::string_view name, bool keep_document);
  /// The mode in force: the document's own when the mode is automatic.
  LayoutMode GetLayoutMode() const;
  LayoutMode GetOwnLayoutMode() const { return layout_mode_; }
  void SetLayoutMode(LayoutMode mode);
  bool IsAutomaticLayoutMode() const { return automatic_layout_mode_; }
  void SetAutomaticLayoutMode(bool on);
  bool ShowsScrollbars() const { return show_scrollbars_; }
  void SetShowScrollbars(bool show, bool reformat);
  bool LimitsParagraphWidth() const { return limit_paragraph_width_; }
  void SetLimitParagraphWidth(bool limit);
  /// "FlexRoot Max Width": the virtual width of a desktop layout, or 0.
  int GetFlexRootMaxWidth() const override { return flex_root_max_width_; }
  /// The width that the embedder wants for a column of text, if it has a wish.
  std::optional<int> GetPlatformTextColumnWidth() const;
  /// A switch of the embedder's, kept for layout to read.
  bool GetLayoutFlag() const { return layout_flag_; }
  void SetLayoutFlag(bool on) { layout_flag_ = on; }
  /// What the embedder paints the tab for, while it has a target of its own; 0 when it has none.
  uintptr_t GetPaintTarget() const { return paint_target_; }
  void SetPaintTarget(uintptr_t target) { paint_target_ = target; }
  void ReformatCurrentDocument();

  // Interaction.

  /// Made on first use.
  SpatialNavigationHandler* GetSpatialNavigationHandler();
  SpatialNavigationHandler* FindSpatialNavigationHandler() const { return spatial_navigation_.get(); }
  void CycleLinks(bool forward);
  void CycleHeadings(bool forward);
  void CycleElements(bool forward);
  /// Selects the next occurrence and scrolls to it.
  bool FindText(WideView text, const TextSearchOptions& options, bool advance);
  /// Marks every occurrence and steps to the next.
  bool SearchText(WideView text, const TextSearchOptions& options);
  void ResetTextSearch() override { text_search_.Restart(); }
  bool IsSpatialNavigationEnabled() const { return spatial_navigation_enabled_; }
  void SetSpatialNavigationEnabled(bool enabled) { spatial_navigation_enabled_ = enabled; }
  bool IsInAccessKeyMode() const { return access_key_mode_; }
  void SetAccessKeyMode(bool on) { access_key_mode_ = on; }

  // The embedder's window.

  void NotifyPositionHint(Point position) { GetListener().OnPositionHint(commander_, position); }
  void NotifyHoverRects(const Rect& box, const Rect& paragraph) override {
    GetListener().OnHoverRects(commander_, box, paragraph);
  }
  void NotifyViewportChanged(const ViewportReport& report) override {
    GetListener().OnViewportChanged(commander_, report);
  }
  Size QueryScreenSize() override { return GetListener().GetScreenSize(commander_); }
  void NotifyAccessKeyAdded(HtmlElement& element, char16_t key) override {
    GetListener().OnAccessKeyAdded(commander_, element, key);
  }
  void NotifyAccessKeyRemoved(char16_t key) override { GetListener().OnAccessKeyRemoved(commander_, key); }
  void NotifyHandheldDocument(bool handheld) override { GetListener().OnHandheldDocument(commander_, handheld); }
  /// Also forgets the element as the target of an open context menu.
  void NotifyElementLeft(HtmlElement& element) override;
  Point QueryOuterGeometry() { return GetListener().GetOuterPosition(commander_); }
  void SetOuterPosition(Point position) { GetListener().OnMoveWindow(commander_, position); }
  Size GetOuterSize() override { return GetListener().GetOuterSize(commander_); }
  void SetOuterSize(Size size) override { GetListener().OnResizeWindow(commander_, size); }
  void RaiseWindow() { GetListener().OnRaiseWindow(commander_); }
  void LowerWindow() { GetListener().OnLowerWindow(commander_); }

  // Scripts and openers.

  bool IsScriptingDisabled() const { return scripting_disabled_; }
  void SetScriptingDisabled(bool disabled) { scripting_disabled_ = disabled; }
  bool AreScriptsSuspended() const { return scripts_suspended_; }
  void SetScriptsSuspended(bool suspended);
  void SetOpener(Tab* opener);
  Tab* GetOpenerWindow() const;
  void SetOpenerFrame(Tab* opener, int frame_id, bool take_document_url);
  FramesDocument* GetTopDocumentOfOpener(bool require_document) const;
  const Url& GetOpenerDocumentUrl() const { return opener_document_url_; }

  // Saving and handing off.

  Status SaveDocument(const Url& url, bool with_files, WideView path);
  WideString GetSuggestedFileName(const Url& url) const;
  void OnDownloadRequest(const Url& url, DownloadRequest::Kind kind = DownloadRequest::Kind::NoViewer,
                         WideView folder = {});
  void HandOffUrl(const Url& url);
  bool OpenDownloadedFile(WideView path);
  /// Gives a mailto: address to the embedder.
  void ReportUrlShown(const Url& url);

 private:
  class ViewListener;

  void ReadPreferences();
  void MoveInHistory(int step);
  void KeepHistoryRange(int first, int last);
  void OnLoadingFinishedMessage(LoadResult result);
  void ReportProgress();
  void ReportStatusText();
  void Cycle(FocusCycle cycle, bool forward);
  void AutoScroll();

  const int id_;
  DisplayWindow& platform_view_;
  WindowCommander& commander_;
  std::unique_ptr<MessageHandler> message_handler_;
  std::unique_ptr<PaintDevice> paint_device_;
  std::unique_ptr<DocumentManager> doc_manager_;
  std::unique_ptr<SpatialNavigationHandler> spatial_navigation_;
  std::unique_ptr<ViewListener> view_listener_;
  WindowType type_ = WindowType::Normal;
  WideString name_;
  Weak<Tab> opener_;
  Weak<Tab> opener_of_frame_;
  int opener_frame_id_ = -1;
  Url opener_document_url_;

  int current_history_number_ = 0;
  int first_history_number_ = 1;
  int last_history_number_ = 0;
  bool history_range_dirty_ = false;

  WindowLoadingState loading_state_ = WindowLoadingState::Idle;
  OfflineState offline_state_ = OfflineState::Online;
  bool loading_ = false;  ///< From OnLoadingStarted to OnLoadingFinished; the reports of both follow as messages.
  std::unordered_set<UrlId> requested_urls_;
  ProgressState progress_state_ = ProgressState::None;
  LoadingInformation progress_;
  int64_t transferred_bytes_ = 0;
  uint32_t content_context_ = 0;
  WideString title_;
  bool title_update_posted_ = false;
  Url favicon_url_;
  Ref<ImageLoader> favicon_loader_;
  SecurityLevel security_level_ = SecurityLevel::Unknown;
  WideString security_text_;
  std::optional<WideString> script_status_;
  std::optional<WideString> default_status_;
  bool hover_status_shown_ = false;
  CursorShape cursor_ = CursorShape::Arrow;
  std::optional<CursorShape> document_cursor_;

  int scale_ = 100;
  int text_scale_ = 100;
  int flex_root_max_width_ = 0;
  ImageMode image_mode_ = ImageMode::All;
  DocumentViewMode document_mode_;
  LayoutMode layout_mode_ = LayoutMode::Normal;
  NarrowString forced_encoding_;
  TextSearchRecord text_search_;
  bool automatic_layout_mode_ = false;
  bool screen_scale_layout_ = false;
  bool show_scrollbars_ = true;
  bool limit_paragraph_width_ = false;
  uintptr_t paint_target_ = 0;
  bool layout_flag_ = true;
  bool spatial_navigation_enabled_ = true;
  bool access_key_mode_ = false;
  bool wants_new_wml_context_ = false;
  bool scripting_disabled_ = false;
  bool scripts_suspended_ = false;
};

}  // namespace torvi
