#include "svg/render/svg_pattern.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <unordered_set>
#include <vector>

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

/// How a tile lies on the view's pixels when tile units map to them by a straight, unmirrored scale: the fewest
/// tiles (up to a few a side) that together span a whole number of pixels, that number, and the tile's size in pixels.
struct WholePixelPeriod {
  Size tiles;
  Size pixels;
  SvgPoint tile_pixels;
};

/// How far from whole pixels a tile may be and still count as whole: far below what a pixel's coverage shows.
constexpr float kPixelSlack = 1.0f / 512;

std::optional<int> TilesForWholePixels(float side) {
  constexpr int kMostTiles = 4;
  for (int tiles = 1; tiles <= kMostTiles; ++tiles) {
    const float span = side * static_cast<float>(tiles);
    if (!(span <= kMaxTileSide)) return std::nullopt;
    if (span >= 1 && std::fabs(span - std::round(span)) <= kPixelSlack * static_cast<float>(tiles)) return tiles;
  }
  return std::nullopt;
}

std::optional<WholePixelPeriod> FindWholePixelPeriod(const SvgMatrix& to_view, const SvgRect& tile) {
  if (std::fabs(to_view.b) > kPixelSlack || std::fabs(to_view.c) > kPixelSlack || !(to_view.a > 0) || !(to_view.d > 0))
    return std::nullopt;
  if (!std::isfinite(to_view.e) || !std::isfinite(to_view.f)) return std::nullopt;
  const SvgPoint side{to_view.a * tile.width, to_view.d * tile.height};
  const std::optional<int> across = TilesForWholePixels(side.x), down = TilesForWholePixels(side.y);
  // Each tile of the period is drawn apart, so a period of many tiles is left to the plain way.
  constexpr int kMostTilesInAPeriod = 4;
  if (!across || !down || *across * *down > kMostTilesInAPeriod) return std::nullopt;
  const Size pixels{static_cast<int>(std::round(side.x * static_cast<float>(*across))),
                    static_cast<int>(std::round(side.y * static_cast<float>(*down)))};
  return WholePixelPeriod{{*across, *down}, pixels, side};
}

/// What the pattern's content is drawn with, whatever the tile's pixels.
struct TileDrawing {
  SvgVisitInfo& visit;
  HtmlElement& content;
  SvgViewportSize& viewport;
  const SvgMatrix& content_matrix;
  const SvgRect& tile;

  Status MakeCanvas(Size size, std::unique_ptr<SvgCanvas>& out) const {
    RETURN_IF_ERROR(SvgCanvas::Create(size, out));
    RETURN_IF_ERROR(out->PrepareTarget({}));
    out->ClearDirtyRect();
    return STATUS_OK;
  }

  /// Draws the content once onto `canvas`, one tile unit being `scale` pixels and the tile's corner at `corner`.
  Status Draw(SvgCanvas& canvas, SvgPoint scale, SvgPoint corner) const {
    canvas.values.transform = SvgMultiply(
        SvgMultiply(SvgMatrix::Translation(corner.x, corner.y), SvgMatrix::Scaling(scale.x, scale.y)), content_matrix);
    canvas.Reset(visit.paint_state->values.tolerance * 100);
    SvgTraversal walk;
    SvgVisitInfo root;
    root.canvas = &canvas;
    root.paint_state = &canvas;
    root.document = visit.document;
    root.document_root = visit.document_root;
    root.viewport = &viewport;
    root.flags = SvgVisitFlag::PatternContent;
    walk.SetUp(content, std::make_unique<SvgPaintVisitor>(), root);
    ++nesting;
    const Status status = walk.Run(false);
    --nesting;
    return IsError(status) && status != SVG_STATUS_NOT_RENDERED ? status : STATUS_OK;
  }

  /// Draws the tiles of `period` at the view's pixel phase. Along an axis where the content keeps within its tile the
  /// canvas is a pixel longer, for what the phase pushes past the period, and `fold` is set: the caller lays that
  /// margin back onto the first pixels, which cover the same place of the next period. Along an axis where content
  /// spills out of its tile, folding would bring the spill back in, so there each tile is drawn cut to its own
  /// pixels, rounded as a viewport's clip is.
  Status DrawAtPhase(const WholePixelPeriod& period, SvgPoint phase, std::unique_ptr<SvgCanvas>& out,
                     bool& fold) const {
    const SvgPoint scale{period.tile_pixels.x / tile.width, period.tile_pixels.y / tile.height};
    const auto corner = [&](int across, int down) {
      return SvgPoint{phase.x + static_cast<float>(across) * period.tile_pixels.x,
                      phase.y + static_cast<float>(down) * period.tile_pixels.y};
    };
    RETURN_IF_ERROR(MakeCanvas({period.pixels.width + 1, period.pixels.height + 1}, out));
    RETURN_IF_ERROR(Draw(*out, scale, corner(0, 0)));
    const Rect drawn = out->dirty_rect();
    const bool fold_x = drawn.IsEmpty() || (drawn.x >= 0 && drawn.Right() <= SvgToPixel(std::ceil(corner(1, 1).x)));
    const bool fold_y = drawn.IsEmpty() || (drawn.y >= 0 && drawn.Bottom() <= SvgToPixel(std::ceil(corner(1, 1).y)));
    fold = fold_x || fold_y;
    if (fold_x && fold_y) {
      for (int down = 0; down < period.tiles.height; ++down)
        for (int across = 0; across < period.tiles.width; ++across)
          if (across || down) RETURN_IF_ERROR(Draw(*out, scale, corner(across, down)));
      return STATUS_OK;
    }
    const Size size{period.pixels.width + (fold_x ? 1 : 0), period.pixels.height + (fold_y ? 1 : 0)};
    RETURN_IF_ERROR(MakeCanvas(size, out));
    const auto round = [](float value) { return SvgToPixel(std::floor(value + 0.5f)); };
    // Along a cut axis the tile before the first reaches in when the phase rounds the first tile's edge away from 0.
    for (int down = fold_y ? 0 : -1; down < period.tiles.height; ++down)
      for (int across = fold_x ? 0 : -1; across < period.tiles.width; ++across) {
        const SvgPoint from = corner(across, down), to = corner(across + 1, down + 1);
        const Rect own = Rect::FromEdges(fold_x ? 0 : round(from.x), fold_y ? 0 : round(from.y),
                                         fold_x ? size.width : round(to.x), fold_y ? size.height : round(to.y))
                             .Intersection({0, 0, size.width, size.height});
        if (own.IsEmpty()) continue;
        out->SetClipRect(own);
        RETURN_IF_ERROR(Draw(*out, scale, from));
      }
    out->ClearClipRect();
    return STATUS_OK;
  }
};

/// Lays the pixels drawn past the tile's period (the last column and row of a canvas drawn at a phase) onto the
/// first ones, which cover the same place of the next tile, and leaves `canvas` holding the period alone.
Status FoldOntoPeriod(const VectorBufferTarget& drawn, Size period, std::unique_ptr<SvgCanvas>& canvas) {
  const size_t count = static_cast<size_t>(period.width) * static_cast<size_t>(period.height);
  std::vector<std::array<uint32_t, 4>> sums;
  try {
    sums.assign(count, {});
  } catch (const std::bad_alloc&) {
    return STATUS_NO_MEMORY;
  }
  // Colours add weighed by their alpha: the two parts of a folded pixel cover different parts of it.
  for (int y = 0; y < drawn.GetHeight(); ++y) {
    const Pixel* row = drawn.Row(y);
    for (int x = 0; x < drawn.GetWidth(); ++x) {
      const uint32_t alpha = AlphaOf(row[x]);
      if (!alpha) continue;
      auto& sum = sums[static_cast<size_t>(y % period.height) * period.width + x % period.width];
      sum[0] += alpha;
      sum[1] += RedOf(row[x]) * alpha;
      sum[2] += GreenOf(row[x]) * alpha;
      sum[3] += BlueOf(row[x]) * alpha;
    }
  }
  std::unique_ptr<SvgCanvas> folded;
  RETURN_IF_ERROR(SvgCanvas::Create(period, folded));
  RETURN_IF_ERROR(folded->PrepareTarget({}));
  for (int y = 0; y < period.height; ++y) {
    Pixel* row = folded->target()->Row(y);
    for (int x = 0; x < period.width; ++x) {
      const auto& sum = sums[static_cast<size_t>(y) * period.width + x];
      if (!sum[0]) {
        row[x] = 0;
        continue;
      }
      const auto colour = [&](uint32_t weighed) { return std::min<uint32_t>(255, (weighed + sum[0] / 2) / sum[0]); };
      row[x] = PackPixel(colour(sum[1]), colour(sum[2]), colour(sum[3]), std::min<uint32_t>(255, sum[0]));
    }
  }
  canvas = std::move(folded);
  return STATUS_OK;
}

/// The pattern and those it inherits from through xlink:href, each once.
std::vector<HtmlElement*> PatternChain(const SvgVisitInfo& visit, HtmlElement& pattern) {
  std::vector<HtmlElement*> chain;
  std::unordered_set<const HtmlElement*> seen;
  for (HtmlElement* link = &pattern; link && link->IsMatchingType(SvgElementType::Pattern) && !seen.contains(link);
       link = SvgGetHrefTarget(visit.document, *link)) {
    seen.insert(link);
    chain.push_back(link);
  }
  return chain;
}

/// A units keyword of the chain: patternUnits or patternContentUnits.
bool UsesBoundingBox(std::span<HtmlElement* const> chain, SvgAttr attr, int32_t fallback) {
  HtmlElement* holder = FindInChain(chain, attr);
  return (holder ? SvgGetUnits(*holder, attr, fallback) : fallback) == kSvgUnitsObjectBoundingBox;
}

/// The tile in user space; empty where it has no area, which draws nothing.
std::optional<SvgRect> TileRect(std::span<HtmlElement* const> chain, const SvgVisitInfo& visit, const SvgRect& box) {
  const bool bbox_units = UsesBoundingBox(chain, SvgAttr::PatternUnits, kSvgUnitsObjectBoundingBox);
  const SvgLengthContext lengths = SvgVisitLengthContext(visit);
  const SvgUnitsMode units = bbox_units ? SvgUnitsMode::ObjectBoundingBox : SvgUnitsMode::UserSpaceOnUse;
  const auto length = [&](SvgAttr attr, SvgDirection direction) {
    HtmlElement* holder = FindInChain(chain, attr);
    return holder ? SvgGetLengthAttribute(*holder, attr, direction, units, lengths).value_or(0) : 0.0f;
  };
  SvgRect tile{length(SvgAttr::X, SvgDirection::Horizontal), length(SvgAttr::Y, SvgDirection::Vertical),
               length(SvgAttr::Width, SvgDirection::Horizontal), length(SvgAttr::Height, SvgDirection::Vertical)};
  if (bbox_units) {
    if (box.width <= 0 || box.height <= 0) return std::nullopt;
    tile = {box.x + tile.x * box.width, box.y + tile.y * box.height, tile.width * box.width, tile.height * box.height};
  }
  if (!(tile.width > 0) || !(tile.height > 0) || !std::isfinite(tile.width) || !std::isfinite(tile.height))
    return std::nullopt;
  return tile;
}

/// The first pattern of the chain that has content of its own.
HtmlElement* PatternContent(std::span<HtmlElement* const> chain) {
  const auto found = std::ranges::find_if(chain, [](const HtmlElement* link) { return HasElementChildren(*link); });
  return found == chain.end() ? nullptr : *found;
}

/// Where the content lies within the tile, and the viewport that its lengths refer to.
struct ContentSpace {
  SvgMatrix matrix;
  SvgViewportSize viewport;
};

/// The content's space from the viewBox, or from patternContentUnits; empty for a viewBox without area.
Status FindContentSpace(std::span<HtmlElement* const> chain, const SvgRect& tile, const SvgRect& box,
                        std::optional<ContentSpace>& out) {
  out.reset();
  ContentSpace space{{}, {tile.width, tile.height}};
  if (HtmlElement* holder = FindInChain(chain, SvgAttr::ViewBox)) {
    const std::optional<SvgRect> view_box = SvgGetViewBox(*holder);
    if (!view_box || view_box->width <= 0 || view_box->height <= 0) return STATUS_OK;
    SvgRect clip;
    HtmlElement* aspect_holder = FindInChain(chain, SvgAttr::PreserveAspectRatio);
    RETURN_IF_ERROR(SvgViewBoxTransform({0, 0, tile.width, tile.height}, &*view_box,
                                        aspect_holder ? SvgGetAspectRatio(*aspect_holder) : nullptr, space.matrix,
                                        clip));
    space.viewport = {view_box->width, view_box->height};
  } else if (UsesBoundingBox(chain, SvgAttr::PatternContentUnits, kSvgUnitsUserSpaceOnUse)) {
    space.matrix = SvgMatrix::Scaling(box.width, box.height);
  }
  out = space;
  return STATUS_OK;
}

/// Draws the tile at the resolution at which it will be shown; `drawn_to_user` maps the canvas's pixels back.
Status DrawTile(const TileDrawing& drawing, const SvgMatrix& tile_matrix, const SvgMatrix& to_view, float scale,
                std::unique_ptr<SvgCanvas>& canvas, SvgMatrix& drawn_to_user) {
  const SvgRect& tile = drawing.tile;
  // Tiles that fall on whole view pixels, alone or a few together, are drawn at the view's own pixel phase and folded
  // back onto their period, so that their edges are smoothed once, by the drawing, and not a second time when the
  // pattern is laid at a fraction of a pixel or stretched to a fractional size.
  if (const std::optional<WholePixelPeriod> period = FindWholePixelPeriod(to_view, tile)) {
    const SvgPoint phase{to_view.e - std::floor(to_view.e), to_view.f - std::floor(to_view.f)};
    bool fold = false;
    RETURN_IF_ERROR(drawing.DrawAtPhase(*period, phase, canvas, fold));
    if (fold) RETURN_IF_ERROR(FoldOntoPeriod(*canvas->target(), period->pixels, canvas));
    // The canvas's first pixel lies the phase before the tile's corner.
    const SvgPoint span{tile.width * static_cast<float>(period->tiles.width),
                        tile.height * static_cast<float>(period->tiles.height)};
    drawn_to_user =
        SvgMultiply(SvgMultiply(tile_matrix, SvgMatrix::Scaling(span.x / static_cast<float>(period->pixels.width),
                                                                span.y / static_cast<float>(period->pixels.height))),
                    SvgMatrix::Translation(-phase.x, -phase.y));
    return STATUS_OK;
  }
  const float side_x = std::clamp(std::ceil(tile.width * scale), 1.0f, kMaxTileSide);
  const float side_y = std::clamp(std::ceil(tile.height * scale), 1.0f, kMaxTileSide);
  RETURN_IF_ERROR(drawing.MakeCanvas({static_cast<int>(side_x), static_cast<int>(side_y)}, canvas));
  RETURN_IF_ERROR(drawing.Draw(*canvas, {side_x / tile.width, side_y / tile.height}, {}));
  drawn_to_user = SvgMultiply(tile_matrix, SvgMatrix::Scaling(tile.width / side_x, tile.height / side_y));
  return STATUS_OK;
}

Status KeepTile(const VectorBufferTarget& drawn, const SvgMatrix& drawn_to_user,
                std::shared_ptr<const SvgPatternTile>& out) {
  const Size pixels{drawn.GetWidth(), drawn.GetHeight()};
  auto made = std::shared_ptr<SvgPatternTile>(new (std::nothrow) SvgPatternTile);
  if (!made) return STATUS_NO_MEMORY;
  RETURN_IF_ERROR(made->pixels.Allocate(pixels.width, pixels.height, TargetFormat::Argb));
  for (int y = 0; y < pixels.height; ++y) std::memcpy(made->pixels.Row(y), drawn.Row(y), sizeof(Pixel) * pixels.width);
  made->tile_to_user = drawn_to_user;
  out = std::move(made);
  return STATUS_OK;
}

}  // namespace

Status SvgMakePatternTile(SvgVisitInfo& visit, HtmlElement& pattern, const SvgRect& box,
                          std::shared_ptr<const SvgPatternTile>& out) {
  out.reset();
  if (nesting >= kMaxNesting) return STATUS_OK;
  const std::vector<HtmlElement*> chain = PatternChain(visit, pattern);
  const std::optional<SvgRect> tile = TileRect(chain, visit, box);
  if (!tile) return STATUS_OK;
  HtmlElement* content = PatternContent(chain);
  if (!content) return STATUS_OK;

  // Pattern space: the pattern's own transform, then the tile's place.
  HtmlElement* transform_holder = FindInChain(chain, SvgAttr::PatternTransform);
  const SvgMatrix pattern_transform =
      transform_holder ? SvgGetTransformMatrix(*transform_holder, SvgAttr::PatternTransform) : SvgMatrix{};
  const SvgMatrix tile_matrix = SvgMultiply(pattern_transform, SvgMatrix::Translation(tile->x, tile->y));
  std::optional<ContentSpace> space;
  RETURN_IF_ERROR(FindContentSpace(chain, *tile, box, space));
  if (!space) return STATUS_OK;

  const SvgMatrix to_view = SvgMultiply(visit.paint_state->values.transform, tile_matrix);
  const float scale = std::max(to_view.ExpansionFactor(), 0.01f);
  if (!std::isfinite(scale)) return STATUS_OK;
  const TileDrawing drawing{visit, *content, space->viewport, space->matrix, *tile};
  std::unique_ptr<SvgCanvas> canvas;
  SvgMatrix drawn_to_user;
  RETURN_IF_ERROR(DrawTile(drawing, tile_matrix, to_view, scale, canvas, drawn_to_user));
  return KeepTile(*canvas->target(), drawn_to_user, out);
}

}  // namespace torvi
