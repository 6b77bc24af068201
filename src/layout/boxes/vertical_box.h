#pragma once

#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "layout/boxes/layout_box.h"
#include "layout/layout_units.h"

namespace torvi {

class ListItemMarker;
class PaintDevice;
class TraversalObject;
struct LayoutContext;

/// How a width of auto is found.
enum class AutoWidth { Fill, ShrinkToFit };

/// A box that is one rectangle: a block, a float, an inline-block or replaced inline, or a part of a table.
///
/// Its parent lays it out in three steps: ComputeWidth, Layout, SetPosition. Its content does the work inside.
class VerticalBox : public LayoutBox {
 public:
  /// `content` is null for table rows and row groups.
  VerticalBox(BoxKind kind, HtmlElement& element, StyleRef style, std::unique_ptr<LayoutContent> content);
  ~VerticalBox() override;

  LayoutContent* content() const { return content_.get(); }
  /// Gives up the content, so that the element's next box can keep its widget or plug-in.
  std::unique_ptr<LayoutContent> TakeContent();

  /// The border box, relative to the border box of LayoutParent() and with any relative offset applied.
  const Rect& rect() const { return rect_; }
  int GetWidth() const final { return rect_.width; }
  int GetHeight() const final { return rect_.height; }
  /// The border box together with all that is painted outside it, in the box's own coordinates.
  Rect GetBoundingRect() const;
  /// Where the border box is in the document, with the scrolling of enclosing boxes taken into account.
  Point GetDocumentPosition() const;
  /// Where the border box is in the coordinates of an ancestor, whatever is scrolled; null stands for the root.
  Point GetOffsetFromAncestor(const VerticalBox* ancestor) const;
  /// The nearest ancestor that can clip and scroll the box. That is LayoutParent() unless the box is absolutely
  /// positioned, and null for a fixed box.
  VerticalBox* GetContainingBox() const;
  /// Whether the box stays where it is when the view scrolls.
  bool IsInFixedBox() const;
  /// The run-in element that starts the box's first line, if any.
  LayoutBox* GetRunIn() const;

  /// Percentages refer to the containing block of the last layout unless a width is given. Auto margins count as 0.
  virtual BoxEdges GetBorderWidths() const;
  virtual BoxEdges GetPadding(int containing_width) const;
  BoxEdges GetPadding() const { return GetPadding(containing_width_); }
  BoxEdges GetMargins(int containing_width) const;
  BoxEdges GetMargins() const { return GetMargins(containing_width_); }
  BoxEdges GetBorderAndPadding(int containing_width) const { return GetBorderWidths() + GetPadding(containing_width); }
  BoxEdges GetBorderAndPadding() const { return GetBorderAndPadding(containing_width_); }
  /// In the box's own coordinates.
  Rect GetPaddingRect() const { return GetBorderWidths().Inside({0, 0, rect_.width, rect_.height}); }
  Rect GetContentRect() const { return GetBorderAndPadding().Inside({0, 0, rect_.width, rect_.height}); }
  /// What the clip property leaves visible, in the box's own coordinates; absent when it does not apply.
  std::optional<Rect> GetClipRect() const;
  /// Whether overflow is cut off. That of the root element, or of BODY in its place, belongs to the view.
  bool ClipsOverflow() const { return tree_flags().clips_overflow; }
  /// The padding box without the scrollbars.
  Rect GetOverflowClipRect() const;

  /// The style's sizes as border-box sizes; absent for auto and for a percentage of an unknown height.
  std::optional<int> ResolveWidth(int containing_width) const;
  std::optional<int> ResolveHeight(const ContainingBlock& containing) const;
  /// Applies the style's minimum and maximum to a border-box size; the minimum wins.
  int ClampWidth(int width, int containing_width) const;
  /// The same while the containing block is unknown, so that percentages do not count.
  int ClampIntrinsicWidth(int width) const;
  int ClampHeight(int height, const ContainingBlock& containing) const;

  /// The border-box widths that the content asks for, whatever the style's width. Kept until SetNeedsLayout.
  const MinMaxWidths& GetContentMinMaxWidths(LayoutContext& context);
  /// The margin-box widths that the box asks of its parent.
  MinMaxWidths GetMinMaxWidths(LayoutContext& context);

  /// The border-box width, given `available` pixels for the border box.
  int ComputeWidth(LayoutContext& context, const ContainingBlock& containing, int available, AutoWidth auto_width);
  /// Lays the box out as the root of a formatting context, unless nothing changed since it last had this space.
  void Layout(LayoutContext& context, const LayoutSpace& space);
  /// Puts the border box at `position` plus the box's relative offset.
  void SetPosition(LayoutContext& context, Point position);
  void MoveBy(Point offset) { rect_ = rect_.Offset(offset); }

  /// For a layout that does not go through Layout: the first says what percentages refer to, the second ends it.
  void BeginLayout(const LayoutSpace& space);
  void EndLayout(LayoutContext& context, int height);
  bool IsLaidOutFor(const LayoutSpace& space) const { return !NeedsLayout() && this->space() == space; }
  LayoutSpace space() const {
    return {
        .containing = {containing_width_, HeightOf(containing_height_)}, .width = width_, .height = HeightOf(height_)};
  }
  /// Sets what is painted inside the box, in its own coordinates; after EndLayout.
  void SetContentBounds(const Rect& bounds);

  /// Whether the floats and margins inside the box are kept apart from those around it (CSS 2.1 §9.4.1).
  bool IsFormattingRoot() const { return tree_flags().is_formatting_root; }
  bool IsRootBox() const;

  /// Walks the box as its parent meets it in the traversal's present pass.
  void Traverse(TraversalObject& traversal);
  /// Walks all passes of the box at once. `origin` is where it is in the coordinates that the traversal stands at.
  void TraverseAsLayer(TraversalObject& traversal, Point origin);
  /// Walks what is inside for the present pass; the traversal stands at this box.
  virtual void TraverseContent(TraversalObject& traversal);
  /// The device stands at this box.
  virtual void PaintBackgroundAndBorders(DocumentRendering& document, PaintDevice& device);

  /// Null unless the box is a list item.
  ListItemMarker* GetListItemMarker() const;

  StackingContext* GetStackingContext() const final;
  void SetNeedsLayout() override;

 private:
  struct RareParts;

  int ToBorderBoxWidth(int width, int containing_width) const;
  int ToBorderBoxHeight(int height, int containing_width) const;
  bool IsOutsideArea(const TraversalObject& traversal, Point origin) const;
  void TraversePasses(TraversalObject& traversal);

  /// Stands for a height that the space leaves open, and for widths not computed yet: no layout size reaches it.
  static constexpr int kAbsent = std::numeric_limits<int>::min();
  static std::optional<int> HeightOf(int stored) { return stored == kAbsent ? std::nullopt : std::optional(stored); }

  // The space of the last layout is kept field by field, without the flags of its optionals, and its first field
  // fills the room at the end of the base: a box is as many as the elements, and that brings it within a smaller
  // chunk.
  int width_ = 0;
  std::unique_ptr<LayoutContent> content_;
  std::unique_ptr<RareParts> rare_;
  Rect rect_;
  Rect content_bounds_;
  int containing_width_ = 0;
  int containing_height_ = kAbsent;
  int height_ = kAbsent;
  MinMaxWidths content_widths_{.minimum = kAbsent};
};

/// The offset that position: relative gives a box (CSS 2.1 §9.4.3).
Point GetRelativeOffset(const LayoutBox& box, const ContainingBlock& containing);

}  // namespace torvi
