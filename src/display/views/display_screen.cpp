/*
 * Drives painting into one pixel buffer and hands pointer and key input to the views of the tree.
 * A paint pass starts in DisplayView::Update, runs through PaintTree and ends here, where sprites
 * are put back on and the rectangles collected in changed_ are handed out. Captured and hovered
 * views are held weakly, because a handler may destroy them while an event is being routed. Resize
 * replaces the surface, so a text device has to be set after it.
 */
#include "display/views/display_screen.h"

#include <utility>

#include "display/views/display_thumbnail_copier.h"
#include "foundation/core/status_condition.h"
#include "foundation/status.h"

namespace torvi {

void DisplayRootView::SetBackgroundColor(Pixel color) {
  color_ = color;
  Invalidate(Bounds(), false);
}

DisplayScreen::DisplayScreen(Size size, int stride, PixelFormat format, void* pixels)
    : surface_(size, stride, format, pixels) {
  screen_ = this;
  AddChild(root_view_);
  Resize(size, stride, pixels);
}

DisplayScreen::~DisplayScreen() {
  // Hiding the sprite and removing the root view can both invalidate, which would call the
  // embedder with a screen that is being destroyed.
  request_paint_ = nullptr;
  pointer_sprite_.reset();
  RemoveChild(root_view_);
}

bool DisplayScreen::Resize(Size size, int stride, void* pixels) {
  if (IsPainting()) return false;
  surface_ = SoftwareBitmapData(size, stride, surface_.Format(), pixels);
  SetOpaque(opaque_);
  changed_.Clear();
  // The saved pixels belong to the old buffer. With an empty drawn_rect_ a sprite counts as not
  // drawn, and the next pass saves and draws it anew.
  for (DisplaySprite& sprite : sprites_) sprite.drawn_rect_ = {};
  SetRect(Rect::At({}, size));
  root_view_.SetRect(Bounds());
  // SetRect invalidates nothing when the size is unchanged, yet the new buffer needs every pixel.
  Invalidate(Bounds());
  return true;
}

void DisplayScreen::SetOpaque(bool opaque) {
  opaque_ = opaque;
  surface_.SetKeepsAlpha(!opaque && HasAlphaChannel(surface_.Format()));
}

void DisplayScreen::SetPaintRequestCallback(PaintRequestCallback callback) {
  request_paint_ = std::move(callback);
  // A request made before there was a callback would not be repeated, since update_pending_ stays
  // set until a paint.
  if (IsUpdatePending()) OnUpdateRequested();
}

void DisplayScreen::OnUpdateRequested() {
  if (request_paint_) request_paint_(*this);
}

void DisplayScreen::PaintPass(DisplayView& view, bool with_children) {
  ++paint_depth_;
  view.PaintTree(with_children);
  // A view may call Update from within its Paint. Such a nested pass leaves sprites and reporting
  // to the outermost one, so they are done once.
  if (--paint_depth_ > 0) return;
  RecordStatusCondition(TrapFrame::Run([this] {
    RedrawSprites();
    ReportChanges();
  }));
}

void DisplayScreen::ReportChanges() {
  const RectList changed = std::exchange(changed_, {});
  if (thumbnail_copier_) {
    for (const Rect& rect : changed) thumbnail_copier_->CopyRect(surface_, rect);
  } else if (paint_done_ && !changed.IsEmpty()) {
    paint_done_(changed.Items(), *this);
  }
}

void DisplayScreen::MoveBufferPixels(const Rect& destination, Point delta) {
  const Rect source = destination.Offset(-delta);
  if (scroll_) return scroll_(source, delta);
  // A sprite in the source would be copied along, and one in the destination would later put back
  // pixels from before the move.
  RemoveSpritesIn(source.Union(destination));
  surface_.MovePixels(destination, delta);
  changed_.AddWithoutOverlap(destination);
}

/// A sprite's saved pixels may hold those of the sprites below it, so they all come off, from the top down.
void DisplayScreen::RemoveSpritesIn(const Rect& rect) {
  bool hit = false;
  for (const DisplaySprite& sprite : sprites_) hit = hit || sprite.drawn_rect_.SharesPixel(rect);
  if (!hit) return;
  for (DisplaySprite* sprite = sprites_.Last(); sprite; sprite = sprite->Previous()) sprite->TakeOff();
}

void DisplayScreen::RedrawSprites() {
  for (DisplaySprite& sprite : sprites_) {
    if (std::exchange(sprite.dirty_, false)) RemoveSpritesIn(Bounds());
  }
  for (DisplaySprite& sprite : sprites_) sprite.PutOn();
}

bool DisplayScreen::SetPointerImage(Point hot_spot, const SoftwareBitmapData& image, BlitOperation operation) {
  if (!pointer_sprite_) pointer_sprite_ = std::make_unique<DisplayPointerSprite>(*this, image.GetSize());
  if (pointer_sprite_->GetSize() != image.GetSize()) return false;
  pointer_sprite_->SetHotSpot(hot_spot);
  pointer_sprite_->SetPosition(pointer_);
  pointer_sprite_->SetImage(image, operation);
  return true;
}

void DisplayScreen::ShowPointer(bool show) {
  if (!show) {
    if (pointer_sprite_) pointer_sprite_->Hide();
    return;
  }
  if (!pointer_sprite_) SetPointerImage({2, 2}, {{5, 5}, 0, PixelFormat::Argb8888, nullptr}, BlitOperation::Copy);
  pointer_sprite_->Show();
}

DisplayView* DisplayScreen::PointerTarget(Point point) const {
  return captured_ ? captured_.get() : GetChildAt(point, true);
}

void DisplayScreen::RoutePointerMove(Point point) {
  pointer_ = point;
  if (pointer_sprite_) pointer_sprite_->SetPosition(point);
  if (hovered_ && hovered_ != PointerTarget(point)) hovered_->OnPointerLeave();
  // Looked up again, because OnPointerLeave may have changed the tree.
  hovered_ = PointerTarget(point);
  if (hovered_) hovered_->OnPointerMove(hovered_->FromScreen(point));
}

void DisplayScreen::RoutePointerDown(Point point, PointerButton button, int clicks) {
  if (point != pointer_) RoutePointerMove(point);
  // The first button down decides the capture. With Left held, pressing and releasing Right goes
  // to the same view and keeps the capture, which ends when Left comes up.
  if (!captured_) {
    captured_ = GetChildAt(point, true);
    captured_button_ = button;
  }
  if (captured_) captured_->OnPointerDown(captured_->FromScreen(point), button, clicks);
}

void DisplayScreen::RoutePointerUp(Point point, PointerButton button) {
  // Found before the capture ends, so that the view that got the press also gets the release when
  // the pointer has left it.
  DisplayView* const target = PointerTarget(point);
  if (button == captured_button_) captured_ = nullptr;
  if (target) target->OnPointerUp(target->FromScreen(point), button);
}

int DisplayScreen::RouteKey(Point point, int key, bool down) {
  // The handler may destroy the view; the weak pointer is then null and the walk stops with 0.
  for (Weak<DisplayView> view = PointerTarget(point); view; view = view ? view->Parent() : nullptr) {
    if (const int taken = view->OnKey(key, down)) return taken;
  }
  return 0;
}

bool DisplayScreen::RouteWheel(Point point, int delta, bool vertical) {
  for (Weak<DisplayView> view = PointerTarget(point); view; view = view ? view->Parent() : nullptr) {
    if (view->OnWheel(delta, vertical)) return true;
  }
  return false;
}

DibDisplayScreen::DibDisplayScreen(Size size, PixelFormat format) : DisplayScreen({}, 0, format, nullptr) {
  auto device = std::make_unique<platform::GdiTextDevice>(static_cast<int>(format));
  // A format without colour fields keeps a plain buffer; its text is drawn as into any other.
  if (device->Init(nullptr, {}) == 0) text_device_ = std::move(device);
  ResizeBuffer(size);
}

bool DibDisplayScreen::ResizeBuffer(Size size) {
  if (IsPainting() || size.width < 0 || size.height < 0) return false;
  if (text_device_) {
    int row_length = 0;
    uint8_t* bits = nullptr;
    if (text_device_->Resize(size, &row_length, &bits) != 0) {
      // What was there is gone with the old bitmap; the screen keeps no buffer until one can be made.
      Resize({}, 0, nullptr);
      SetTextDevice(nullptr);
      return false;
    }
    if (!Resize(size, row_length, bits)) return false;
    SetTextDevice(text_device_.get());
    return true;
  }
  // Rows are rounded up to four bytes: 5 pixels of 3 bytes take (15 + 3) / 4 * 4 = 16.
  const size_t stride = (static_cast<size_t>(size.width) * BytesPerPixel(GetPixelFormat()) + 3) / 4 * 4;
  platform::CommittedBuffer buffer(stride * size.height);
  if (buffer.size() != stride * size.height) return false;
  if (!Resize(size, static_cast<int>(stride), buffer.data())) return false;
  // The new buffer stays in a local until here, so that after a failure the screen goes on with
  // its old one.
  buffer_ = std::move(buffer);
  return true;
}

}  // namespace torvi
