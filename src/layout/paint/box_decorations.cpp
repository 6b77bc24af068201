/*
 * Paints the backgrounds and borders of boxes in the coordinates that the device stands at.
 * PaintBoxDecorations settles the border rectangle first, moving its top down for a legend, then
 * paints the background and lays the borders over it. A background is a colour with an image above
 * it, and the image is reduced to one covered rectangle and an offset into its tile. The box whose
 * background belongs to the canvas is left out here, so FindCanvasBackgroundBox has to give the
 * same answer to whatever paints the canvas.
 */
#include "layout/paint/box_decorations.h"

#include <algorithm>
#include <cmath>

#include "display/paint_device.h"
#include "display/skin/skin_manager.h"
#include "document/document_rendering.h"
#include "document/html_element.h"
#include "document/layout_mode.h"
#include "layout/content/layout_content.h"
#include "layout/interaction/html_document.h"
#include "layout/layout_workplace.h"
#include "layout/paint/style_images.h"
#include "prefs/collections/display_prefs.h"
#include "style/layout_properties.h"

namespace torvi {
namespace {

/// A narrow-screen mode may shrink background images as much as it has squeezed the tables in front of them.
int GetImageScale(const DocumentRendering& document, const HtmlElement& owner) {
  const LayoutContent* content = owner.layout_box() ? owner.layout_box()->GetContent() : nullptr;
  // Images keep their full size in normal layout and for elements without layout content.
  if (!content || document.GetDisplayMode().GetMode().layout == LayoutMode::Normal) return 100;
  constexpr int kScalesBackgroundImages = 1;
  const int setting = document.GetDisplayMode().GetRenderingSetting(RenderingSetting::Ibs);
  return setting == kScalesBackgroundImages ? std::max(content->GetSqueezePercent(), 1) : 100;
}

/// Percentages are rounded to the nearest pixel.
int ResolvePosition(Length position, int free) {
  // A percentage applies to the space that the tile leaves free, so 100% aligns the far edges.
  // That space is negative for a tile larger than the area: 50% of -30 gives -15. The clamp comes
  // before the cast because converting an out-of-range double to int is undefined.
  return position.IsPercent() ? static_cast<int>(std::clamp<double>(std::floor(free * position.percent() / 100.0 + 0.5),
                                                                    -kMaxLengthPixels, kMaxLengthPixels))
                              : position.pixels();
}

// The % operator keeps the sign of the value, so a negative one is lifted into the period: -30
// with a period of 100 gives 70. The period must be positive.
int Modulo(int value, int period) { return (value % period + period) % period; }

void PaintBackgroundImage(DocumentRendering& document, PaintDevice& device, const HtmlElement& owner,
                          const Background& background, const Rect& area, Rect positioning_area, bool extends_earlier) {
  const FoundImage found = FindStyleImage(document, owner, background.image, InlineKind::BackgroundImage);
  // This comes before the size check, so an image is noted even when it has no size and nothing
  // gets drawn.
  found.NoteDisplayed(document, area.Offset(device.GetTranslation()), extends_earlier);
  const Size natural = found.image.GetSize();
  if (natural.IsEmpty()) return;
  // The whole of a skin image is drawn into the whole area, so attachment, position, repetition
  // and scale do not apply to it.
  if (background.image.IsSkin()) return device.DrawImage(found.image, Rect::At({}, natural), area, nullptr);

  if (background.attachment == BackgroundAttachment::Fixed) {
    const LayoutWorkplace& workplace = *document.GetLayoutWorkplace();
    // A fixed image is placed against the viewport, expressed in the device's current coordinates.
    // With the page scrolled to 500 and the device translated to 700, the viewport begins at -200.
    positioning_area = Rect::At(device.GetScroller().GetScrollPosition() - device.GetTranslation(),
                                {workplace.GetViewportWidth(), workplace.GetViewportHeight()});
    if (HtmlDocument* interaction = document.GetHtmlDocument()) interaction->NoteFixedContent();
  }
  const int scale = GetImageScale(document, owner);
  // A small image can scale down to nothing, as 3 pixels at 20 percent do. At least one pixel must
  // remain, since Modulo divides by the tile's size.
  const Size tile{std::max(natural.width * scale / 100, 1), std::max(natural.height * scale / 100, 1)};
  const Point origin{
      positioning_area.x + ResolvePosition(background.position.x, positioning_area.width - tile.width),
      positioning_area.y + ResolvePosition(background.position.y, positioning_area.height - tile.height)};
  const bool across = background.repeat == BackgroundRepeat::Repeat || background.repeat == BackgroundRepeat::RepeatX;
  const bool down = background.repeat == BackgroundRepeat::Repeat || background.repeat == BackgroundRepeat::RepeatY;
  // Along an axis that repeats, the image covers the whole area; along the other, just the one
  // tile at the origin.
  const Rect covered = area.Intersection({across ? area.x : origin.x, down ? area.y : origin.y,
                                          across ? area.width : tile.width, down ? area.height : tile.height});
  if (covered.IsEmpty()) return;
  // The point within the tile at which the covered rectangle begins. With an area from 0, an
  // origin of 30 and tiles 100 wide, drawing starts at column 70 of a tile, so that the next one
  // begins at 30.
  const Point offset{Modulo(covered.x - origin.x, tile.width), Modulo(covered.y - origin.y, tile.height)};
  device.DrawBackgroundImageDelayed(&owner, {found.image, covered, offset, found.Listener(), scale, scale});
}

void PaintEdge(PaintDevice& device, const BorderEdge& edge, BorderLine line) {
  // Callers may pass an empty or negative length, as happens beside a legend that reaches the edge
  // of its box.
  if (!edge.IsVisible() || line.length <= 0) return;
  line.width = edge.width;
  line.style = edge.style;
  line.color = edge.color;
  device.DrawBorderLine(line);
}

/// Draws the part of the top border between `from` and `to`.
void PaintTopBorder(PaintDevice& device, const Rect& rect, const Sides<BorderEdge>& border, int from, int to) {
  // A piece meets a side border only where it reaches a real corner of the rectangle. An end at a
  // legend gets a corner width of 0.
  PaintEdge(device, border.top,
            {.start = {from, rect.y},
             .length = to - from,
             .start_corner = from == rect.x ? border.left.width : 0,
             .end_corner = to == rect.Right() ? border.right.width : 0});
}

void PaintOtherBorders(PaintDevice& device, const Rect& rect, const Sides<BorderEdge>& border) {
  const BorderLine side{
      .length = rect.height, .horizontal = false, .start_corner = border.top.width, .end_corner = border.bottom.width};
  PaintEdge(device, border.bottom,
            {.start = {rect.x, rect.Bottom() - 1},
             .length = rect.width,
             .top_or_left = false,
             .start_corner = border.left.width,
             .end_corner = border.right.width});
  BorderLine right = side;
  // Right and bottom lines start on the last pixel inside the rectangle, since Right() and
  // Bottom() lie one past it.
  right.start = {rect.Right() - 1, rect.y};
  right.top_or_left = false;
  PaintEdge(device, border.right, right);
  BorderLine left = side;
  left.start = rect.Origin();
  PaintEdge(device, border.left, left);
}

/// A FIELDSET whose page chose no border colour is framed in the skin's.
Sides<BorderEdge> BorderOf(const VerticalBox& box) {
  Sides<BorderEdge> border = box.style().border;
  SkinManager* skins = SkinManager::TryGet();
  if (!skins || box.style().has_author_border_color || !box.GetElement()->IsMatchingType(ElementType::Fieldset))
    return border;
  const CssColor color = skins->GetFieldsetBorderColor();
  for (BorderEdge* edge : {&border.top, &border.right, &border.bottom, &border.left}) edge->color = color;
  return border;
}

}  // namespace

void PaintBackground(DocumentRendering& document, PaintDevice& device, const HtmlElement& owner,
                     const Background& background, const Rect& area, const Rect& positioning_area,
                     bool extends_earlier) {
  if (area.IsEmpty()) return;
  if (!background.color.IsTransparent()) device.DrawBackgroundColor(&owner, area, background.color);
  if (background.image) {
    PaintBackgroundImage(document, device, owner, background, area, positioning_area, extends_earlier);
  }
}

void PaintBorders(PaintDevice& device, const Rect& rect, const Sides<BorderEdge>& border) {
  PaintOtherBorders(device, rect, border);
  PaintTopBorder(device, rect, border, rect.x, rect.Right());
}

void PaintBoxBackground(DocumentRendering& document, PaintDevice& device, const VerticalBox& box, const Rect& rect) {
  const LayoutProperties& style = box.style();
  const HtmlElement& element = *box.GetElement();
  // A copy, because the colour may be replaced below without touching the box's style.
  Background background = style.background;
  // Pages put blocks in coloured links and spans for menus. One column shows them as the bars they were meant to be:
  // a block without a colour of its own takes the colour of the inline element around it.
  const LayoutBox* around = element.parent() ? element.parent()->layout_box() : nullptr;
  if (background.color.IsTransparent() && around && around->IsInlineContentBox() &&
      IsSmallScreenMode(document.GetDisplayMode().GetMode().layout))
    background.color = around->style().background.color;
  // The canvas background can come only from BODY or a child of the root, so other boxes are
  // spared the search for it.
  const bool may_be_canvas =
      element.IsMatchingType(ElementType::Body) || (element.parent() && element.parent()->IsRoot());
  if (!background.IsEmpty() && !(may_be_canvas && FindCanvasBackgroundBox(document) == &box)) {
    // The colour reaches under the borders, while the image is positioned against the area inside
    // them.
    PaintBackground(document, device, element, background, rect, box.GetBorderWidths().Inside(rect));
  }
}

void PaintBoxDecorations(DocumentRendering& document, PaintDevice& device, const VerticalBox& box) {
  const LayoutProperties& style = box.style();
  Rect rect{0, 0, box.GetWidth(), box.GetHeight()};
  const VerticalBox* legend = FindLegend(box);
  if (legend) {
    // Centres the top border on the legend: for a legend from 0 to 20 and a border of 2, the top
    // is 10 - 1 = 9. A border too thick for that starts at 0, not above the box. The background
    // starts at the same top.
    const int top = std::max(legend->rect().Center().y - (style.border.top.width + 1) / 2, 0);
    rect = BoxEdges{.top = top}.Inside(rect);
  }

  PaintBoxBackground(document, device, box, rect);
  const Sides<BorderEdge> border = BorderOf(box);
  if (!legend) return PaintBorders(device, rect, border);
  PaintOtherBorders(device, rect, border);
  // The top border is left open from the legend's left edge to its right edge, so that no line
  // runs through its text.
  PaintTopBorder(device, rect, border, rect.x, legend->rect().x);
  PaintTopBorder(device, rect, border, legend->rect().Right(), rect.Right());
}

const VerticalBox* FindCanvasBackgroundBox(const DocumentRendering& document) {
  const VerticalBox* root = document.GetLayoutWorkplace()->GetRootBox();
  const LayoutBox* top = root ? root->FirstChildBox() : nullptr;
  if (!top) return nullptr;
  // The outermost box supplies the canvas background if it has one or is not HTML. Only an HTML
  // without a background passes the role to its BODY, whose own painting then leaves the
  // background out.
  if (!top->style().background.IsEmpty() || !top->GetElement()->IsMatchingType(ElementType::Html)) {
    return top->AsVerticalBox();
  }
  for (const LayoutBox* child = top->FirstChildBox(); child; child = child->NextSiblingBox()) {
    if (child->GetElement()->IsMatchingType(ElementType::Body)) return child->AsVerticalBox();
  }
  return nullptr;
}

const VerticalBox* FindLegend(const VerticalBox& fieldset) {
  if (!fieldset.GetElement()->IsMatchingType(ElementType::Fieldset) || !fieldset.IsFormattingRoot()) return nullptr;
  const LayoutBox* first = fieldset.FirstChildBox();
  // Only the first child box qualifies; a LEGEND that follows another box is treated as ordinary
  // content and leaves the border whole.
  const bool is_legend =
      first && first->kind() == BoxKind::Block && first->GetElement()->IsMatchingType(ElementType::Legend);
  return is_legend ? first->AsVerticalBox() : nullptr;
}

}  // namespace torvi
