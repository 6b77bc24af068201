#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "document/names/svg_names.h"
#include "foundation/containers/flags.h"
#include "platform/geometry.h"
#include "platform/status_codes.h"
#include "svg/values/svg_geometry.h"

namespace torvi {

class HtmlElement;
class LayoutProperties;
class SvgCanvas;
class SvgDocumentContext;
class SvgInvalidArea;
class SvgPaintState;
class SvgTextState;

/// What a walk is for, and where it stands.
enum class SvgVisitFlag : uint32_t {
  BoundingBox = 0x01,        ///< Compute bounding boxes, draw nothing.
  SwitchChild = 0x02,        ///< The node is a child of a switch.
  PatternContent = 0x04,     ///< Pattern content is drawn: pattern elements are entered.
  TextLayout = 0x20,         ///< Glyph positions of a text root, nothing drawn.
  PathWalk = 0x40,           ///< The transform from the root down to one element.
  RecordScreenRects = 0x80,  ///< Paint, recording screen rectangles for invalidation.
  MarkerContent = 0x100,     ///< Marker content is drawn: marker elements are entered.
  FontList = 0x400,          ///< Font collection into a font list.
  FontRegistry = 0x800,      ///< Font collection into a font registry.
  FindChanged = 0x1000,      ///< Measure what changed and mark it invalid; nothing drawn, nothing else recorded.
};
using SvgVisitFlags = Flags<SvgVisitFlag>;

/// The width and height of the nearest enclosing viewport, in user units.
struct SvgViewportSize {
  float width = 0, height = 0;
};

/// Handed to every visitor operation: the state of the walk at one node. A child's record is a copy of its
/// parent's with the node, the element and the flags replaced.
struct SvgVisitInfo {
  SvgCanvas* canvas = nullptr;
  SvgTextState* text_state = nullptr;
  SvgInvalidArea* invalid_area = nullptr;
  SvgDocumentContext* document = nullptr;
  /// In paint walks, the canvas itself.
  SvgPaintState* paint_state = nullptr;
  /// The node visited; an element of a use's instance stands for `element`.
  HtmlElement* node = nullptr;
  /// The element that carries the attributes.
  HtmlElement* element = nullptr;
  const LayoutProperties* style = nullptr;
  /// The node was restyled in this walk, so its whole subtree is.
  bool restyle = false;
  SvgVisitFlags flags;
  /// The x and y of a use element, 0 elsewhere.
  SvgPoint use_offset;
  /// Owned by the visitor.
  const SvgViewportSize* viewport = nullptr;
  SvgMatrix element_transform;
  /// The outermost svg element of the walk's document.
  HtmlElement* document_root = nullptr;
  /// The transform of the outermost svg's user space, which ref(svg) transforms start from.
  SvgMatrix root_transform;
  /// The node is an element of a use's instance, which stands for `element`.
  bool in_instance = false;
  /// The root of the innermost instance that the node lies in.
  HtmlElement* instance_root = nullptr;
  /// The width and height that a use gives the svg or symbol it draws; null when it gives none.
  const SvgViewportSize* use_viewport = nullptr;
  /// Enter narrowed the canvas's clip to the element's viewport; Leave puts back `saved_clip`.
  bool clipped = false;
  std::optional<Rect> saved_clip;
  /// Enter opened a filter layer, which Leave closes; a walk is not cut in time slices while one is open.
  bool filtered = false;
  /// Enter opened a layer for the element's opacity below 1, which Leave lays down at that opacity.
  bool faded = false;
  /// Enter succeeded: Leave runs for the node whatever the status, so that what Enter set up is undone.
  bool entered = false;

  bool Has(SvgVisitFlag flag) const { return flags.Has(flag); }
};

/// The operations of one kind of walk, called per node in this order: Test, Enter, Draw, GetChildFilter, the
/// children, Leave.
class SvgVisitor {
 public:
  virtual ~SvgVisitor() = default;

  /// Whether the node's children are visited; `filter`, when not left empty, lists the element types allowed
  /// among them: the first child that is none of them ends the visit of the children.
  virtual bool GetChildFilter(SvgVisitInfo& visit, std::span<const SvgElementType>& filter) = 0;
  /// Whether the node is visited at all. `needs_own_style` starts true; cleared, the node takes its parent's style.
  virtual Status Test(SvgVisitInfo& visit, bool& needs_own_style) = 0;
  /// Set-up before the node is drawn: paint state, transforms, viewports.
  virtual Status Enter(SvgVisitInfo& visit) = 0;
  /// The node's own drawing or measuring.
  virtual Status Draw(SvgVisitInfo& visit) = 0;
  /// After the children, with the status so far; answers the node's final status.
  virtual Status Leave(SvgVisitInfo& visit, Status status) = 0;
};

/// Whether `child` passes a child list. Only the elements that SVG names are held to it: text, elements of a name
/// SVG does not have and the nodes of other vocabularies always pass (the walk passes over what is not SVG).
bool SvgPassesChildList(std::span<const SvgElementType> list, const HtmlElement& child);

}  // namespace torvi
