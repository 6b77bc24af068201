#pragma once

#include "platform/geometry.h"

namespace torvi {

class DocumentParts;
class HtmlElement;
class PaintDevice;
class Url;

/// The frame that shows a document, as layout and style see it: the FRAME, IFRAME or OBJECT of the document around
/// it, how the frame takes its size, and the view that an inline frame's box places and sizes. Positions are in screen
/// pixels, counted from the root of the frame tree unless said otherwise.
class DocumentFrame {
 public:
  /// The document whose frame tree holds the frame.
  virtual DocumentParts& GetOwnerParts() const = 0;
  /// The document that the frame shows now; null before it has one.
  virtual DocumentParts* GetCurrentParts() const = 0;
  /// An IFRAME, or an OBJECT or IMG that shows a document, rather than a frame of a frameset.
  virtual bool IsInlineFrame() const = 0;
  /// Null for the inline root and a grid row, and once the element has left the document.
  virtual HtmlElement* GetElement() const = 0;
  /// The address that the element names.
  virtual Url GetSourceUrl() const = 0;
  /// The frame takes its size from its document, which tells the element's box of changes.
  virtual bool IsInReplacedContent() const = 0;
  virtual void SetInReplacedContent(bool inside) = 0;
  virtual int GetAbsX() const = 0;
  virtual int GetAbsY() const = 0;

  /// Relative to the parent node.
  virtual const Rect& GetRect() const = 0;
  virtual void SetPosition(Point position) = 0;
  /// With `reflow`, the frame's document is laid out for the new size.
  virtual void SetSize(int width, int height, bool reflow) = 0;
  /// The size in document units.
  virtual void SetDocumentSize(Size size) = 0;
  /// The size that frameset layout gave, before the frame grew to fit its document; for an inline frame, the size
  /// that it was made with.
  virtual Size GetNaturalSize() const = 0;
  /// Null for a frame that has no view of its own: a frameset, or one whose owner is not shown.
  virtual PaintDevice* GetVisualDevice() const = 0;
  /// Shows or hides the views of the frame and the frames inside it, where the nodes are.
  virtual void UpdateVisualDevices(bool show) = 0;

 protected:
  ~DocumentFrame() = default;
};

}  // namespace torvi
