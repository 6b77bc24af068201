#pragma once

#include "foundation/containers/weak.h"
#include "platform/geometry.h"

namespace torvi {

class DocumentCanvas;
class DocumentTab;
class MessageHandler;
class PaintDevice;
class Url;

/// The view that shows a document, as layout, style and painting see it: the paint device, the size that the document
/// is laid out for and where the view has scrolled to. Sizes and positions are in document units. A Weak pointer to it
/// lets go when the document goes.
class DocumentView : public WeakTarget {
 public:
  /// Null in a frameset's own frame nodes, which have no view.
  virtual PaintDevice* GetVisualDevice() const = 0;
  /// The same device as the element tree draws on it; null when GetVisualDevice is.
  virtual DocumentCanvas* GetCanvas() const = 0;
  virtual int GetViewWidth() const = 0;
  virtual int GetViewHeight() const = 0;
  /// The view's own while the document is current; else where the view was when the document left it.
  virtual Point GetScrollPosition() const = 0;
  /// True while the document is shown, not merely kept in history.
  virtual bool IsCurrent() const = 0;
  /// True for the document of a tab's top frame, which no frame of another document shows.
  virtual bool IsTopDocument() const = 0;
  /// The tab whose view this is; null for a document that no tab shows.
  virtual DocumentTab* GetTab() const = 0;
  /// The address that the view was asked to show; DocumentRendering::GetUrl follows redirections.
  virtual const Url& GetDocumentUrl() const = 0;
  /// The message queue of the frame that shows the document, where its loads and timers report.
  virtual MessageHandler* GetMessageHandler() const = 0;

  int GetScrollX() const { return GetScrollPosition().x; }
  int GetScrollY() const { return GetScrollPosition().y; }
  Rect GetViewRect() const { return Rect::At(GetScrollPosition(), {GetViewWidth(), GetViewHeight()}); }

 protected:
  ~DocumentView() = default;
};

}  // namespace torvi
