/*
 * Maps each data source to one shared image, decodes queued images in turn from a timer, and drops
 * decoded data to keep memory within a budget.
 */
#include "images/image_manager.h"

#include <algorithm>

#include "images/image_animation_timer.h"
#include "images/image_data_source.h"
#include "images/store/shared_image.h"

namespace torvi {

ImageDataSource::~ImageDataSource() {
  // The derived source is already destroyed here, so its data can no longer be read.
  if (ImageManager* manager = ImageManager::TryGet()) manager->ForgetSource(*this);
}

ImageManager::ImageManager() : decode_timer_([this] { DecodeNext(); }), overlay_(new SharedImage()) {}

ImageManager::~ImageManager() = default;

Image ImageManager::GetImageForSource(ImageDataSource& source) {
  if (const auto found = images_by_source_.find(&source); found != images_by_source_.end()) return Image(found->second);
  // The table holds a plain pointer; this Ref keeps the new image alive until the returned handle
  // has its own.
  const Ref<SharedImage> image = MakeRef<SharedImage>(source);
  images_by_source_.emplace(&source, image.get());
  image->PeekSize();
  return Image(image.get());
}

Image ImageManager::CreateImageFromBitmap(std::unique_ptr<Bitmap> bitmap) {
  return Image(bitmap ? new SharedImage(std::move(bitmap)) : nullptr);
}

void ImageManager::ResetImage(ImageDataSource& source) {
  if (const auto found = images_by_source_.find(&source); found != images_by_source_.end()) found->second->Reset();
}

void ImageManager::ForgetSource(ImageDataSource& source) {
  if (auto entry = images_by_source_.extract(&source)) entry.mapped()->DetachSource();
}

void ImageManager::SetCacheSize(size_t bytes) {
  cache_size_ = bytes;
  FreeMemory();
}

bool ImageManager::ShrinkTo(size_t bytes) {
  const size_t before = memory_used_;
  for (SharedImage& image : cached_) {
    // Stops as soon as the target is met. Locked images are passed over, so usage can stay above
    // it.
    if (memory_used_ <= bytes) break;
    if (!image.IsLocked()) image.DropDecodedData();
  }
  return memory_used_ < before;
}

void ImageManager::QueueForDecode(SharedImage& image) {
  if (std::ranges::find(decode_queue_, &image) == decode_queue_.end()) decode_queue_.push_back(&image);
  if (!decode_timer_.IsRunning()) decode_timer_.Start(0);
}

void ImageManager::DecodeNext() {
  if (decode_queue_.empty()) return;
  SharedImage& image = *decode_queue_.front();
  // Removed before decoding, so that an image queued again meanwhile goes to the back and the
  // others get their turn. Left in place, it would be taken for a duplicate by QueueForDecode.
  decode_queue_.pop_front();
  if (!decode_queue_.empty()) decode_timer_.Start(0);
  image.Decode(false);
}

}  // namespace torvi
