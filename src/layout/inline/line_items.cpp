/*
 * Works out how far texts and inline elements reach on a line and where their boxes lie. Their
 * rectangles start from the item's baseline and the style that applies on that line, while an
 * atomic box brings its own rectangle.
 */
#include "layout/inline/line_items.h"

#include "layout/boxes/vertical_box.h"
#include "layout/content/container.h"
#include "layout/inline/first_line_styles.h"
#include "style/layout_properties.h"

namespace torvi {

VerticalExtent GetTextExtent(const LayoutProperties& style) {
  const int height = style.GetLineHeightPixels();
  // With a line height of 20, ascent 12 and descent 4, half of the leading is 2, giving 14 above
  // and 6 below.
  const int above = style.ascent + ((height - style.ascent - style.descent) >> 1);
  return {above, height - above};
}

const LayoutProperties& GetStyleOnLine(const Container& container, const LineElement& line, const LayoutBox& box) {
  const FirstLineStyles* styles = line.is_first ? container.first_line_styles() : nullptr;
  return styles ? styles->Find(box.style_ref()) : box.style();
}

Rect GetItemRect(const Container& container, const LineElement& line, const LineItem& item) {
  if (item.kind == LineItem::Kind::Atomic) return item.box->AsVerticalBox()->rect();
  if (line.is_phantom) return {item.x, item.baseline, 0, 0};
  const LayoutProperties& style = GetStyleOnLine(container, line, *item.box);
  VerticalExtent extent{style.ascent, style.descent};
  if (item.kind == LineItem::Kind::InlineFragment) {
    // Percentages of vertical padding are also taken of the container's width.
    const int containing_width = container.box().GetContentRect().width;
    extent.above += style.border.top.width + style.padding.top.Resolve(containing_width);
    extent.below += style.border.bottom.width + style.padding.bottom.Resolve(containing_width);
  }
  return {item.x, item.baseline - extent.above, item.width, extent.Height()};
}

Rect GetLineBounds(const Container& container, size_t line) {
  const LineElement& element = container.flow().lines()[line];
  // Items can reach outside the line's own rectangle, as when the line height is less than the
  // font's.
  Rect bounds = element.rect;
  for (const LineItem& item : container.flow().ItemsOf(line)) {
    const VerticalBox* atomic = item.kind == LineItem::Kind::Atomic ? item.box->AsVerticalBox() : nullptr;
    bounds = bounds.Union(atomic ? atomic->GetBoundingRect().Offset(atomic->rect().Origin())
                                 : GetItemRect(container, element, item));
  }
  return bounds;
}

}  // namespace torvi
