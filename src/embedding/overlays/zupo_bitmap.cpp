/*
 * Keeps pixels in a shared DIB section and blends them, scaled, onto a caller's surface; a null
 * section_ is the empty bitmap, which draws nothing.
 */
#include "embedding/api/zupo_bitmap.h"

#include "embedding/screens/screen_entry.h"
#include "images/dib_section.h"

namespace torvi {

ZupoBitmap::ZupoBitmap(Size size, uint32_t color) : section_(std::make_shared<DibSection>()) {
  // When the section can't be created it is dropped, so the null checks below cover that case too.
  if (!section_->CreateFilled(size, color)) section_.reset();
}

ZupoBitmap ZupoBitmap::FromPixels(const ZupoPixels& pixels) {
  if (!AreUsable(pixels)) return {};
  ZupoBitmap copy(pixels.size, 0);
  if (copy) copy.section_->Surface().Blit(ToSurface(pixels), Rect::At({}, pixels.size), {});
  return copy;
}

ZupoPixels ZupoBitmap::Pixels() const {
  if (!section_) return {};
  const SoftwareBitmapData surface = section_->Surface();
  // The address points into the section's pixels, so it must not outlive the section.
  return {surface.GetPixelAddress({}), surface.GetSize(), surface.Stride(), ZupoPixelFormat::Argb8888};
}

void ZupoBitmap::Draw(const ZupoPixels& target, const Rect& to, const Rect& from, const Rect& clip) const {
  if (!section_ || !AreUsable(target)) return;
  SoftwareBitmapData surface = ToSurface(target);
  surface.SetKeepsAlpha(HasAlphaChannel(surface.Format()));
  // An empty clip sets none, and an empty `from` takes the whole bitmap.
  if (!clip.IsEmpty()) surface.SetClip(clip);
  surface.BlitScaled(section_->Surface(), to, from.IsEmpty() ? Rect::At({}, GetSize()) : from, {BlitOperation::Alpha});
}

}  // namespace torvi
