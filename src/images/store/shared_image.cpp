/*
 * Shares one image's pixels among its listeners and decodes them only while a listener is
 * registered. PeekSize settles type and size from the header; Decode then feeds the source's
 * buffers to the decoder, which delivers rows to picture_, and tells the listeners about progress
 * or failure. The bitmap getters serve whatever has arrived so far. AccountMemory follows changes
 * to the pixels, so that the ImageManager's total and its list of unused images stay right.
 */
#include "images/store/shared_image.h"

#include <algorithm>

#include "images/decoders/image_decoder_factory.h"
#include "images/image_data_source.h"
#include "images/image_manager.h"

namespace torvi {
namespace {

constexpr int64_t kMaxTiledPixels = 4096;
constexpr int kTileSide = 64;

// Disabled and Blend combine: alpha 255 is halved to 127, and an amount of 50 then makes it 63.
// Glow reads the same amount: 96 adds 64 to red and green but only 3 to blue, each capped at 255.
Pixel ApplyEffect(Pixel pixel, ImageEffect effect) {
  using Kind = ImageEffect::Kind;
  const auto add = [](uint32_t channel, int amount) { return std::clamp(static_cast<int>(channel) + amount, 0, 255); };
  uint32_t alpha = AlphaOf(pixel);
  if (effect.kinds.Has(Kind::Disabled)) alpha /= 2;
  if (effect.kinds.Has(Kind::Blend)) alpha = alpha * std::clamp(effect.amount, 0, 100) / 100;
  if (!effect.kinds.Has(Kind::Glow)) return WithAlpha(pixel, alpha);
  const int warm = effect.amount * 2 / 3;
  return PackPixel(add(RedOf(pixel), warm), add(GreenOf(pixel), warm), add(BlueOf(pixel), effect.amount / 32), alpha);
}

}  // namespace

SharedImage::~SharedImage() {
  // The manager may already be gone, in which case there is no total, queue or map left to
  // correct.
  if (ImageManager* manager = ImageManager::TryGet(); manager && !is_overlay_) {
    manager->memory_used_ -= charged_bytes_;
    manager->RemoveFromQueue(*this);
    manager->images_by_source_.erase(source_);
  }
}

void SharedImage::AddVisible(ImageListener& listener) {
  listeners_.push_back(&listener);
  Unlink();
  // Only the first listener queues the decode. An image that has failed is not tried again until
  // its status is cleared.
  if (source_ && listeners_.size() == 1 && !IsDecoded() && !IsFailed()) ImageManager::Get().QueueForDecode(*this);
}

void SharedImage::RemoveVisible(ImageListener& listener) {
  const auto found = std::ranges::find(listeners_, &listener);
  if (found == listeners_.end()) return;
  listeners_.erase(found);
  if (Animation()) Animation()->RemoveListener(listener);
  // A locked image keeps the rows it has, but loses its decoder, so a later decode starts over
  // with a new picture.
  if (listeners_.empty() && source_ && !IsDecoded()) IsLocked() ? StopDecoder() : DropDecodedData();
  AccountMemory();
}

// Returns true only if this call found the size. A recorded header error prevents another attempt
// until Reset. The source is rewound on both sides because reading the header may have moved it on
// by several buffers.
bool SharedImage::PeekSize() {
  if (!source_ || !size_.IsEmpty() || IsError(header_status_)) return false;
  source_->Rewind();
  header_status_ = TrapFrame::Run([this] { return ReadHeader(); });
  source_->Rewind();
  return !size_.IsEmpty();
}

/// Succeeds without a size while the header is still on its way.
Status SharedImage::ReadHeader() {
  for (size_t offered = 0;; source_->Refill()) {
    const ImageDataSource::Data data = source_->GetData();
    SniffResult result = factory_ ? SniffResult::Yes : SniffType(data.bytes, source_->GetContentType(), factory_);
    if (result == SniffResult::Yes) {
      if (source_->GetContentType() != factory_->type) source_->SetContentType(factory_->type);
      result = factory_->GetSize(data.bytes, size_);
    }
    if (result != SniffResult::NeedMoreData) return result == SniffResult::Yes ? STATUS_OK : STATUS_ERROR;
    // Refilling goes on only while it yields a larger buffer; without this check, a source that
    // cannot grow would keep the loop running. A header still incomplete is an error once the
    // source is loaded, and otherwise leaves the size empty for a later call.
    const bool grew = std::exchange(offered, data.bytes.size()) < data.bytes.size();
    if (!data.more || !grew) return source_->IsLoaded() ? STATUS_ERROR : STATUS_OK;
  }
}

void SharedImage::Decode(bool all_data) {
  // A listener may release the last reference to this image while it is being notified.
  const Ref<SharedImage> keep_alive(this);
  PeekSize();
  const bool can_decode = source_ && !listeners_.empty() && !size_.IsEmpty() && !IsDecoded() && !IsFailed();
  if (can_decode) {
    decode_status_ = TrapFrame::Run([&] {
      bool more_waiting = DecodeAvailable();
      while (more_waiting && all_data && !Animation()) more_waiting = DecodeAvailable();
      if (more_waiting) ImageManager::Get().QueueForDecode(*this);
    });
    // A general error after a complete frame still finishes the picture, so its pixels stay
    // usable. Running out of memory does not take this path.
    if (decode_status_ == STATUS_ERROR && picture_ && picture_->HasWholeFrame()) {
      IgnoreStatus(TrapFrame::Run([this] { picture_->OnDecodingFinished(); }));
    }
    if (IsDecoded() || IsFailed()) StopDecoder();
    AccountMemory();
    ImageManager::Get().FreeMemory();
  }
  // This also runs when nothing could be decoded, so that a bad header still reaches the listeners
  // as an error.
  NotifyListeners(can_decode);
}

/// Returns whether another call would get further at once.
bool SharedImage::DecodeAvailable() {
  // The decoder keeps delivering into the picture it was created with, so both start together,
  // from the first byte.
  if (!decoder_) {
    source_->Rewind();
    picture_ = std::make_unique<DecodedPicture>(size_);
    decoder_ = factory_->CreateImageDecoder(*picture_);
  }
  const ImageDataSource::Data data = source_->GetData();
  const DecodeResult result = decoder_->DecodeData(data.bytes, data.more || !source_->IsLoaded());
  RaiseIfError(result.status);
  const size_t consumed = data.bytes.size() - result.unconsumed;
  source_->Consume(consumed);
  if (IsDecoded() || data.bytes.empty()) return false;
  if (consumed == 0 && data.more) source_->Refill();
  // Of 100 bytes with 30 unconsumed, 70 were used, so another call is worthwhile even without more
  // data. If nothing was consumed and nothing more is waiting, a repeat would only spin.
  return data.more || (consumed > 0 && result.unconsumed > 0);
}

void SharedImage::StopDecoder() {
  ImageManager::Get().RemoveFromQueue(*this);
  if (decoder_ && source_) source_->Rewind();
  decoder_.reset();
}

void SharedImage::NotifyListeners(bool progressed) {
  if (!progressed && !IsFailed()) return;
  const Status failure =
      header_status_ == STATUS_NO_MEMORY || decode_status_ == STATUS_NO_MEMORY ? STATUS_NO_MEMORY : STATUS_ERROR;
  // A listener may remove itself, or another.
  const auto is_listening = [this](ImageListener* listener) {
    return std::ranges::find(listeners_, listener) != listeners_.end();
  };
  // The loop runs over a copy, and membership is checked again before each call, because a
  // callback can change listeners_.
  for (ImageListener* listener : std::vector(listeners_)) {
    if (progressed && is_listening(listener)) listener->OnPortionDecoded();
    if (IsFailed() && is_listening(listener)) listener->OnError(failure);
  }
}

void SharedImage::AccountMemory() {
  ImageManager& manager = ImageManager::Get();
  // Pixels without a source count as zero and never enter cached_, since they could not be decoded
  // again.
  const size_t bytes = picture_ && source_ ? picture_->ByteCount() : 0;
  manager.memory_used_ += bytes - std::exchange(charged_bytes_, bytes);
  Unlink();
  if (bytes > 0 && listeners_.empty()) manager.cached_.Append(*this);
}

void SharedImage::DropDecodedData() {
  // The decoder goes first because it refers to the picture as its listener.
  StopDecoder();
  picture_.reset();
  tile_.reset();
  effect_bitmap_.reset();
  cached_effect_.reset();
  decode_status_ = STATUS_OK;
  AccountMemory();
}

void SharedImage::Reset() {
  DropDecodedData();
  factory_ = nullptr;
  size_ = {};
  header_status_ = STATUS_OK;
}

void SharedImage::DetachSource() {
  // Clearing the pointer first keeps StopDecoder from rewinding a source that is going away. The
  // pixels stay, but are no longer charged.
  source_ = nullptr;
  StopDecoder();
  AccountMemory();
}

void SharedImage::ReplaceBitmap(std::unique_ptr<Bitmap> bitmap) {
  auto picture = std::make_unique<DecodedPicture>(std::move(bitmap));
  DropDecodedData();
  size_ = picture->Still()->GetSize();
  picture_ = std::move(picture);
  AccountMemory();
}

Bitmap* SharedImage::GetBitmap(ImageListener* listener) {
  if (!Animation()) return picture_ ? picture_->Still() : nullptr;
  const bool is_user = std::ranges::find(listeners_, listener) != listeners_.end();
  // RemoveVisible takes only registered listeners off the animation, so a stranger is passed as
  // null.
  Bitmap* const bitmap = Animation()->GetBitmap(is_user ? listener : nullptr);
  AccountMemory();
  return bitmap;
}

Bitmap* SharedImage::GetTileBitmap(ImageListener* listener, Size area) {
  Bitmap* const bitmap = GetBitmap(listener);
  if (!bitmap || bitmap->GetSize() != size_ || GetOffset() != Point{} || size_ == Size{1, 1}) return bitmap;
  if (size_.IsEmpty() || int64_t{size_.width} * size_.height >= kMaxTiledPixels) return bitmap;
  // Rounds up to whole copies of the image: for a side of 10, a wanted 5 gives 10, and 100 is
  // first cut to 64 and then gives 70.
  const auto extent = [](int wanted, int side) { return (std::clamp(wanted, 1, kTileSide) + side - 1) / side * side; };
  const Size size{extent(area.width, size_.width), extent(area.height, size_.height)};
  if (size == size_) return bitmap;
  // A tile is reused only when the pixels can no longer change.
  if (!tile_ || tile_->GetSize() != size || Animation() || !IsDecoded()) tile_ = bitmap->CreateTiled(size);
  return tile_ ? tile_.get() : bitmap;
}

Bitmap* SharedImage::GetEffectBitmap(ImageEffect effect, ImageListener* listener) {
  Bitmap* const bitmap = GetBitmap(listener);
  if (!bitmap || effect.kinds.IsEmpty()) return bitmap;
  if (cached_effect_ == effect) return effect_bitmap_.get();
  // Forgotten before the bitmap is replaced, so that a failed allocation or a partial image is not
  // taken for a cached result. The bitmap returned earlier is destroyed here.
  cached_effect_.reset();
  effect_bitmap_ = Bitmap::Create(bitmap->GetSize());
  if (!effect_bitmap_) return bitmap;
  for (int y = 0; y < bitmap->Height(); ++y) {
    bitmap->GetLine(effect_bitmap_->Row(y), y);
    for (Pixel& pixel : effect_bitmap_->Row(y)) pixel = ApplyEffect(pixel, effect);
  }
  if (IsDecoded() && !Animation()) cached_effect_ = effect;
  return effect_bitmap_.get();
}

}  // namespace torvi
