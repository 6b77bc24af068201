/*
 * Forwards each question or command to a shared, reference-counted object, with a fallback answer
 * for an empty handle. Facts about the picture go through PictureOf and frame stepping through
 * AnimationOf, and either can yield null on a handle that is not empty. Bitmaps are handed out as
 * locks that hold the shared object as well as its pixels. Const covers the handle alone: const
 * methods still decode, step frames and replace pixels for its copies too.
 */
#include "images/image.h"

#include <utility>

#include "images/store/shared_image.h"

namespace torvi {
namespace {

const DecodedPicture* PictureOf(const SharedImage* image) { return image ? image->Picture() : nullptr; }

AnimatedBackend* AnimationOf(const SharedImage* image) { return image ? image->Animation() : nullptr; }

}  // namespace

// The bitmap may be null, and the lock then tests false. Reference and lock are taken all the
// same, and the destructor, which looks at image_ and not at bitmap_, gives both back.
Image::BitmapLock::BitmapLock(SharedImage& image, Bitmap* bitmap) : image_(&image), bitmap_(bitmap) {
  image_->AddRef();
  image_->Lock();
}

Image::BitmapLock::~BitmapLock() {
  if (!image_) return;
  // Unlocking comes first, since Release may give up the last reference.
  image_->Unlock();
  image_->Release();
}

Image::Image(SharedImage* image) : image_(image) {
  if (image_) image_->AddRef();
}

Image::Image(const Image& other) : Image(other.image_) {}

// The parameter is a copy that has already added its reference. After the swap it holds the old
// image and releases it on return, so assigning a handle to itself raises the count by one and
// lowers it again.
Image& Image::operator=(Image other) noexcept {
  std::swap(image_, other.image_);
  return *this;
}

Image::~Image() {
  if (image_) image_->Release();
}

Size Image::GetSize() const { return image_ ? image_->GetSize() : Size{}; }
bool Image::ImageDecoded() const { return image_ && image_->IsDecoded(); }
bool Image::IsFailed() const { return image_ && image_->IsFailed(); }
bool Image::IsAnimated() const { return AnimationOf(image_) != nullptr; }
bool Image::IsPlatformOverlay() const { return image_ && image_->IsOverlay(); }
// Without a picture the answer is true: what is not yet known to be opaque counts as transparent.
bool Image::MayBeTransparent() const { return !PictureOf(image_) || !PictureOf(image_)->IsOpaque(); }
bool Image::IsInterlaced() const { return !PictureOf(image_) || PictureOf(image_)->FirstFrame().interlaced; }
bool Image::IsBottomUp() const { return PictureOf(image_) && PictureOf(image_)->FirstFrame().bottom_up; }
int Image::GetBitsPerPixel() const { return PictureOf(image_) ? PictureOf(image_)->FirstFrame().bits_per_pixel : 0; }
int Image::GetTopDecodedLine() const { return PictureOf(image_) ? PictureOf(image_)->TopLine() : 0; }
int Image::GetLastDecodedLine() const { return PictureOf(image_) ? PictureOf(image_)->BottomLine() : 0; }
Point Image::GetBitmapOffset() const { return image_ ? image_->GetOffset() : Point{}; }
bool Image::PeekSize() const { return image_ && image_->PeekSize(); }

void Image::IncVisible(ImageListener& listener) const {
  if (image_) image_->AddVisible(listener);
}

void Image::DecVisible(ImageListener& listener) const {
  if (image_) image_->RemoveVisible(listener);
}

void Image::OnMoreData() const {
  if (image_) image_->Decode(false);
}

void Image::OnLoadAll() const {
  if (image_) image_->Decode(true);
}

Image::BitmapLock Image::GetBitmap(ImageListener* listener) const {
  // The pixels are fetched first, as an argument, and locked by the constructor. The lock is built
  // in the caller's place, which is why a type without a copy constructor can be returned.
  return image_ ? BitmapLock(*image_, image_->GetBitmap(listener)) : BitmapLock();
}

Image::BitmapLock Image::GetTileBitmap(ImageListener* listener, Size area) const {
  return image_ ? BitmapLock(*image_, image_->GetTileBitmap(listener, area)) : BitmapLock();
}

Image::BitmapLock Image::GetEffectBitmap(ImageEffect effect, ImageListener* listener) const {
  return image_ ? BitmapLock(*image_, image_->GetEffectBitmap(effect, listener)) : BitmapLock();
}

void Image::ReplaceBitmap(std::unique_ptr<Bitmap> bitmap) const {
  if (image_ && bitmap) image_->ReplaceBitmap(std::move(bitmap));
}

std::optional<int> Image::GetFrameDuration(ImageListener& listener) const {
  // A still image gives no value rather than 0, so ImageAnimationTimer::Schedule starts no timer
  // for it.
  return IsAnimated() ? AnimationOf(image_)->GetFrameDuration(listener) : std::nullopt;
}

bool Image::AdvanceFrame(ImageListener& listener) const {
  return IsAnimated() && AnimationOf(image_)->AdvanceFrame(listener);
}

Rect Image::GetChangedRect(ImageListener& listener) const {
  return IsAnimated() ? AnimationOf(image_)->GetChangedRect(listener) : Rect{};
}

void Image::SyncListenerFrame(ImageListener& listener, ImageListener& from) const {
  if (IsAnimated()) AnimationOf(image_)->SyncListener(listener, from);
}

}  // namespace torvi
