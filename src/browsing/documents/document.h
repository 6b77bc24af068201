#pragma once

#include "browsing/tab.h"
#include "document/document_events.h"
#include "document/document_view.h"
#include "document/dom_event_type.h"
#include "document/link_target.h"
#include "foundation/containers/weak.h"
#include "foundation/strings/wide_string.h"
#include "platform/geometry.h"
#include "prefs/input/pointer_event.h"
#include "url/url.h"

namespace torvi {

class ActiveFrames;
class DocumentManager;
class FramesDocument;
class MessageHandler;
class PaintDevice;
class Tab;

/// Ties a document to the frame that shows it: its address, the view's size and position, and pointer drags.
class Document : public DocumentView, public DocumentEvents {
 public:
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  virtual ~Document();

  DocumentManager* GetDocManager() const { return &manager_; }
  Tab* GetTab() const override;
  PaintDevice* GetVisualDevice() const override;
  DocumentCanvas* GetCanvas() const override;
  MessageHandler* GetMessageHandler() const override;
  bool IsTopDocument() const override;
  int GetFrameId() const { return frame_id_; }
  bool IsCurrent() const override { return is_current_; }

  const Url& GetDocumentUrl() const override { return url_; }

  /// The size that the document is laid out for, in document units.
  int GetViewWidth() const override { return view_size_.width; }
  int GetViewHeight() const override { return view_size_.height; }
  /// Stores a size without any reflow, for layout that tries a frame at another size.
  void StoreViewSize(Size size) { view_size_ = size; }
  Point GetScrollPosition() const override;

  /// Pointer actions of the view. `event.position` is relative to the view here, in document units.
  PointerResult OnMouseDown(PointerEvent event) override;
  PointerResult OnMouseMove(PointerEvent event, bool button_down) override;
  PointerResult OnMouseUp(PointerEvent event) override;
  PointerResult OnMouseWheel(PointerEvent event, bool horizontal) override;
  bool IsClickAfterDrag() const override { return click_after_drag_; }
  /// The document in which a selection is being dragged, in any window.
  static Document* GetDragDocument();

  void FocusView() override;

  /// The frames that the user is at, among them the one whose border the pointer drags.
  virtual ActiveFrames& GetActiveFrames() const = 0;
  virtual PointerResult HandleMouseAction(DomEventType type, const PointerEvent& event) = 0;
  virtual void StartSelectionAtPoint(Point position) = 0;
  virtual void ExtendSelectionToPoint(Point position) = 0;

 protected:
  Document(DocumentManager& manager, const Url& url, Size view_size, int frame_id);

  void SetCurrent(bool current);
  void ReplaceUrl(const Url& url);
  void ResetMouseState();
  /// Starts a selection at `position`; when `deferred`, only if the pointer moves before it is released.
  void BeginDrag(Point position, bool deferred);

 private:
  enum class Drag { None, Pending, Selecting, FrameBorder };

  DocumentManager& manager_;
  Url url_;
  UrlInUse unique_mark_;   ///< An address that cannot be loaded again keeps its data for the document's life.
  UrlInUse current_mark_;  ///< Held while the document is shown.
  Size view_size_;
  Point last_scroll_position_{};
  Point press_position_{};
  int frame_id_;
  Drag drag_ = Drag::None;
  bool drag_moved_ = false;
  bool click_after_drag_ = false;
  bool is_current_ = false;
};

}  // namespace torvi
