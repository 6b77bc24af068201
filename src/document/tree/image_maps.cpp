/*
 * Finds the area of an image map under a point, and the rectangles and outlines of areas on the
 * page. Each query builds an Area afresh from the element's coordinates and the image's current
 * scale, so nothing is cached. Points for hit tests are relative to the image, while the geometry
 * functions add the position of the image rectangle. IsValid and the Default shape must be dealt
 * with before Bounds, which reads coordinates without checking that they exist.
 */
#include "document/tree/image_maps.h"

#include <algorithm>

#include "document/attributes/attr_objects.h"
#include "document/document_canvas.h"
#include "document/tree/element_range.h"
#include "document/tree/image_map_shapes.h"
#include "foundation/strings/url_escapes.h"

namespace torvi {
namespace {

/// Far beyond any image, and small enough for sums and products.
constexpr int64_t kMaxCoordinate = 1 << 14;

/// A rectangle needs two corners, a circle its centre and radius, a polygon at least one point.
size_t FewestCoordinates(AreaShape shape) {
  switch (shape) {
    case AreaShape::Default: return 0;
    case AreaShape::Rect: return 4;
    case AreaShape::Circle: return 3;
    case AreaShape::Poly: return 2;
  }
  return 0;
}

/// An area's shape, with its coordinates scaled like the image.
struct Area {
  Area(const HtmlElement& area, const HtmlElement& image) : shape(area.GetEnumAttr(HtmlAttr::Shape, AreaShape::Rect)) {
    const auto* list = area.GetObjectAttr<AttrNumberList>(HtmlAttr::Coords);
    if (!list) return;
    const int scales[] = {image.GetNumberAttr(InternalAttr::ImageScaleX, kUnscaledImage),
                          image.GetNumberAttr(InternalAttr::ImageScaleY, kUnscaledImage)};
    for (int number : list->numbers) {
      // The third number of a circle is its radius, which takes the smaller scale so that the
      // circle stays round. Other numbers alternate between x and y by their position.
      const bool is_radius = shape == AreaShape::Circle && coords.size() == 2;
      const int64_t scale = is_radius ? std::min(scales[0], scales[1]) : scales[coords.size() % 2];
      // The product is formed in 64 bits and capped before it is narrowed. With a scale of twice
      // kUnscaledImage, 10 becomes 20.
      coords.push_back(static_cast<int>(std::min(number * scale / kUnscaledImage, kMaxCoordinate)));
    }
  }

  bool IsValid() const { return coords.size() >= FewestCoordinates(shape); }
  // A rectangle uses its first two corners even if more numbers follow; an odd last number of a
  // polygon is ignored.
  size_t PointCount() const { return shape == AreaShape::Rect ? 2 : coords.size() / 2; }
  Point PointAt(size_t index) const { return {coords[2 * index], coords[2 * index + 1]}; }

  Rect Bounds() const {
    // The rim is not part of the circle, hence the added one: centre 50,40 with radius 10 gives a
    // box at 41,31 that is 20 wide and high.
    if (shape == AreaShape::Circle)
      return {coords[0] - coords[2] + 1, coords[1] - coords[2] + 1, 2 * coords[2], 2 * coords[2]};
    // Taking minimum and maximum lets the corners of a rectangle come in any order.
    Point low = PointAt(0), high = low;
    for (size_t index = 1; index < PointCount(); ++index) {
      low = {std::min(low.x, PointAt(index).x), std::min(low.y, PointAt(index).y)};
      high = {std::max(high.x, PointAt(index).x), std::max(high.y, PointAt(index).y)};
    }
    return {low.x, low.y, high.x - low.x, high.y - low.y};
  }

  AreaShape shape;
  std::vector<int> coords;
};

bool IsArea(const HtmlElement& element) { return element.IsAnyOf(ElementType::Area, ElementType::A); }

}  // namespace

HtmlElement* FindImageMap(const HtmlElement& image) {
  if (!image.IsAnyOf(ElementType::Img, ElementType::Input, ElementType::Object)) return nullptr;
  const WideView usemap = image.GetTextAttr(HtmlAttr::Usemap);
  const size_t hash = usemap.find(u'#');
  if (hash == usemap.npos) return nullptr;
  WideString name(usemap.substr(hash + 1));
  // The name is tried as written first, then unescaped: #a%20b looks for "a%20b" and after that
  // for "a b".
  if (HtmlElement* map = image.GetTop()->FindMapByName(name)) return map;
  UrlUnescapeInPlace(name);
  return image.GetTop()->FindMapByName(name);
}

bool HitImageMapArea(const HtmlElement& element, const HtmlElement& image, Point point) {
  const Area area(element, image);
  if (!area.IsValid() || area.shape == AreaShape::Default) return false;
  if (area.shape == AreaShape::Circle) return InCircleArea(area.PointAt(0), area.coords[2], point);
  if (area.shape == AreaShape::Poly) return InPolygonArea(std::span(area.coords).first(2 * area.PointCount()), point);
  const Rect bounds = area.Bounds();
  // One more in each direction makes the second corner count: 10,10 to 20,20 is tested as 11 by
  // 11.
  return Rect{bounds.x, bounds.y, bounds.width + 1, bounds.height + 1}.Contains(point);
}

HtmlElement* FindImageMapArea(const HtmlElement& map, const HtmlElement& image, Point point) {
  HtmlElement* fallback = nullptr;
  for (HtmlElement& area : ActualSubtree(map)) {
    if (!IsArea(area)) continue;
    if (HitImageMapArea(area, image, point)) return &area;
    // The first Default area is only remembered, so a shaped area that comes later in the map can
    // still win.
    if (!fallback && area.GetEnumAttr(HtmlAttr::Shape, AreaShape::Rect) == AreaShape::Default) fallback = &area;
  }
  return fallback;
}

HtmlElement* GetUsemapTarget(const HtmlElement& image, Point point) {
  const HtmlElement* map = FindImageMap(image);
  return map ? FindImageMapArea(*map, image, point) : nullptr;
}

std::optional<Rect> AreaGeometry(const HtmlElement& element, const HtmlElement& image, const Rect& image_rect) {
  const Area area(element, image);
  if (!area.IsValid()) return std::nullopt;
  if (area.shape == AreaShape::Default) return image_rect;
  const Rect bounds = area.Bounds().Offset({image_rect.x, image_rect.y});
  // Only a rectangle is clipped to the image; circles and polygons may reach beyond it.
  return area.shape == AreaShape::Rect ? bounds.Intersection(image_rect) : bounds;
}

std::optional<Rect> AreaNavigationRect(const HtmlElement& element, const HtmlElement& image, const Rect& image_rect) {
  const Area area(element, image);
  if (!area.IsValid()) return std::nullopt;
  if (area.shape == AreaShape::Default) return image_rect;
  const Rect bounds = area.Bounds().Offset({image_rect.x, image_rect.y});
  // Takes back the one that Bounds adds, so the box starts at centre minus radius: 40 for centre
  // 50 and radius 10. Nothing is clipped here.
  return area.shape == AreaShape::Circle ? bounds.Offset({-1, -1}) : bounds;
}

void DrawAreaOutline(const HtmlElement& element, const HtmlElement& image, const Rect& image_rect,
                     DocumentCanvas& device) {
  const std::optional<Rect> bounds = AreaGeometry(element, image, image_rect);
  if (!bounds) return;
  const Area area(element, image);
  if (area.shape == AreaShape::Circle) return device.DrawEllipse(*bounds);
  if (area.shape != AreaShape::Poly) return device.DrawRect(*bounds);
  const Point origin{image_rect.x, image_rect.y};
  // The remainder joins the last vertex to the first. It cannot divide by zero, because a valid
  // polygon has at least one point.
  for (size_t index = 0; index < area.PointCount(); ++index)
    device.DrawLineBetween(origin + area.PointAt(index), origin + area.PointAt((index + 1) % area.PointCount()));
}

}  // namespace torvi
