#pragma once

#include <optional>

#include "platform/geometry.h"
#include "platform/status_codes.h"

namespace torvi {

class HtmlElement;
class SvgCanvas;
struct SvgBounds;
struct SvgRect;
struct SvgVisitInfo;

/// Starts loading the picture of an SVG image element into its document.
void SvgLoadImageElement(HtmlElement& element);

/// Whether every picture that the drawing of `root` loads comes from the origin of its document, or from a data:
/// address; a picture that has not loaded yet counts already.
bool SvgLoadsOnlyOwnImages(const HtmlElement& root);

/// Draws the raster picture of an image element into its viewport, as its preserveAspectRatio places it; `canvas`
/// may be null to compute only the box.
[[nodiscard]] Status SvgDrawImageElement(SvgVisitInfo& visit, SvgCanvas* canvas, SvgBounds& box);

/// Draws the document that an animation element shows into its viewport, at the time the element's interval gives
/// it; nothing outside that interval. `canvas` may be null to compute only the box.
[[nodiscard]] Status SvgDrawAnimationElement(SvgVisitInfo& visit, SvgCanvas* canvas, SvgBounds& box);
/// A foreignObject whose xlink:href names an SVG document draws that document into its area, as an image element
/// does. Without one it draws the HTML written inside it, and a point on that HTML hits the element there.
[[nodiscard]] Status SvgDrawForeignObject(SvgVisitInfo& visit, SvgCanvas* canvas, SvgBounds& box);
/// Where a point of the HTML inside a foreignObject lies in the document of the drawing, as it was last drawn.
std::optional<Point> SvgMapForeignContentPoint(const HtmlElement& element, Point point);
/// The rectangle round the area where the drawing last showed a rectangle of that HTML.
std::optional<Rect> SvgMapForeignContentRect(const HtmlElement& element, const Rect& rect);
/// The point of that HTML that the drawing last showed at a point of the document.
std::optional<Point> SvgMapDocumentPointToForeignContent(const HtmlElement& element, Point point);
/// The size in CSS pixels that the HTML inside a foreignObject is laid out in.
Size SvgForeignObjectLayoutSize(HtmlElement& element);

/// The root of the SVG document that an animation element shows, starting its load when it has none; null while
/// it is not there or is no SVG document.
HtmlElement* SvgFindShownDocument(HtmlElement& animation);

/// Whether the document of `root` is shown by an animation element of another SVG document.
bool SvgIsShownByAnimationElement(const HtmlElement& root);

/// The picture of content that cannot be shown, filling `area` in user units: a grey checkerboard crossed in red.
[[nodiscard]] Status SvgDrawPlaceholder(SvgCanvas& canvas, const SvgRect& area);

}  // namespace torvi
