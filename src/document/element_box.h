#pragma once

namespace torvi {

class DocumentRendering;
class FramesDocument;
class HtmlElement;
class LayoutProperties;
struct Rect;

/// The rectangles that ElementBox::GetRect can give. Scripts see these numbers.
enum class RectKind { Bounding = 0, Enclosing = 1, Client = 2, Content = 3, Offset = 4, Scroll = 5, Border = 6 };

/// An element's box as the folders below layout see it: its size and rectangles, the style that it was laid out with
/// and what it shows. The element owns it; layout's boxes are element boxes.
class ElementBox {
 public:
  virtual ~ElementBox() = default;

  /// Of the border box; for an inline box, of the rectangle around its fragments.
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  /// A rectangle of the box in document coordinates; false if it has none. The offsets limit a text to a part.
  virtual bool GetRect(FramesDocument& frames_doc, RectKind kind, Rect& rect, int text_start = 0,
                       int text_end = -1) = 0;
  /// The computed style as of the last reflow. A text box has its parent's.
  virtual const LayoutProperties& GetLaidOutStyle() const = 0;
  /// The box shows replaced content, such as an image, a plug-in or a form control, in place of its children.
  virtual bool IsReplacedContent() const = 0;
  /// The foreignObject whose HTML the box lies in, which its drawing paints; null for a box of the page.
  virtual HtmlElement* GetForeignContentRoot() const = 0;
  /// Repaints the area of the box.
  virtual void Invalidate(const DocumentRendering& document) const = 0;
};

}  // namespace torvi
