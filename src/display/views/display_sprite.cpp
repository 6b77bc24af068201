/*
 * Draws images over finished views by saving the pixels under each and putting them back before it
 * moves. The setters mark a sprite dirty and schedule an update. The pixels change at the end of a
 * paint pass, when the screen puts sprites on from the bottom up, so that an upper one saves the
 * lower ones too.
 */
#include "display/views/display_sprite.h"

#include "display/views/display_screen.h"
#include "foundation/status.h"
#include "images/bitmap.h"

namespace torvi {

DisplaySprite::DisplaySprite(DisplayScreen& screen, Size size)
    : screen_(screen), background_(Bitmap::Create(size, screen.GetPixelFormat())), rect_(Rect::At({}, size)) {
  if (!background_) RaiseOutOfMemory();
}

DisplaySprite::~DisplaySprite() { Hide(); }

void DisplaySprite::Show() {
  if (InList()) return;
  // The first in the list is put on first, so a newly shown sprite lies below the others.
  screen_.sprites_.Prepend(*this);
  MarkDirty();
}

void DisplaySprite::Hide() {
  Unlink();
  screen_.Invalidate(drawn_rect_);
  drawn_rect_ = {};
}

void DisplaySprite::SetPosition(Point position) {
  const Rect moved = Rect::At(position - hot_spot_, GetSize());
  if (moved == rect_) return;
  rect_ = moved;
  MarkDirty();
}

void DisplaySprite::SetHotSpot(Point hot_spot) {
  // With the rectangle at {8, 8} and a hot spot of {2, 2} the point is {10, 10}; a new hot spot of
  // {0, 0} moves the rectangle there.
  const Point position = rect_.Origin() + hot_spot_;
  hot_spot_ = hot_spot;
  SetPosition(position);
}

void DisplaySprite::MarkDirty() {
  dirty_ = true;
  if (InList()) screen_.ScheduleUpdate();
}

void DisplaySprite::TakeOff() {
  screen_.Surface().Blit(background_->Surface(), drawn_rect_, {});
  screen_.changed_.AddWithoutOverlap(drawn_rect_.Intersection(screen_.Bounds()));
  drawn_rect_ = {};
}

void DisplaySprite::PutOn() {
  if (!drawn_rect_.IsEmpty()) return;
  screen_.changed_.AddWithoutOverlap(rect_.Intersection(screen_.Bounds()));
  drawn_rect_ = rect_;
  // Saved before the sprite is painted, or TakeOff would put back the sprite itself.
  background_->Surface().Blit(screen_.Surface(), background_->Bounds(), rect_.Origin());
  PaintSprite(screen_.Surface().Narrow(rect_));
}

void DisplayPointerSprite::SetImage(const SoftwareBitmapData& image, BlitOperation operation) {
  image_ = image;
  operation_ = operation;
  MarkDirty();
}

void DisplayPointerSprite::PaintSprite(const SoftwareBitmapData& surface) {
  constexpr Pixel kOutline = 0xFF800000;
  constexpr Pixel kFace = 0xFFCD0000;
  const Rect bounds = Rect::At({}, GetSize());
  if (image_.HasPixels()) return surface.Blit(image_, bounds, {}, {operation_});
  surface.FillRect(bounds, kOutline);
  surface.FillRect(bounds.Inset(1), kFace);
}

}  // namespace torvi
