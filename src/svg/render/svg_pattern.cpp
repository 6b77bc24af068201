#include "svg/render/svg_pattern.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <unordered_set>

#include "document/html_element.h"
#include "svg/render/svg_canvas.h"
#include "svg/render/svg_matrix_math.h"
#include "svg/render/svg_paint_visitor.h"
#include "svg/render/svg_references.h"
#include "svg/render/svg_traversal.h"
#include "svg/values/svg_attribute.h"
#include "svg/values/svg_keywords.h"
#include "svg/values/svg_status.h"
#include "svg/values/svg_viewport.h"

namespace torvi {

namespace {

/// Tiles are drawn at the device's resolution up to this many pixels a side.
constexpr float kMaxTileSide = 2048;
/// Patterns whose content paints with patterns nest no deeper than this.
constexpr int kMaxNesting = 4;
int nesting = 0;

bool HasElementChildren(const HtmlElement& element) {
  for (const HtmlElement* child = element.first_child(); child; child = child->next())
    if (child->IsElement()) return true;
  return false;
}

/// The first element of the chain of patterns (through xlink:href) that has the attribute, or null.
HtmlElement* FindInChain(std::span<HtmlElement* const> chain, SvgAttr attr) {
  for (HtmlElement* pattern : chain)
    if (pattern->HasAttr(attr)) return pattern;
  return nullptr;
}

}  // namespace

Status SvgMakePatternTile(SvgVisitInfo& visit, HtmlElement& pattern, const SvgRect& box,
                          std::shared_ptr<const SvgPatternTile>& out) {
  out.reset();
  if (nesting >= kMaxNesting) return STATUS_OK;
  // The pattern and those it inherits from, each once.
  std::vector<HtmlElement*> chain;
  std::unordered_set<const HtmlElement*> seen;
  for (HtmlElement* link = &pattern; link && link->IsMatchingType(SvgElementType::Pattern) && !seen.contains(link);
       link = SvgGetHrefTarget(visit.document, *link)) {
    seen.insert(link);
    chain.push_back(link);
  }
  const auto keyword = [&](SvgAttr attr, int32_t fallback) {
    HtmlElement* holder = FindInChain(chain, attr);
    return holder ? SvgGetUnits(*holder, attr, fallback) : fallback;
  };
  const bool bbox_units = keyword(SvgAttr::PatternUnits, kSvgUnitsObjectBoundingBox) == kSvgUnitsObjectBoundingBox;
  const bool bbox_content =
      keyword(SvgAttr::PatternContentUnits, kSvgUnitsUserSpaceOnUse) == kSvgUnitsObjectBoundingBox;
  const SvgLengthContext lengths = SvgVisitLengthContext(visit);
  const SvgUnitsMode units = bbox_units ? SvgUnitsMode::ObjectBoundingBox : SvgUnitsMode::UserSpaceOnUse;
  const auto length = [&](SvgAttr attr, SvgDirection direction) {
    HtmlElement* holder = FindInChain(chain, attr);
    return holder ? SvgGetLengthAttribute(*holder, attr, direction, units, lengths).value_or(0) : 0.0f;
  };
  SvgRect tile{length(SvgAttr::X, SvgDirection::Horizontal), length(SvgAttr::Y, SvgDirection::Vertical),
               length(SvgAttr::Width, SvgDirection::Horizontal), length(SvgAttr::Height, SvgDirection::Vertical)};
  if (bbox_units) {
    if (box.width <= 0 || box.height <= 0) return STATUS_OK;
    tile = {box.x + tile.x * box.width, box.y + tile.y * box.height, tile.width * box.width, tile.height * box.height};
  }
  if (!(tile.width > 0) || !(tile.height > 0) || !std::isfinite(tile.width) || !std::isfinite(tile.height))
    return STATUS_OK;
  HtmlElement* content = nullptr;
  for (HtmlElement* link : chain)
    if (HasElementChildren(*link)) {
      content = link;
      break;
    }
  if (!content) return STATUS_OK;

  // Pattern space: the pattern's own transform, then the tile's place.
  HtmlElement* transform_holder = FindInChain(chain, SvgAttr::PatternTransform);
  const SvgMatrix pattern_transform =
      transform_holder ? SvgGetTransformMatrix(*transform_holder, SvgAttr::PatternTransform) : SvgMatrix{};
  SvgMatrix tile_matrix = SvgMultiply(pattern_transform, SvgMatrix::Translation(tile.x, tile.y));
  // Content units within the tile.
  SvgMatrix content_matrix;
  SvgViewportSize viewport{tile.width, tile.height};
  if (HtmlElement* holder = FindInChain(chain, SvgAttr::ViewBox)) {
    const std::optional<SvgRect> view_box = SvgGetViewBox(*holder);
    if (!view_box || view_box->width <= 0 || view_box->height <= 0) return STATUS_OK;
    SvgRect clip;
    HtmlElement* aspect_holder = FindInChain(chain, SvgAttr::PreserveAspectRatio);
    RETURN_IF_ERROR(SvgViewBoxTransform({0, 0, tile.width, tile.height}, &*view_box,
                                        aspect_holder ? SvgGetAspectRatio(*aspect_holder) : nullptr, content_matrix,
                                        clip));
    viewport = {view_box->width, view_box->height};
  } else if (bbox_content) {
    content_matrix = SvgMatrix::Scaling(box.width, box.height);
  }

  // The tile's pixels, at the resolution at which they will be shown.
  const float scale = std::max(SvgExpansion(SvgMultiply(visit.paint_state->values.transform, tile_matrix)), 0.01f);
  if (!std::isfinite(scale)) return STATUS_OK;
  const float side_x = std::clamp(std::ceil(tile.width * scale), 1.0f, kMaxTileSide);
  const float side_y = std::clamp(std::ceil(tile.height * scale), 1.0f, kMaxTileSide);
  const Size pixels{static_cast<int>(side_x), static_cast<int>(side_y)};
  std::unique_ptr<SvgCanvas> canvas;
  RETURN_IF_ERROR(SvgCanvas::Create(pixels, canvas));
  RETURN_IF_ERROR(canvas->PrepareTarget({}));
  canvas->Reset(visit.paint_state->values.tolerance * 100);
  canvas->values.transform = SvgMultiply(SvgMatrix::Scaling(side_x / tile.width, side_y / tile.height), content_matrix);
  SvgTraversal walk;
  SvgVisitInfo root;
  root.canvas = canvas.get();
  root.paint_state = canvas.get();
  root.document = visit.document;
  root.document_root = visit.document_root;
  root.viewport = &viewport;
  root.flags = SvgVisitFlag::PatternContent;
  walk.SetUp(*content, std::make_unique<SvgPaintVisitor>(), root);
  ++nesting;
  const Status status = walk.Run(false);
  --nesting;
  if (IsError(status) && status != SVG_STATUS_NOT_RENDERED) return status;

  auto made = std::shared_ptr<SvgPatternTile>(new (std::nothrow) SvgPatternTile);
  if (!made) return STATUS_NO_MEMORY;
  RETURN_IF_ERROR(made->pixels.Allocate(pixels.width, pixels.height, TargetFormat::Argb));
  for (int y = 0; y < pixels.height; ++y)
    std::memcpy(made->pixels.Row(y), canvas->target()->Row(y), sizeof(Pixel) * pixels.width);
  made->tile_to_user = SvgMultiply(tile_matrix, SvgMatrix::Scaling(tile.width / side_x, tile.height / side_y));
  out = std::move(made);
  return STATUS_OK;
}

}  // namespace torvi
