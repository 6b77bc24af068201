// Client-side image maps. Points are within the image as it is shown, which layout may have scaled.
#pragma once

#include <optional>

#include "platform/geometry.h"

namespace torvi {

class HtmlElement;
class DocumentCanvas;

/// The MAP that the usemap attribute of an IMG, INPUT or OBJECT names.
HtmlElement* FindImageMap(const HtmlElement& image);

bool HitImageMapArea(const HtmlElement& area, const HtmlElement& image, Point point);
/// The first AREA or A of the map under the point, else the first whose shape is "default".
HtmlElement* FindImageMapArea(const HtmlElement& map, const HtmlElement& image, Point point);
/// The same in the image's own map, if it has one.
HtmlElement* GetUsemapTarget(const HtmlElement& image, Point point);

/// The bounds of an area on an image that is shown in `image_rect`; nothing for one with too few coordinates.
std::optional<Rect> AreaGeometry(const HtmlElement& area, const HtmlElement& image, const Rect& image_rect);
/// Where spatial navigation takes an area to lie: as AreaGeometry, but a circle's square is centred on the circle's
/// centre and a rectangle is not cut to the image.
std::optional<Rect> AreaNavigationRect(const HtmlElement& area, const HtmlElement& image, const Rect& image_rect);
/// Draws its outline.
void DrawAreaOutline(const HtmlElement& area, const HtmlElement& image, const Rect& image_rect, DocumentCanvas& device);

}  // namespace torvi
