#pragma once

namespace torvi {

class FramesDocument;
class HtmlElement;

/// The frame that shows a document, as layout and style see it: the FRAME, IFRAME or OBJECT of the document around
/// it, and how the frame takes its size. Positions are in screen pixels, counted from the root of the frame tree.
class DocumentFrame {
 public:
  /// The document whose frame tree holds the frame.
  virtual FramesDocument& GetOwner() const = 0;
  /// An IFRAME, or an OBJECT or IMG that shows a document, rather than a frame of a frameset.
  virtual bool IsInlineFrame() const = 0;
  /// Null for the inline root and a grid row, and once the element has left the document.
  virtual HtmlElement* GetElement() const = 0;
  /// The frame takes its size from its document, which tells the element's box of changes.
  virtual bool IsInReplacedContent() const = 0;
  virtual int GetAbsX() const = 0;
  virtual int GetAbsY() const = 0;

 protected:
  ~DocumentFrame() = default;
};

}  // namespace torvi
