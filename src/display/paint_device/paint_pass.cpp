// What a paint device's repaints ask for, and how they run; its clips, backgrounds, outlines and layers.

#include "display/paint_device.h"
#include "display/paint_device/background_delay_stack.h"
#include "display/paint_device/outline_list.h"
#include "display/paint_device/paint_layer.h"
#include "display/paint_device_owner.h"
#include "display/views/content_view.h"
#include "document/document_rendering.h"
#include "document/page_interaction.h"
#include "prefs/collections/font_color_prefs.h"
#include "vector/gaussian_blur.h"

namespace torvi {
namespace {

// Repaint requests reach the view in document units, and Paint later answers with one pass:
// BeginPaint points the device's own painter at the caller's surface, the document draws itself,
// and EndPaint finishes what was put off. Opaque backgrounds wait in a stack until something must
// lie over them, and outlines wait for the end of the pass, so both are recorded with the
// translation already applied. A layer swaps the current painter and shifts the view offset, so
// drawing code need not know of it. Clipping, backgrounds and layers do nothing while no painter
// is set.
constexpr int kMaxBlurRadius = 100;

/// The part of a box that its borders leave uncovered; all of it unless they are all solid and opaque.
Rect InsideOpaqueBorders(const Rect& box, const BoxBorders& borders) {
  // An edge without width hides nothing and needs no test, but one dashed or translucent edge lets
  // the background show through, so the whole box is kept. With only a solid, opaque left border
  // of 3, a box 100 wide at x 0 becomes one 97 wide at x 3.
  for (const BorderEdge* edge : {&borders.left, &borders.top, &borders.right, &borders.bottom}) {
    if (edge->width > 0 && (edge->style != BorderStyle::Solid || !edge->color.IsOpaque())) return box;
  }
  return Rect::FromEdges(SaturatingAdd(box.x, borders.left.width), SaturatingAdd(box.y, borders.top.width),
                         SaturatingSubtract(box.Right(), borders.right.width),
                         SaturatingSubtract(box.Bottom(), borders.bottom.width));
}

}  // namespace

// The rectangle is grown by outlines before it is cut to the visible part, so an outline it
// touches is repainted whole. During a pass, a request from content that lies wholly inside the
// painted area is dropped.
void PaintDevice::Invalidate(const Rect& rect, bool from_content) {
  if (!views_.IsShown()) return;
  const Rect visible =
      GetZoom().CoveringDocumentRect(Rect::At(scroller_.GetScreenScrollPosition(), scroller_.GetVisibleSize()));
  const Rect area = outlines_->GrowByOutlines(rect).Intersection(visible);
  if (area.IsEmpty() || (painter_ && from_content && paint_rect_.Contains(area))) return;
  repaints_.Request(area, from_content);
}

void PaintDevice::InvalidateAll() {
  if (views_.IsShown()) repaints_.RequestAll();
}

// The clip and the view offset must be set before the mapping turns the clip back into document
// units. The result may be larger than what was asked for, because outlines count as a whole,
// while the painter's clip stays as it was.
Rect PaintDevice::BeginPaint(const Rect& rect, Painter& painter, Point origin) {
  // A painter of its own, so that a pass which is cut short leaves no clips on the caller's.
  pass_painter_->Attach(painter.Surface());
  pass_painter_->SetClipRect(rect.Offset(origin));
  painter_ = pass_painter_.get();
  view_offset_ = origin;
  ClearTranslation();
  const Rect area = Mapping().CoveringDocumentRect(painter_->GetClipRect());
  // The painted area is joined to the visible one so that outlines inside the pass are not
  // forgotten when it reaches beyond the view.
  paint_rect_ = outlines_->BeginPass(area, area.Union(scroller_.GetVisibleDocumentRect()));
  return paint_rect_;
}

void PaintDevice::EndPaint() {
  if (!painter_) return;
  // The order matters: open layers are put onto their outer painters from the innermost outwards,
  // then the waiting backgrounds are painted, and outlines come last, on top. If a step fails, the
  // clearing below still drops what is left.
  RecordCondition(TrapFrame::Run([this] {
    while (!layers_.empty()) EndLayer();
    backgrounds_->PaintAll();
    DrawOutlines();
  }));
  backgrounds_->Clear();
  layers_.clear();
  clips_.clear();
  pass_painter_->Detach();
  painter_ = nullptr;
}

void PaintDevice::Paint(const Rect& rect, Painter& painter, Point origin) {
  if (painter_) return;
  DocumentRendering* const document = GetRendering();
  const Status status = TrapFrame::Run([&] {
    if (!document) return;
    // The rectangle counts from the view's corner here, and a pass over only part of the view
    // leaves the record of fixed content as it is.
    if (document->GetInteraction() && rect.Contains(Rect::At({}, scroller_.GetVisibleSize()))) {
      document->GetInteraction()->ClearFixedContent();
    }
    const Rect area = BeginPaint(rect, painter, origin);
    fonts_.ResetFont();
    document->Display(area, *this);
  });
  // This runs after a failed display too; a painter left set would make each later call to Paint
  // return at once. Without a document no pass was begun, and it does nothing.
  EndPaint();
  if (document && IsOk(status)) return;
  painter.Surface().FillRect(rect.Offset(origin), ToPixel(PageColor()));
  RecordCondition(status);
}

void PaintDevice::PaintWidgetsIntoDevice(PaintDevice& target) {
  ContentView* const outer_view = views_.GetContainerView();
  const ContentView* const target_view = target.views_.GetView();
  if (!outer_view || !target.painter_ || !target_view) return;
  // Stepping back by the target view's place gives the container's corner on the painter, and
  // adding the outer view's place gives that view's corner. With no view offset, a target view at
  // (10, 20) and an outer view at (110, 70), the origin is (100, 50).
  const Point origin = target.view_offset_ - target_view->OffsetInContainer() + outer_view->OffsetInContainer();
  // A background still waiting under the widgets would otherwise be painted over them later.
  target.backgrounds_->FlushIntersecting(outer_view->Bounds().Offset(origin));
  outer_view->PaintTree(target.painter_->GetClipRect().Offset(-origin), *target.painter_, origin, true);
}

// A rectangle with a negative side is turned upright first: x 50 with width -20 spans 30 to 50.
// Each entry in the stack is already the intersection of all open clips, so its last one is enough
// for outlines.
void PaintDevice::BeginClipping(const Rect& rect) {
  if (!painter_) return;
  const Rect upright = Rect::FromEdges(std::min(rect.x, rect.Right()), std::min(rect.y, rect.Bottom()),
                                       std::max(rect.x, rect.Right()), std::max(rect.y, rect.Bottom()));
  const Rect area = upright.Offset(GetTranslation());
  clips_.push_back(clips_.empty() ? area : area.Intersection(clips_.back()));
  painter_->SetClipRect(Mapping().ToPainter(area));
}

void PaintDevice::EndClipping() {
  // The stack is tested and not the painter, since a clip begun without a painter was never
  // pushed.
  if (clips_.empty()) return;
  clips_.pop_back();
  painter_->RemoveClipRect();
}

Rect PaintDevice::GetClipRect() const {
  return painter_ ? Mapping().CoveringDocumentRect(painter_->GetClipRect()).Offset(-GetTranslation()) : Rect{};
}

void PaintDevice::DrawBackgroundColor(const HtmlElement* owner, const Rect& box, CssColor color,
                                      const BoxBorders* borders) {
  if (!painter_ || color.IsTransparent()) return;
  // A translucent colour blends with what lies beneath, so it is filled at once; only opaque ones
  // can wait.
  if (!color.IsOpaque()) return FillRectWithColor(box, color);
  const Rect area = borders && GetZoom().IsIdentity() ? InsideOpaqueBorders(box, *borders) : box;
  backgrounds_->Add({.owner = owner, .surface = painter_->Surface(), .color = ToPixel(color)},
                    ToPainter(area).Intersection(painter_->GetClipRect()), MaxUndelayedSide());
}

void PaintDevice::DrawBackgroundImageDelayed(const HtmlElement* owner, const TiledImage& tiles) {
  if (!painter_) return;
  if (tiles.image.MayBeTransparent() || !tiles.image.ImageDecoded()) return DrawBackgroundTiled(tiles);
  TiledImage translated = tiles;
  // The translation and mapping of this moment go with the tiles, because the device's own may
  // have changed by the time they are painted.
  translated.area = tiles.area.Offset(GetTranslation());
  backgrounds_->Add({.owner = owner, .surface = painter_->Surface(), .tiles = translated, .mapping = Mapping()},
                    ToPainter(tiles.area).Intersection(painter_->GetClipRect()), MaxUndelayedSide());
}

int PaintDevice::MaxUndelayedSide() const { return GetZoom().ToScreen(BackgroundDelayStack::kMaxUndelayedSide); }

void PaintDevice::FlushBackgrounds(const Rect& rect) {
  if (painter_) backgrounds_->FlushIntersecting(ToPainter(rect).Intersection(painter_->GetClipRect()));
}

void PaintDevice::FlushBackgroundsInPixels(const Rect& pixels) {
  if (painter_) backgrounds_->FlushIntersecting(pixels);
}

void PaintDevice::FlushBackgroundsForElement(const HtmlElement& element) { backgrounds_->FlushForElement(element); }

void PaintDevice::BeginOutline(int width, PaintColor color, BorderStyle style, const HtmlElement* owner, int offset) {
  // The current colour is resolved now, as the line is drawn only at the end of the pass, when
  // another may be set; inversion has no colour to resolve.
  outlines_->Begin({owner, width, offset, color.Inverts() ? color : color.Resolve(GetColor()), style});
}

void PaintDevice::AddOutlineRect(const Rect& rect) {
  const Rect area = rect.Offset(GetTranslation());
  // The clips are gone when outlines are drawn, so they are applied here. The pass's own clip is
  // not among them, which leaves the recorded outline whole.
  outlines_->AddRect(clips_.empty() ? area : area.Intersection(clips_.back()));
}

void PaintDevice::EndOutline() { outlines_->End(); }

void PaintDevice::DrawOutlines() {
  // The recorded rectangles already hold their translation and must not be moved twice.
  ClearTranslation();
  for (const OutlineRecord& outline : outlines_->Recorded()) {
    if (!outline.box.SharesPixel(GetClipRect())) continue;
    for (const BorderLine& edge : outline.Edges()) DrawBorderLine(edge);
  }
  for (const Rect& box : outlines_->EndPass()) repaints_.InvalidateNow(box);
  // Moved pixels keep an outline whole only where it stayed on the screen through every step, and a zoomed line
  // reaches a pixel past its box; the others are drawn again as a whole.
  if (const std::optional<Rect> kept = scroller_.TakeScrolledArea()) {
    for (const Rect& box : outlines_->BoxesReachingOutOf(*kept)) repaints_.InvalidateNow(box);
  }
}

Bitmap* PaintDevice::BeginLayer(const Rect& rect, uint8_t opacity, LayerOptions options) {
  if (!painter_) return nullptr;
  const Rect pixels = options.clip_to_painter ? ToPainter(rect).Intersection(painter_->GetClipRect()) : ToPainter(rect);
  if (pixels.IsEmpty()) return nullptr;
  // Waiting backgrounds belong on the outer surface, and must be there before a bitmap is made
  // from it. When this method returns null no layer was added, and a call to EndLayer would then
  // end an enclosing one.
  backgrounds_->PaintAll();
  auto bitmap =
      options.use_background ? painter_->CreateBitmapFromBackground(pixels) : Bitmap::Create(pixels.GetSize());
  if (!bitmap) return nullptr;

  // Each layer is allocated by itself, so the pointer that a nested layer keeps to this painter
  // stays valid when the vector grows.
  PaintLayer& layer = *layers_.emplace_back(std::make_unique<PaintLayer>());
  layer.bitmap = std::move(bitmap);
  layer.painter.Attach(layer.bitmap->Surface());
  layer.outer_painter = std::exchange(painter_, &layer.painter);
  layer.position = pixels.Origin();
  layer.opacity = opacity;
  // The same document point now lands relative to the bitmap: with the layer at (40, 30), what
  // fell on pixel (50, 35) falls on (10, 5).
  view_offset_ -= layer.position;
  return layer.bitmap.get();
}

void PaintDevice::EndLayer(bool composite) {
  if (layers_.empty()) return;
  // Backgrounds queued inside the layer must be painted while its bitmap still exists and before
  // it is composited.
  backgrounds_->PaintAll();
  const std::unique_ptr<PaintLayer> layer = std::move(layers_.back());
  layers_.pop_back();
  painter_ = layer->outer_painter;
  view_offset_ += layer->position;
  if (composite) painter_->DrawBitmapOpacity(*layer->bitmap, layer->bitmap->Bounds(), layer->position, layer->opacity);
}

bool PaintDevice::BeginShadowLayer(const Rect& rect, int blur_radius) {
  const int radius = std::clamp(blur_radius, 1, kMaxBlurRadius);
  // Only ink within the radius of the clip can be blurred into it.
  const Rect ink = rect.Intersection(GetClipRect().Inset(-radius));
  if (ink.IsEmpty() || !BeginLayer(ink.Inset(-radius), 255)) return false;
  layers_.back()->blur_radius = radius;
  return true;
}

void PaintDevice::EndShadowLayer() {
  if (layers_.empty()) return;
  const PaintLayer& layer = *layers_.back();
  // The deviation is worked in single precision, with the float nearest a third, so shadows match to the pixel.
  constexpr float kThird = 0.33333334f;
  // The stored radius is in document units and is scaled to pixels here; 6 pixels give a deviation
  // of about 2.25.
  GaussianBlur(*layer.bitmap, static_cast<float>(ScaleToScreen(layer.blur_radius)) * kThird + 0.25f);
  EndLayer();
}

}  // namespace torvi
