#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "svg/render/svg_visitor.h"

namespace torvi {

class SvgCanvas;
struct SvgBounds;
struct SvgLengthContext;

/// A viewport rectangle and the transform to the canvas that it lies in.
struct SvgViewportArea {
  SvgRect rect;
  SvgMatrix transform;
};

/// The visitor that paints SVG elements, records their screen rectangles for invalidation, or computes their
/// bounding boxes, as the visit flags choose.
class SvgPaintVisitor final : public SvgVisitor {
 public:
  bool GetChildFilter(SvgVisitInfo& visit, std::span<const SvgElementType>& filter) override;
  Status Test(SvgVisitInfo& visit, bool& needs_own_style) override;
  Status Enter(SvgVisitInfo& visit) override;
  Status Draw(SvgVisitInfo& visit) override;
  Status Leave(SvgVisitInfo& visit, Status status) override;

 private:
  /// Undoes Enter's push and answers `status`.
  Status Abandon(SvgVisitInfo& visit, Status status);
  Status NotRendered(SvgVisitInfo& visit);
  /// An element whose opacity is below 1 draws itself and its children into a layer of their own first.
  Status BeginOpacityLayer(SvgVisitInfo& visit);
  Status EndOpacityLayer(SvgVisitInfo& visit);
  /// An svg element's viewport: its size, its viewBox and the view its document's address names. `fill_area`
  /// receives the viewport and the transform it lies in, which its viewport-fill covers.
  Status EnterViewport(SvgVisitInfo& visit, SvgViewportArea& fill_area);
  Status EnterUse(SvgVisitInfo& visit);
  Status EnterSymbolInstance(SvgVisitInfo& visit);
  Status GivePaintServersTheirBox(SvgVisitInfo& visit);
  /// A new viewport record owned by the visitor; null when memory is short.
  SvgViewportSize* NewViewport(float width, float height);

  std::vector<std::unique_ptr<SvgViewportSize>> viewports_;
};

/// The length context of a visit: its viewport and the element's font size.
SvgLengthContext SvgVisitLengthContext(const SvgVisitInfo& visit);

/// The box of the visit's node in its user units, from its context when valid, else by a walk that computes it.
[[nodiscard]] Status SvgComputeBoundingBox(SvgVisitInfo& visit, SvgBounds& box);
/// The geometry of a basic shape or path: its box, and its drawing when a canvas is given.
[[nodiscard]] Status SvgDrawElementGeometry(SvgVisitInfo& visit, SvgCanvas* canvas, SvgBounds& box);

/// The element types that a text content element takes as children: its list for text, textPath, tspan, textArea
/// and altGlyph (empty for altGlyph's, which takes none), and no list (nullopt) for every other element.
std::optional<std::span<const SvgElementType>> SvgTextChildList(const HtmlElement& element);

/// Whether the element draws geometry of its own.
bool SvgIsGraphicsElement(const HtmlElement& element);
/// a, g, svg and use.
bool SvgIsContainerElement(const HtmlElement& element);

}  // namespace torvi
