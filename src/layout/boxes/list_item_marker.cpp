#include "layout/boxes/list_item_marker.h"

#include <algorithm>

#include "display/paint_device.h"
#include "document/html_element.h"
#include "layout/boxes/vertical_box.h"
#include "layout/layout_context.h"
#include "layout/paint/style_images.h"
#include "layout/text/style_font.h"
#include "style/compute/list_marker_text.h"
#include "style/layout_properties.h"

namespace torvi {
namespace {

constexpr int kGap = 8;
constexpr int kSingleColumnGap = 5;
/// A bullet takes this square, gap included, in the one-column modes and in quirks documents; in standards
/// documents it grows with the font.
constexpr int kSingleColumnBulletBox = 10;
constexpr int kQuirksBulletBox = 15;
/// An image marker, gap included, is never narrower than this, so that a tiny picture still sets the text apart.
constexpr int kLeastImageBox = 15;

bool IsBullet(ListStyleType type) { return type >= ListStyleType::Disc && type <= ListStyleType::Box; }

/// The narrow modes cut the page's side margins and paddings, which can leave an outside marker standing before the
/// page's edge. There every box lies inside its parent's content box, so the start-side margins, borders and paddings
/// around the item add up to the least room that it has before that edge.
bool HasRoomBefore(const VerticalBox& item, int width) {
  const bool rtl = item.style().IsRtl();
  const auto start = [rtl](const BoxEdges& edges) { return rtl ? edges.right : edges.left; };
  int room = start(item.GetMargins());
  for (const VerticalBox* box = item.LayoutParent(); box && room < width; box = box->LayoutParent())
    room += start(box->GetMargins()) + start(box->GetBorderAndPadding());
  return room >= width;
}

void PaintBullet(PaintDevice& device, ListStyleType type, const Rect& rect) {
  switch (type) {
    case ListStyleType::Disc: return device.FillEllipse(rect);
    case ListStyleType::Circle: return device.DrawEllipse(rect);
    case ListStyleType::Square: return device.FillRect(rect);
    default: return device.DrawRect(rect);
  }
}

}  // namespace

WideString ListItemMarker::GetText(const VerticalBox& item) const {
  const WideString number = ListMarkerText(number_, item.style().list_style_type);
  return item.style().IsRtl() ? u'.' + number : number + u'.';
}

void ListItemMarker::Measure(LayoutContext& context, const VerticalBox& item) {
  const LayoutProperties& style = item.style();
  const Size image =
      FindStyleImage(*context.rendering, *item.GetElement(), style.list_style_image, InlineKind::Image).image.GetSize();
  gap_ = context.IsSingleColumn() ? kSingleColumnGap : kGap;
  Size size;
  if (!image.IsEmpty()) {
    shape_ = Shape::Image;
    image_width_ = image.width;
    size = {std::max(image.width, kLeastImageBox - gap_), image.height};
    ascent_ = size.height;
  } else if (IsBullet(style.list_style_type)) {
    shape_ = Shape::Bullet;
    const int fixed_box = context.IsSingleColumn() ? kSingleColumnBulletBox
                          : context.standards_mode ? 0
                                                   : kQuirksBulletBox;
    bullet_ = std::max(style.font_size / 3, 1);
    if (fixed_box > 0) bullet_ = std::clamp(fixed_box - gap_, 1, bullet_);
    // The bullet's top stands five twelfths of the font size above the baseline.
    ascent_ = style.font_size * 5 / 12;
    size = fixed_box > 0 ? Size{fixed_box - gap_, fixed_box} : Size{bullet_, bullet_};
  } else if (style.list_style_type != ListStyleType::None) {
    shape_ = Shape::Text;
    gap_ = kGap;
    ApplyFontToDevice(style, *context.device);
    size = {context.device->GetFonts().GetTextWidth(GetText(item)), style.ascent + style.descent};
    ascent_ = style.ascent;
  } else {
    shape_ = Shape::None;
    gap_ = 0;
  }
  rect_ = Rect::At(rect_.Origin(), {SaturateWidth(size.width + gap_), size.height});
  moved_inside_ = style.list_style_position != ListStylePosition::Inside && IsShown() && context.IsSingleColumn() &&
                  !HasRoomBefore(item, rect_.width);
  inside_ = style.list_style_position == ListStylePosition::Inside || moved_inside_;
  holder_ = nullptr;
}

bool ListItemMarker::HandOn(const VerticalBox& block) {
  // A marker that the page puts inside stays on a line of its own before a block, as the page asked; a table, a box
  // of its own formatting or a list item of its own keeps its first line to itself.
  if (!moved_inside_ || !block.IsBlockBox() || block.IsFloatingBox() || block.IsAbsolutePositionedBox() ||
      block.IsPositionedBox() || block.IsTablePart() || block.IsFormattingRoot() || block.IsReplacedContent() ||
      block.GetListItemMarker())
    return false;
  holder_ = &block;
  return true;
}

void ListItemMarker::MoveFromHolder(const VerticalBox& item) {
  // The holder may have kept its lines from an earlier layout, which placed the marker then.
  if (holder_) rect_ = Rect::At(placed_at_, rect_.GetSize()).Offset(holder_->GetOffsetFromAncestor(&item));
}

void ListItemMarker::Paint(DocumentRendering& document, PaintDevice& device, const VerticalBox& item,
                           CssColor color) const {
  const LayoutProperties& style = item.style();
  const Rect rect{rect_.x + (style.IsRtl() ? gap_ : 0), rect_.y, rect_.width - gap_, rect_.height};
  device.SetColor(color);
  if (shape_ == Shape::Bullet) {
    // The bullet stands the gap before the item's text, at the top of its box.
    const int x = style.IsRtl() ? rect_.x + gap_ : rect_.x + rect_.width - gap_ - bullet_;
    PaintBullet(device, style.list_style_type, {x, rect_.y, bullet_, bullet_});
  } else if (shape_ == Shape::Text) {
    ApplyFontToDevice(style, device);
    device.GetFonts().DrawTextWithFontFallback(rect.Origin(), GetText(item));
  } else if (shape_ == Shape::Image) {
    const FoundImage found = FindStyleImage(document, *item.GetElement(), style.list_style_image, InlineKind::Image);
    // A widened box keeps the picture at its own size, the gap before the item's text.
    const Rect picture{style.IsRtl() ? rect.x : rect.Right() - image_width_, rect.y, image_width_, rect.height};
    found.NoteDisplayed(document, picture.Offset(device.GetTranslation()));
    device.DrawImage(found.image, Rect::At({}, picture.GetSize()), picture, found.Listener());
  }
}

}  // namespace torvi
