#pragma once

#include <optional>

#include "layout/boxes/vertical_box.h"
#include "layout/layout_units.h"

namespace torvi {

class SvgImage;

/// What is inside a VerticalBox: lines and blocks, a table, or something replaced. All sizes are of the border box.
class LayoutContent {
 public:
  LayoutContent(const LayoutContent&) = delete;
  LayoutContent& operator=(const LayoutContent&) = delete;
  virtual ~LayoutContent() = default;

  VerticalBox& box() const { return *box_; }
  const LayoutProperties& style() const { return box_->style(); }
  HtmlElement& element() const { return *box_->GetElement(); }

  /// What the content asks for, with the borders and padding but regardless of the style's width.
  virtual MinMaxWidths ComputeMinMaxWidths(LayoutContext& context) = 0;
  /// What the box asks of its parent: the above under the style's width and limits.
  virtual MinMaxWidths ComputeOuterMinMaxWidths(LayoutContext& context);
  /// The used width, given `available` pixels. The default is that of a non-replaced box (CSS 2.1 §10.3).
  virtual int ComputeWidth(LayoutContext& context, const ContainingBlock& containing, int available,
                           AutoWidth auto_width);
  /// Tables and replaced content find their own size and are never stretched between offsets.
  virtual bool HasOwnSize() const { return false; }

  /// Lays the content out in box().space(), then calls box().EndLayout and, if anything is painted outside the box,
  /// box().SetContentBounds.
  virtual void Layout(LayoutContext& context) = 0;

  /// The distance from the top border edge; absent without a line.
  virtual std::optional<int> GetFirstBaseline() const { return std::nullopt; }
  virtual std::optional<int> GetLastBaseline() const { return std::nullopt; }
  /// The baseline of the box as part of a line; absent puts its bottom margin edge there.
  virtual std::optional<int> GetBaseline() const { return GetFirstBaseline(); }

  /// Walks the content for the traversal's present pass; the traversal stands at the box.
  virtual void Traverse(TraversalObject& traversal) = 0;
  /// The device stands at the box.
  virtual void PaintBackgroundAndBorders(DocumentRendering& document, PaintDevice& device);
  /// Draws replaced content, or the collapsed borders of a table; the device stands at the box, and `area` is what
  /// needs painting in its coordinates.
  virtual void Paint(DocumentRendering& /*document*/, PaintDevice& /*device*/, const Rect& /*area*/) {}

  virtual Container* GetContainer() { return nullptr; }
  virtual TableContent* GetTableContent() { return nullptr; }
  virtual ScrollableContainer* GetScrollableContainer() { return nullptr; }
  virtual FormObject* GetFormObject() { return nullptr; }
  virtual bool IsReplaced() const { return false; }
  virtual bool IsImage() const { return false; }
  /// The SVG drawing that the content shows; null for every other content.
  virtual SvgImage* GetSvgImage() { return nullptr; }

  /// How far, in percent, a narrow-screen mode has squeezed the tables inside.
  virtual int GetSqueezePercent() const { return 100; }

  /// The box or something inside it changed.
  virtual void OnNeedsLayout() {}
  /// See the LayoutBox operations of the same names.
  virtual void MarkContentDirty(DocumentRendering& /*document*/) {}
  virtual bool RecheckLayout(DocumentRendering& /*document*/) { return false; }
  virtual void OnInlineLoaded(DocumentRendering& /*document*/) {}
  /// The content is no longer shown and is about to be deleted. Its box may be gone already.
  virtual void Hide(DocumentRendering& /*document*/, HtmlElement& /*element*/) {}

 protected:
  LayoutContent() = default;

 private:
  friend class VerticalBox;
  VerticalBox* box_ = nullptr;
};

}  // namespace torvi
