#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <unordered_map>

#include "foundation/containers/list.h"
#include "foundation/messages/timer.h"
#include "foundation/singleton.h"
#include "images/image.h"
#include "network/url_types.h"

namespace torvi {

class ImageAnimationTimer;
class ImageDataSource;
class ImageLoader;

/// Keeps one image for each data source, decodes complete data a buffer to a message, and drops the pixels of
/// images that nobody shows when they exceed the budget.
class ImageManager : public Singleton<ImageManager> {
 public:
  ImageManager();
  ~ImageManager();

  Image GetImageForSource(ImageDataSource& source);
  Image CreateImageFromBitmap(std::unique_ptr<Bitmap> bitmap);
  const Image& GetOverlayImage() const { return overlay_; }
  /// The source has other bytes now.
  void ResetImage(ImageDataSource& source);
  /// For code that needs an image decoded without wanting to hear of it.
  ImageListener& DefaultListener() { return default_listener_; }

  void SetCacheSize(size_t bytes);
  size_t GetMemoryUsed() const { return memory_used_; }
  void FreeMemory() { ShrinkTo(cache_size_); }
  /// Drops unshown images, the longest unused first; true when any went.
  bool ShrinkTo(size_t bytes);

 private:
  friend class ImageAnimationTimer;
  friend class ImageDataSource;
  friend class ImageLoader;
  friend class SharedImage;

  void QueueForDecode(SharedImage& image);
  void RemoveFromQueue(SharedImage& image) { std::erase(decode_queue_, &image); }
  void DecodeNext();
  void ForgetSource(ImageDataSource& source);

  std::unordered_map<const ImageDataSource*, SharedImage*> images_by_source_;
  std::unordered_multimap<UrlId, ImageLoader*> loaders_;
  List<ImageAnimationTimer> animation_timers_;
  List<SharedImage> cached_;  ///< Decoded, but without visible users.
  std::deque<SharedImage*> decode_queue_;
  Timer decode_timer_;
  size_t cache_size_ = 0;
  size_t memory_used_ = 0;
  ImageListener default_listener_;
  Image overlay_;
};

}  // namespace torvi
