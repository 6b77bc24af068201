#pragma once

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "browsing/documents/active_frames.h"
#include "browsing/documents/display_mode_settings.h"
#include "browsing/documents/document.h"
#include "browsing/documents/document_links.h"
#include "browsing/documents/document_loading.h"
#include "browsing/documents/document_pages.h"
#include "browsing/documents/document_scripting.h"
#include "browsing/documents/frameset_layout.h"
#include "browsing/documents/reflow_scheduler.h"
#include "browsing/documents/view_position.h"
#include "browsing/frames/frame_element.h"
#include "browsing/frames/frame_tree.h"
#include "browsing/navigation/navigation_options.h"
#include "browsing/tabs/window_listeners.h"
#include "document/document_parts.h"
#include "document/layout_mode.h"
#include "document/link_target.h"
#include "document/media_type.h"
#include "foundation/messages/message_handler.h"
#include "foundation/status.h"
#include "images/inline_kind.h"

namespace torvi {

class DocumentForms;
class DocumentSelection;
class DocumentProfile;
class DomEnvironment;
class EsThread;
class FormSubmitConfirmation;
class FrameElement;
class HtmlDocument;
class HtmlElement;
class InlineImageRef;
class InlineLoader;
class InlineLoadListener;
class LayoutWorkplace;
class LogicalDocument;
class PageList;
class ScriptScheduler;
struct StopOptions;
struct InputAction;
struct LayoutPage;
enum class Action;
enum class RenderingSetting;

/// How much of itself a document that is not shown gives back: its layout, which it makes again when it is shown, or
/// everything, after which it must be loaded again.
enum class FreeExtent { Layout, Everything };

/// Whether a document that failed as XML is parsed again as HTML at once or from the message loop.
enum class Reparse { Now, FromMessageLoop };

/// What becomes of a document that history leaves ("History Navigation Mode").
enum class HistoryNavigationMode { Automatic = 1, Compatible = 2, Fast = 3 };

/// The history navigation modes that scripts have asked a document for; Automatic where none asked.
struct HistoryModeRequests {
  /// The user's own script, through the browser object; it outranks the preference.
  HistoryNavigationMode user_script = HistoryNavigationMode::Automatic;
  /// The page, through history.navigationMode; the preference outranks it.
  HistoryNavigationMode page = HistoryNavigationMode::Automatic;
};

/// The document of one frame, or of a whole tab. It owns the element tree, the frames inside it, its inline loads and
/// its script environment, and drives loading, reflow, painting and events for them.
///
/// It shows either a body, through its HtmlDocument, or a frameset. Running out of memory is raised.
class FramesDocument final : public Document, public DocumentParts, public MessageObject {
 public:
  FramesDocument(DocumentManager& manager, const Url& url, Size view_size, int frame_id, bool plugin_wrapper = false);
  ~FramesDocument() override;

  // The parts of the document. Each is null until the document has come that far.

  LogicalDocument* GetLogicalDocument() const override { return logical_document_.get(); }
  DocumentProfile* GetProfile() const override;
  LayoutWorkplace* GetLayoutWorkplace() const override;
  HtmlElement* GetDocRoot() const override;
  HtmlDocument* GetHtmlDocument() const override { return html_document_.get(); }
  PageInteraction* GetInteraction() const override;
  const DocumentView& GetView() const override { return *this; }
  DocumentEvents& GetEvents() override { return *this; }
  /// The script environment, made when the first script or handler needs it.
  DocumentScripting& GetScripts() override { return scripts_; }
  const DocumentScripting& GetScripts() const { return scripts_; }
  DocumentForms& GetForms() const override { return *forms_; }
  FramesDocument& GetFramesDocument() override { return *this; }
  std::unique_ptr<CanvasBackend> CreateCanvasBackend(HtmlElement& canvas) override;
  InlineLoader& GetInlineLoader() const { return *inline_loader_; }
  /// Focus, hover and selection, across the frames.
  DocumentSelection& GetSelection() const override { return *selection_; }
  /// The layout mode, zoom and image mode that the document is shown in.
  DisplayModeSettings& GetDisplayMode() const override { return *display_mode_; }
  /// The frames inside the document: its frameset or its inline frames.
  FrameTree& GetFrameTree() const override { return *frames_; }
  FrameElement* FindFrameByElement(const HtmlElement& element) const override;

  // Address and identity.

  /// The address that the data really came from.
  Url GetUrl() const override;
  void SetUrl(const Url& url);
  /// A blank page that was given another address, by a script of the page that reached it, still shows its
  /// scripts that it began as "about:blank".
  bool HasBlankOrigin() const { return blank_origin_; }
  /// For per-host preferences; empty when the address has no host.
  WideView GetHostName() const override;
  WideString GetTitle() const;
  WideString GetDescription() const;
  /// The address behind a refresh timer's target; empty when it is not this document's.
  Url GetUrlForRepresentation(UrlId id) const;
  /// True for the generated page around an image or plug-in content, where an empty src means the document itself.
  bool IsWrapper() const override { return is_wrapper_; }
  bool IsPluginWrapper() const override { return plugin_wrapper_; }
  bool IsImageDocument() const;

  // Being shown, cached and freed.

  void SetAsCurrentDocument(bool current);
  /// Gives memory back. False when the document is busy.
  bool Free(FreeExtent extent);
  void CreateLogicalDocument();
  void DeleteFrames();
  /// A FRAMESET replaces the body that the parser had begun.
  void DeleteHtmlDocument() override;
  /// Whether frames were allowed when the document chose between its frameset and its body.
  bool WasBuiltWithFrames() const { return built_with_frames_; }
  /// The document is to be loaded again from `url`: its tree, its frames and its scripts go.
  void ResetForReload(const Url& url);
  /// Whether the stored data cannot serve to show the document again.
  bool NeedsReload(ExpirySetting expiry) const;
  bool IsBeingDeleted() const override { return teardown_ == Teardown::Deleting; }
  /// Free is giving memory back, and has not come to taking the tree down.
  bool IsBeingFreed() const override { return teardown_ == Teardown::Freeing; }
  /// What becomes of the document when history leaves it: what scripts asked, else the preference, else Compatible
  /// when a handler took the load event of its frame.
  HistoryNavigationMode GetHistoryNavigationMode() const;
  HistoryModeRequests& GetHistoryModeRequests() { return history_mode_requests_; }

  // Loading and parsing.

  /// False when the document had been parsed already.
  bool StartParsing();
  /// From the first data to the load event: feeding the parser, stopping, the end-of-load work and the icon.
  DocumentLoading& GetLoadProgress() const override { return *loading_; }
  /// A META has named the charset, which the address now carries: the parse starts again from the data.
  void Redecode();
  /// Parses the text of a failed XML document as HTML.
  void ReparseAsHtml(Reparse when);
  std::unique_ptr<DocumentTransformation> StartTransformation(LogicalDocument& document, const Url& stylesheet,
                                                              XmlTokenHandler& xml_output,
                                                              XmlDocumentSourceListener& listener) override;
  bool IsForcedHtml() const override { return force_html_; }
  bool IsParseComplete() const override;
  void SetRecreateDocument() override;
  WmlContext* GetWmlContext() const override;
  void CreateWmlContext() override;
  void CheckRefresh() override;
  void StartRefresh();
  /// The document asked, on leaving its frame, to be freed at the next housekeeping.
  bool IsUnloadDeferred() const { return deferred_unload_; }
  /// The frame that shows the document is hidden, so that the document takes no part in loading and layout.
  bool IsHidden() const;

  // Inline loads.

  InlineLoadResult LoadInline(const Url& url, InlineKind kind, HtmlElement& element,
                              InlineLoadOptions options = {}) override;
  /// The XML parser's loads are inline loads that it listens to.
  bool StartParserLoad(const Url& url, InlineLoadListener& listener) override;
  MessageHandler* GetParserMessageHandler() const override { return GetMessageHandler(); }
  uint32_t GetConsoleWindowId() const override;
  void RemoveInlineRef(const Url& url, HtmlElement& element, InlineKind kind) override;
  bool HasPendingInlineLoads() const override;
  void ResumeOfflineLoads();

  // Notices from the element tree.

  /// Drops the element's inline frame, its inline loads and every mark that names it.
  void OnElementRemoved(HtmlElement& element) override;
  void OnElementLayoutRemoved(HtmlElement& element) override;
  void UpdateVisitedLinks(const Url& url);

  // Reflow and layout mode.

  ReflowScheduler& GetReflowRequests() override { return reflow_scheduler_; }
  /// What the DocumentManager does with MSG_REFLOW.
  Status HandleReflowMessage();
  Status Reflow(ReflowOptions options = {}) override;
  bool IsReflowing() const override { return reflowing_; }
  bool IsLayoutPending() const;
  void OnAvailableWidthChanged();
  void SetTextScale(int percent);
  /// Takes over the window's image mode, document mode and zoom.
  void SetDisplaySettings();

  // Size and position.

  /// How far the document reaches, the size that it is laid out for and where its view is.
  ViewPosition& GetViewPosition() const override { return *view_position_; }
  /// The view has scrolled by itself.
  void OnViewScrolled(Point position) override;
  Status ScrollToFragment(WideView name);

  /// The pages of a paged medium.
  DocumentPages& GetPages() const override { return *pages_; }

  // Painting.

  /// Paints `rect`, in document coordinates. False when only the background could be drawn.
  bool Display(const Rect& rect, PaintDevice& device) override;
  Status PreparePaint() override;
  void ResetView(bool mark_awaiting_data);
  /// Layout shows the element's image or background at `rect`.
  void DisplayInlineContent(HtmlElement& element, const Rect& rect, bool background, InlineImageRef* ref = nullptr,
                            bool extend = false) override;
  /// Hides the images that `rect` does not reach, so that they need not stay decoded.
  void VisitDisplayedContent(const Rect& rect);
  void SetHasBlinkingText(bool blinking) override;
  bool HasBlinkingText() const { return has_blinking_text_; }

  // Frames.

  bool IsInlineFrame() const override;
  /// The frame that shows this document; null at the top.
  FrameElement* GetFrameElement() const override;
  FramesDocument* GetParentDocument() const override;
  FramesDocument* GetTopFrameDocument() override;
  /// The nearest document, from this one up, that has a view of its own: an inline frame's or the tab's.
  FramesDocument* GetFramesetTop();
  /// False once the window holds as many frames as it may.
  bool MayAddFrame();
  /// The parser knows now whether the document has a body or a frameset.
  void BuildFramesOrBody();
  /// The element's frame, made if it has none. Null when there can be none.
  FrameElement* CreateInlineFrame(int width, int height, HtmlElement& element, InlineFrameStart start) override;
  bool CheckSiteCompatibility(const Url* url) const override;
  bool IsExternalEmbedBlocked(const Url& url) const override;
  void ApplyIframePolicy();
  /// The frameset, as it is built and fitted to the view and the layout mode.
  FramesetLayout& GetFramesetLayout() const { return *frameset_layout_; }
  /// A frame that left the document is deleted at the next housekeeping, once nothing runs in it.
  void KeepFrameForDeletion(std::unique_ptr<FrameElement> frame);

  DocumentManager* FindManagerById(int frame_id) const;
  FramesDocument* GetSubDocumentById(int frame_id);
  bool ContainsDocument(const FramesDocument& document) const;

  /// The active frame, the frame whose border is dragged and the frame to reveal.
  ActiveFrames& GetActiveFrames() const override { return *active_frames_; }
  FramesDocument* GetActiveDocument() override;
  void ActivateFrame() override;
  bool IsInFrameset() override { return GetTopFrameDocument()->GetFrameTree().IsFrameset(); }

  // Events. Scripts see an event first; unless they take it, the target's default action runs.

  bool HasEventHandler(HtmlElement* target, HtmlElement* related, DomEventType type) override;
  bool HandleEvent(DomEventType type, HtmlElement& target, HtmlElement* related = nullptr, KeyModifiers modifiers = {},
                   EsThread* thread = nullptr) override;
  void HandleMouseEvent(DomEventType type, HtmlElement& target, const PointerEvent& event,
                        HtmlElement* related = nullptr, HtmlElement* map_image = nullptr,
                        EsThread* thread = nullptr) override;
  /// True when a script took the key, so that the key bindings must leave it alone.
  bool HandleKeyEvent(DomEventType type, HtmlElement* element, Key key, KeyModifiers modifiers);
  bool HandleKeyCommand(Key key, KeyModifiers modifiers, DomEventType type, HtmlElement* element = nullptr);
  void HandleDocumentEvent(DomEventType type, EsThread* thread = nullptr) override;
  bool HandleInputAction(const InputAction& action);
  PointerResult HandleMouseAction(DomEventType type, const PointerEvent& event) override;
  void NotifySvgEvent(DomEventType type, HtmlElement& element);
  void OnFocus() override;
  void OnBlur();
  void HandleCallback(MessageId message, MessageParam par1, MessageParam par2) override;

  // Focus and selection.

  /// Whether the element has the focus, or is highlighted and is no control that a form submits by default.
  bool IsFocusedOrHighlighted(const HtmlElement& element) const override;
  /// The default action of a press.
  void StartTextSelection(Point position) override;
  void StartSelectionAtPoint(Point position) override;
  void ExtendSelectionToPoint(Point position) override;
  void RequestContextMenu(Point position, Point view_point) override;

  // Links.

  /// Where the document's links lead, and following an address from the document.
  DocumentLinks& GetLinks() const { return *links_; }
  /// A click or submit follows the link; a mouseover shows it in the status line.
  void HandleLinkEvent(const Url& url, WideView target, DomEventType type, LinkDisposition disposition = {},
                       EsThread* thread = nullptr, HtmlElement* element = nullptr) override;
  void ReportAddress(const Url& url);

  // Services.

  /// Lowers the window's security level to that of everything this document shows.
  void UpdateSecurityState();
  /// Tells the tab of the page's viewport settings.
  void ReportViewport();
  /// Writes the source of this document into `target`, as plain text. False when it has none to read.
  bool WriteSource(const Url& target);
  void NotifyPlugins();
  void PostHousekeeping() override;

 private:
  /// How far the document is being taken apart. Deleting, once reached, outranks Freeing.
  enum class Teardown { None, Freeing, Deleting };

  void BecomeCurrent();
  void StopBeingCurrent();
  /// The page whose access keys the user was choosing from changes, so its keys no longer count.
  void EndAccessKeyMode();
  void ReleaseFocusWithin();
  void CountBlinkingText(bool shown);
  void RunHousekeeping();
  void DeleteLogicalDocument();
  void SetUpInlineFrame(int frame_id);
  void RemoveFrameOf(HtmlElement& element);
  void ReflowFrameset(bool rebuild, bool check_mode);
  Status ReflowBody(ReflowOptions options, bool check_mode);

  std::unique_ptr<DocumentForms> forms_;
  std::unique_ptr<DocumentLoading> loading_;
  std::unique_ptr<InlineLoader> inline_loader_;
  std::unique_ptr<DocumentPages> pages_;
  std::unique_ptr<LogicalDocument> logical_document_;
  std::unique_ptr<HtmlDocument> html_document_;
  std::unique_ptr<FrameTree> frames_;
  std::unique_ptr<DocumentSelection> selection_;
  std::unique_ptr<FormSubmitConfirmation> submit_confirmation_;
  std::unique_ptr<DisplayModeSettings> display_mode_;
  std::unique_ptr<ActiveFrames> active_frames_;
  std::unique_ptr<ViewPosition> view_position_;
  std::unique_ptr<FramesetLayout> frameset_layout_;
  std::unique_ptr<DocumentLinks> links_;
  DocumentScripting scripts_;
  ReflowScheduler reflow_scheduler_;

  int busy_count_ = 0;
  Teardown teardown_ = Teardown::None;
  HistoryModeRequests history_mode_requests_;

  const bool plugin_wrapper_;
  bool is_wrapper_ = false;
  bool force_html_ = false;
  bool built_with_frames_ = true;
  bool was_undisplayed_ = false;
  bool blank_origin_ = false;
  bool awaiting_data_ = false;
  bool has_blinking_text_ = false;
  bool housekeeping_posted_ = false;
  bool deferred_unload_ = false;
  bool reflowing_ = false;
};

}  // namespace torvi
