#pragma once

#include <memory>
#include <vector>

#include "foundation/containers/list.h"
#include "foundation/containers/ref.h"
#include "images/image.h"
#include "images/store/decoded_picture.h"

namespace torvi {

class ImageDataSource;
struct ImageDecoderFactory;

/// What Image handles share. It learns its type and size at once, but decodes only while it has visible users.
class SharedImage final : public RefCounted<SharedImage>, public ListElement<SharedImage> {
 public:
  /// The platform's overlay, which has no pixels.
  SharedImage() : is_overlay_(true) {}
  explicit SharedImage(ImageDataSource& source) : source_(&source) {}
  explicit SharedImage(std::unique_ptr<Bitmap> bitmap) { ReplaceBitmap(std::move(bitmap)); }
  ~SharedImage();

  Size GetSize() const { return size_; }
  bool IsOverlay() const { return is_overlay_; }
  bool IsDecoded() const { return is_overlay_ || (picture_ && picture_->IsFinished()); }
  bool IsFailed() const { return IsError(header_status_) || IsError(decode_status_); }
  DecodedPicture* Picture() const { return picture_.get(); }
  AnimatedBackend* Animation() const { return picture_ ? picture_->Animation() : nullptr; }

  void AddVisible(ImageListener& listener);
  void RemoveVisible(ImageListener& listener);
  bool PeekSize();
  /// Decodes one buffer and queues the rest, or with `all_data` decodes until the image is complete or animated.
  void Decode(bool all_data);

  Point GetOffset() const { return picture_ && picture_->Still() ? picture_->FirstFrame().rect.Origin() : Point{}; }
  Bitmap* GetBitmap(ImageListener* listener);
  Bitmap* GetTileBitmap(ImageListener* listener, Size area);
  Bitmap* GetEffectBitmap(ImageEffect effect, ImageListener* listener);
  void ReplaceBitmap(std::unique_ptr<Bitmap> bitmap);
  void Lock() { ++locks_; }
  void Unlock() { --locks_; }
  bool IsLocked() const { return locks_ > 0; }

  /// Back to knowing only the size.
  void DropDecodedData();
  /// Back to knowing nothing.
  void Reset();
  /// The source is going away.
  void DetachSource();

 private:
  Status ReadHeader();
  bool DecodeAvailable();
  void StopDecoder();
  void NotifyListeners(bool progressed);
  void AccountMemory();

  ImageDataSource* source_ = nullptr;
  const bool is_overlay_ = false;
  const ImageDecoderFactory* factory_ = nullptr;
  Size size_;
  Status header_status_ = STATUS_OK;
  Status decode_status_ = STATUS_OK;
  std::unique_ptr<DecodedPicture> picture_;
  std::unique_ptr<ImageDecoder> decoder_;
  std::vector<ImageListener*> listeners_;

  std::unique_ptr<Bitmap> tile_;
  std::unique_ptr<Bitmap> effect_bitmap_;
  std::optional<ImageEffect> cached_effect_;
  int locks_ = 0;
  size_t charged_bytes_ = 0;
};

}  // namespace torvi
