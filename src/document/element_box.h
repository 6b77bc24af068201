#pragma once

#include <cstdint>
#include <optional>

namespace torvi {

class DocumentRendering;
class FormObject;
class DocumentParts;
class HtmlElement;
class LayoutProperties;
struct InputAction;
struct Rect;
enum class CssKeyword : uint16_t;
enum class LayoutAncestor : uint8_t;

/// The rectangles that ElementBox::GetRect can give. Scripts see these numbers.
enum class RectKind { Bounding = 0, Enclosing = 1, Client = 2, Content = 3, Offset = 4, Scroll = 5, Border = 6 };

/// An element's box as the folders below layout see it: its size and rectangles, the style that it was laid out with,
/// what it shows, and the marks that have it laid out again. The element owns it; every element box is one of layout's
/// boxes, which layout reads as its own (HtmlElement::layout_box).
class ElementBox {
 public:
  virtual ~ElementBox() = default;

  /// Of the border box; for an inline box, of the rectangle around its fragments.
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  /// A rectangle of the box in document coordinates; false if it has none. The offsets limit a text to a part.
  virtual bool GetRect(DocumentParts& frames_doc, RectKind kind, Rect& rect, int text_start = 0, int text_end = -1) = 0;
  /// The same in the coordinates of the layout that the box lies in: the document's, or for the HTML inside a
  /// foreignObject, the CSS pixels of the block that the drawing shows.
  virtual bool GetLayoutRect(DocumentParts& frames_doc, RectKind kind, Rect& rect, int text_start = 0,
                             int text_end = -1) = 0;
  /// The part of the box that is in view, in document coordinates, when nothing painted after it lies on it; none
  /// when something does, or when none of it is in view.
  virtual std::optional<Rect> GetVisibleRect(DocumentParts& frames_doc) = 0;
  /// The computed style as of the last reflow. A text box has its parent's.
  virtual const LayoutProperties& GetLaidOutStyle() const = 0;
  /// The box shows replaced content, such as an image, a plug-in or a form control, in place of its children.
  virtual bool IsReplacedContent() const = 0;
  /// The foreignObject whose HTML the box lies in, which its drawing paints; null for a box of the page.
  virtual HtmlElement* GetForeignContentRoot() const = 0;
  /// Repaints the area of the box.
  virtual void Invalidate(const DocumentRendering& document) const = 0;

  /// The form control that the box shows; null if it shows none.
  virtual FormObject* GetFormObject() const = 0;
  /// A caption, row group, row, cell or column of a table, or a table.
  virtual bool IsTablePart() const = 0;
  /// Whether the box is the ancestor of kind `wanted` that lays out `descendant`, an element below the box's own.
  virtual bool LaysOut(const HtmlElement& descendant, LayoutAncestor wanted) const = 0;
  /// The keyword of the cursor that the laid-out style asks for over the box.
  virtual CssKeyword GetCursor() const = 0;
  /// Hands a key or wheel action to a box that scrolls its overflow. False if the box does not scroll, or did not
  /// take the action.
  virtual bool OnScrollAction(InputAction& action) = 0;

  /// Set on a box when it or a descendant changed; the next layout lays it out again.
  virtual void SetNeedsLayout() = 0;
  /// The element's text or something that the content shows has changed: lay the box out again.
  virtual void MarkContentDirty(DocumentRendering& document) = 0;
  /// Forgets what was measured, as when pictures are turned off or on. True asks the caller to mark the element dirty.
  virtual bool RecheckLayout(DocumentRendering& document) = 0;
  /// Must be called before the box of a document that lives on is deleted.
  virtual void Remove(DocumentRendering* document) = 0;
};

/// Whether the element is an SVG foreignObject, whose HTML children are laid out apart from the page, as a block of
/// the foreignObject's size that the drawing paints in its own user space. Its box has no parent box, and is nobody's
/// child box.
bool IsForeignContentRoot(const HtmlElement& element);

}  // namespace torvi
