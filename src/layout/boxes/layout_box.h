#pragma once

#include <cstdint>
#include <vector>

#include "document/element_box.h"
#include "document/html_element.h"
#include "layout/cascade/style_ref.h"
#include "platform/geometry.h"
#include "style/keyword_values.h"

namespace torvi {

class Container;
class DocumentRendering;
class FormObject;
class DocumentParts;
class HtmlElement;
class InlineContentBox;
class LayoutContent;
class ScrollableContainer;
class StackingContext;
class TableContent;
class TextBox;
class VerticalBox;

enum class BoxKind : uint8_t {
  Text,
  LineBreak,
  /// A table column or column group, which is not laid out.
  TableColumn,
  /// An inline element whose content flows in its block's lines.
  Inline,
  /// The kinds from here on are VerticalBoxes.
  InlineBlock,
  Block,
  Float,
  AbsolutePositioned,
  TableCaption,
  TableRowGroup,
  TableRow,
  TableCell,
};

/// An element's representative in layout and painting. The element owns it, and the box tree is the element tree:
/// a box's children are the boxes of its element's children.
class LayoutBox : public ElementBox {
 public:
  LayoutBox(const LayoutBox&) = delete;
  LayoutBox& operator=(const LayoutBox&) = delete;
  ~LayoutBox() override;

  /// Boxes count towards the memory of cached documents.
  static void* operator new(size_t size);
  static void operator delete(void* box, size_t size);

  HtmlElement* GetElement() const { return element_; }
  BoxKind kind() const { return kind_; }

  /// The computed style as of the last reflow. A text box has its parent's.
  const LayoutProperties& style() const { return *style_; }
  const LayoutProperties& GetLaidOutStyle() const override { return *style_; }
  const StyleRef& style_ref() const { return style_; }
  virtual void SetStyle(StyleRef style) { style_ = std::move(style); }

  LayoutBox* ParentBox() const;
  LayoutBox* FirstChildBox() const;
  LayoutBox* NextSiblingBox() const;
  /// The nearest ancestor that is a VerticalBox and lays this box out; this box's coordinates are relative to its
  /// border box.
  VerticalBox* LayoutParent() const;

  bool IsTextBox() const { return kind_ == BoxKind::Text; }
  bool IsLineBreakBox() const { return kind_ == BoxKind::LineBreak; }
  /// The sides that a line break keeps clear of: its element's clear attribute where it has one, over the style's.
  Clear GetBreakClear() const;
  bool IsInlineContentBox() const { return kind_ == BoxKind::Inline; }
  bool IsInlineBlockBox() const { return kind_ == BoxKind::InlineBlock; }
  bool IsVerticalBox() const { return kind_ >= BoxKind::InlineBlock; }
  /// Block-level, whether in the flow, floating or absolutely positioned.
  bool IsBlockBox() const { return kind_ >= BoxKind::Block && kind_ <= BoxKind::AbsolutePositioned; }
  bool IsFloatingBox() const { return kind_ == BoxKind::Float; }
  bool IsAbsolutePositionedBox() const { return kind_ == BoxKind::AbsolutePositioned; }
  bool IsTableCaptionBox() const { return kind_ == BoxKind::TableCaption; }
  bool IsTableRowGroupBox() const { return kind_ == BoxKind::TableRowGroup; }
  bool IsTableRowBox() const { return kind_ == BoxKind::TableRow; }
  bool IsTableCellBox() const { return kind_ == BoxKind::TableCell; }
  bool IsTableColumnBox() const { return kind_ == BoxKind::TableColumn; }
  bool IsTablePart() const final { return kind_ >= BoxKind::TableCaption || IsTableColumnBox() || GetTableContent(); }
  bool LaysOut(const HtmlElement& descendant, LayoutAncestor wanted) const final;
  bool IsPositionedBox() const;
  /// The nearest positioned or translucent inline element of the same block, from this box outwards.
  const InlineContentBox* GetInlineLayer() const;
  bool IsFixedPositionedBox() const;
  /// Painted from its stacking context rather than with the flow: positioned or translucent.
  bool IsZElement() const { return z_element_; }

  /// Null unless the box is of that class.
  VerticalBox* AsVerticalBox();
  const VerticalBox* AsVerticalBox() const;
  InlineContentBox* AsInlineContentBox();
  TextBox* AsTextBox();

  /// Null unless the box is the root or has a z-index or opacity.
  virtual StackingContext* GetStackingContext() const { return nullptr; }

  /// Null unless the box has content of that kind.
  LayoutContent* GetContent() const;
  Container* GetContainer() const;
  TableContent* GetTableContent() const;
  ScrollableContainer* GetScrollableContainer() const;
  FormObject* GetFormObject() const final;
  bool IsReplacedContent() const override;
  bool IsImageContent() const;

  /// Of the border box; for an inline box, of the rectangle around its fragments.
  int GetWidth() const override { return 0; }
  int GetHeight() const override { return 0; }
  /// A rectangle of the box in document coordinates; false if it has none. The offsets limit a text to a part.
  /// Inside a foreignObject, it is the rectangle round the area where the drawing shows the box.
  bool GetRect(DocumentParts& frames_doc, RectKind kind, Rect& rect, int text_start = 0, int text_end = -1) override;
  bool GetLayoutRect(DocumentParts& frames_doc, RectKind kind, Rect& rect, int text_start = 0,
                     int text_end = -1) override;
  std::optional<Rect> GetVisibleRect(DocumentParts& frames_doc) override;
  /// The same with one rectangle for each line that the box is on.
  bool GetRectList(DocumentParts& frames_doc, RectKind kind, std::vector<Rect>& rects);

  void MarkContentDirty(DocumentRendering& document) override;
  CssKeyword GetCursor() const final;
  bool OnScrollAction(InputAction& action) final;
  bool RecheckLayout(DocumentRendering& document) override;
  /// Called after the pass for elements given to LayoutWorkplace::AddDirtyElement.
  virtual void OnInlineLoaded(DocumentRendering& document);
  /// The width of the text column changed. True asks the caller to mark the element dirty.
  bool OnAvailableWidthChanged() const { return GetContainer() != nullptr; }
  void Remove(DocumentRendering* document) final;
  /// The foreignObject whose HTML the box lies in, which its drawing paints; null for a box of the page.
  HtmlElement* GetForeignContentRoot() const override;
  /// Repaints the area of the box.
  void Invalidate(const DocumentRendering& document) const override;

  /// Set on a box when it or a descendant changed; layout clears it.
  bool NeedsLayout() const { return needs_layout_; }
  void SetNeedsLayout() override { needs_layout_ = true; }
  void ClearNeedsLayout() { needs_layout_ = false; }

  /// Set by its table on a cell for which the table has no column: the cell is not laid out, and to those who ask
  /// where an element is, neither it nor anything inside it has a box.
  void SetLeftOut(bool left_out) { left_out_ = left_out; }
  /// Whether this box, or the box of an element around it, is left out so.
  bool IsLeftOut() const;

  /// Facts about the box's surroundings that BoxBuilder keeps up to date.
  struct TreeFlags {
    bool has_z_descendants : 1 = false;
    bool has_float_descendants : 1 = false;
    /// The ::first-line or ::first-letter of an ancestor reaches into the box.
    bool on_first_line : 1 = false;
    bool clips_overflow : 1 = false;
    bool is_formatting_root : 1 = false;
    /// A run-in that starts the next block, and that block.
    bool runs_in : 1 = false;
    bool has_run_in : 1 = false;
  };
  const TreeFlags& tree_flags() const { return tree_flags_; }
  TreeFlags& tree_flags() { return tree_flags_; }

 protected:
  LayoutBox(BoxKind kind, HtmlElement& element, StyleRef style);
  bool StartsStackingContext() const;

 private:
  HtmlElement* element_;
  StyleRef style_;
  BoxKind kind_;
  bool needs_layout_ = true;
  bool z_element_;
  bool left_out_ = false;
  TreeFlags tree_flags_;
};

/// A box with no behaviour beyond its kind: a line break or a table column.
class BareBox : public LayoutBox {
 public:
  BareBox(BoxKind kind, HtmlElement& element, StyleRef style) : LayoutBox(kind, element, std::move(style)) {}
};

inline LayoutBox* HtmlElement::layout_box() const { return static_cast<LayoutBox*>(box_.get()); }

}  // namespace torvi
