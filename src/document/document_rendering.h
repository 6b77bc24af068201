#pragma once

#include "document/document_display_mode.h"
#include "document/document_reflow_requests.h"
#include "document/document_scrolling.h"
#include "document/document_view.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"
#include "images/inline_kind.h"
#include "platform/geometry.h"

namespace torvi {

class DocumentEvents;
class DocumentFrame;
class DocumentFrameTree;
class DocumentLoadProgress;
class DocumentProfile;
class DocumentSelection;
class HtmlDocument;
class HtmlElement;
class InlineImageRef;
class LayoutWorkplace;
class LogicalDocument;
class PaintDevice;
class PageInteraction;
class Pagination;
class Url;

/// The box tree is not fit to be walked yet; the dirty marks stay and the next reflow goes on.
inline constexpr Status STATUS_LAYOUT_INCOMPLETE{-13};

/// The choices of DocumentRendering::Reflow.
struct ReflowOptions {
  bool until_done = false;      ///< Repeat until nothing is dirty, for callers that need geometry now.
  bool rebuild_frames = false;  ///< A frameset's markup has changed.
  bool reflow_parents = false;  ///< An inline frame's size depends on the page around it.
};

/// What layout, style and painting read of the document that they lay out and paint: its parts, the layout mode it
/// has settled on, its site's rendering settings, the view it is shown in and the frame that shows it; what they ask
/// of it: loads, and reflows when the tree changes; and the two calls through which the view paints it. Each part is
/// null until the document has come that far.
class DocumentRendering {
 public:
  virtual LogicalDocument* GetLogicalDocument() const = 0;
  virtual HtmlElement* GetDocRoot() const = 0;
  virtual DocumentProfile* GetProfile() const = 0;
  virtual HtmlDocument* GetHtmlDocument() const = 0;
  /// The same page as the folders below layout reach it; null while GetHtmlDocument is.
  virtual PageInteraction* GetInteraction() const = 0;
  virtual LayoutWorkplace* GetLayoutWorkplace() const = 0;
  virtual const DocumentView& GetView() const = 0;
  /// The same document, as it raises events: a scroll, a change of focus.
  virtual DocumentEvents& GetEvents() = 0;
  /// The frame that shows the document; null at the top of a window.
  virtual DocumentFrame* GetFrameElement() const = 0;
  /// The document that holds that frame; null at the top.
  virtual DocumentRendering* GetParentDocument() const = 0;
  /// The document of the tab's top frame, which may be this one.
  virtual DocumentRendering* GetTopFrameDocument() = 0;
  /// The innermost document along the chain of active frames; this one when it has none.
  virtual DocumentRendering* GetActiveDocument() = 0;
  /// The frames inside the document: its frameset or its inline frames.
  virtual DocumentFrameTree& GetFrameTree() const = 0;
  /// Focus, hover and selection, across the frames.
  virtual DocumentSelection& GetSelection() const = 0;
  /// The frame that the element shows; null when it shows none.
  virtual DocumentFrame* FindFrameByElement(const HtmlElement& element) const = 0;
  /// The pages of a paged medium, which forced page breaks close.
  virtual Pagination& GetPages() const = 0;

  /// The layout mode and its rules, the site's rendering settings and the image mode.
  virtual DocumentDisplayMode& GetDisplayMode() const = 0;
  /// The view is narrower than the least width that the mode lays the document out at.
  bool IsNarrowerThanMinimum() const {
    return GetDisplayMode().GetMode().IsNarrowerThanMinimum(GetView().GetViewWidth());
  }
  /// The address that the data really came from.
  virtual Url GetUrl() const = 0;
  /// Whether the site's policy for inline frames lets the document show the page at `url` in one.
  virtual bool CheckSiteCompatibility(const Url* url) const = 0;
  /// Whether "Suppress External Embeds" keeps the document, a mail message, from loading `url`.
  virtual bool IsExternalEmbedBlocked(const Url& url) const = 0;
  /// For per-host preferences; empty when the address has no host.
  virtual WideView GetHostName() const = 0;
  virtual bool IsInlineFrame() const = 0;
  /// The document is being destroyed, or its tree is being taken down.
  virtual bool IsBeingDeleted() const = 0;
  /// The document is giving memory back, and has not come to taking the tree down.
  virtual bool IsBeingFreed() const = 0;
  virtual bool IsReflowing() const = 0;
  /// True while style sheets hold layout back.
  virtual bool HasPendingInlineLoads() const = 0;
  /// Lays the document out now, as far as it can be.
  virtual Status Reflow(ReflowOptions options = {}) = 0;
  /// Starts loading an image, a background or another inline resource of the element.
  virtual InlineLoadResult LoadInline(const Url& url, InlineKind kind, HtmlElement& element,
                                      InlineLoadOptions options = {}) = 0;
  /// The element no longer wants the resource at `url`, which it had asked to load as `kind`.
  virtual void RemoveInlineRef(const Url& url, HtmlElement& element, InlineKind kind) = 0;
  /// The document is the page generated around plug-in content that was opened on its own.
  virtual bool IsPluginWrapper() const = 0;
  /// Painting shows the element's image or background at `rect`, in document coordinates.
  virtual void DisplayInlineContent(HtmlElement& element, const Rect& rect, bool background,
                                    InlineImageRef* ref = nullptr, bool extend = false) = 0;
  /// Whether the element has the focus, or is highlighted and is no control that a form submits by default.
  virtual bool IsFocusedOrHighlighted(const HtmlElement& element) const = 0;
  /// Brings the layout of the document and its frames up to date before the view paints them. A layout that cannot
  /// finish yet answers STATUS_LAYOUT_INCOMPLETE, and the view puts its update off.
  virtual Status PreparePaint() = 0;
  /// Paints the part `rect` of the document, in document units, through the device of the pass that runs. False when
  /// only the canvas could be painted, because the document or its inline loads are not there yet.
  virtual bool Display(const Rect& rect, PaintDevice& device) = 0;
  /// How far the laid out document reaches, and the moves of its view.
  virtual DocumentScrolling& GetViewPosition() const = 0;
  /// How far the document has come towards its load event.
  virtual DocumentLoadProgress& GetLoadProgress() const = 0;
  /// Where the tree and style ask for the document to be laid out again.
  virtual DocumentReflowRequests& GetReflowRequests() = 0;
  /// Painting met text that blinks, or the document stopped having any, so that it is shown again and again or no more.
  virtual void SetHasBlinkingText(bool blinking) = 0;

 protected:
  ~DocumentRendering() = default;
};

}  // namespace torvi
