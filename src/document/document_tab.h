#pragma once

#include <cstdint>

#include "foundation/containers/weak.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"
#include "platform/geometry.h"

namespace torvi {

class HtmlElement;
class Url;
enum class CursorShape : uint8_t;
enum class DocumentViewMode : uint8_t;

/// The zoom limits that a page asks for, in percent; 0 where it names none.
struct ViewportReport {
  int initial_scale = 0;
  int minimum_scale = 0;
  int maximum_scale = 0;
  bool user_scalable = true;
  bool declared = false;
};

/// The tab that shows a document, as the page's tree, focus, pointer, controls and layout report to it: the title and
/// the status line, the pointer's shape, the zoom and the text search, what the embedder hears of the page and its
/// viewport, and the screen it is on; and the user's choices that a page is parsed and laid out with. A Weak pointer to
/// it lets go when the tab goes.
class DocumentTab : public WeakTarget {
 public:
  /// The address of the page that the tab shows, or of the one that it loads while it shows none yet.
  virtual Url GetCurrentUrl() const = 0;
  /// The page's title may have changed; when `deferred`, the tab reads it from the message loop.
  virtual void UpdateTitle(bool deferred) = 0;
  /// Shows a hovered or focused link; without arguments, takes that away.
  virtual void UpdateStatusText(WideView text = {}, WideView fragment = {}, WideView title = {}) = 0;
  virtual void SetCursor(CursorShape shape, bool from_document) = 0;
  /// Gives the pointer back the shape that the page's state calls for.
  virtual void ResetDocumentCursor() = 0;
  virtual void SetScale(int percent) = 0;
  /// Zooms in or out by `step` percent, from the message loop.
  virtual void PostZoomStep(int step) = 0;
  /// Goes one step back in the history, from the message loop.
  virtual void PostHistoryBack() = 0;
  /// The page has changed under the text search, which starts again.
  virtual void ResetTextSearch() = 0;
  /// The box under the pointer and its line or block, in the top document, for the embedder to zoom to.
  virtual void NotifyHoverRects(const Rect& box, const Rect& paragraph) = 0;
  /// The page has declared its viewport, or the tab shows a page that has none.
  virtual void NotifyViewportChanged(const ViewportReport& report) = 0;
  /// The size of the screen that the tab is shown on, in pixels, as media queries see it.
  virtual Size QueryScreenSize() = 0;
  /// The size of the window that the tab is shown in, as the embedder gives it; empty when it gives none.
  virtual Size GetOuterSize() = 0;
  /// Asks the embedder to give the window that size.
  virtual void SetOuterSize(Size size) = 0;
  /// A condition, such as running out of memory, that the tab reports once its load ends.
  virtual void RecordStatusCondition(Status status) = 0;

  /// The page has given an element an access key, or taken one away.
  virtual void NotifyAccessKeyAdded(HtmlElement& element, char16_t key) = 0;
  virtual void NotifyAccessKeyRemoved(char16_t key) = 0;
  /// Whether the top document was made for handhelds, told once: by its DOCTYPE, or by its first element when it has
  /// none that says so.
  virtual void NotifyHandheldDocument(bool handheld) = 0;
  /// An element has left the page, so that the embedder lets go of it.
  virtual void NotifyElementLeft(HtmlElement& element) = 0;

  /// The charset that the user has chosen for pages; empty when the pages' own are used.
  virtual const NarrowString& GetForcedEncoding() const = 0;
  /// Whose style sheets the user reads pages with.
  virtual DocumentViewMode GetDocumentMode() const = 0;
  /// The tab shows a part of a MIME document, such as a mail message.
  virtual bool HasContextContent() const = 0;
  /// "FlexRoot Max Width": the virtual width of a desktop layout, or 0.
  virtual int GetFlexRootMaxWidth() const = 0;

 protected:
  ~DocumentTab() = default;
};

}  // namespace torvi
