#pragma once

#include <memory>
#include <optional>

#include "foundation/containers/flags.h"
#include "foundation/status.h"
#include "platform/geometry.h"

namespace torvi {

class Bitmap;
class SharedImage;

/// A visible user of an image. An image is decoded, and its pixels kept, only while it has one.
class ImageListener {
 public:
  virtual ~ImageListener() = default;
  virtual void OnPortionDecoded() {}
  /// STATUS_NO_MEMORY or STATUS_ERROR.
  virtual void OnError(Status) {}
};

/// A tint that skins put on their images.
struct ImageEffect {
  enum class Kind : uint8_t { Glow = 1, Disabled = 4, Blend = 8 };

  Flags<Kind> kinds;
  int amount = 0;  ///< The strength of Glow, and the percentage of alpha that Blend keeps.

  bool operator==(const ImageEffect&) const = default;
};

/// A handle on a picture; copies share it. Every member is safe on an empty handle.
class Image {
 public:
  /// A bitmap of an image, which the image cache leaves alone while this lives. Not to be kept across messages.
  class BitmapLock {
   public:
    BitmapLock() = default;
    BitmapLock(SharedImage& image, Bitmap* bitmap);
    BitmapLock(const BitmapLock&) = delete;
    BitmapLock& operator=(const BitmapLock&) = delete;
    ~BitmapLock();

    explicit operator bool() const { return bitmap_ != nullptr; }
    Bitmap& operator*() const { return *bitmap_; }
    Bitmap* operator->() const { return bitmap_; }

   private:
    SharedImage* image_ = nullptr;
    Bitmap* bitmap_ = nullptr;
  };

  Image() = default;
  explicit Image(SharedImage* image);
  Image(const Image& other);
  Image& operator=(Image other) noexcept;
  ~Image();
  bool operator==(const Image&) const = default;

  bool IsEmpty() const { return !image_; }
  /// Zero until the header has been read; see PeekSize.
  Size GetSize() const;
  int Width() const { return GetSize().width; }
  int Height() const { return GetSize().height; }
  bool ImageDecoded() const;
  bool IsFailed() const;
  bool IsAnimated() const;
  /// The image of "tv" addresses, which the platform draws itself.
  bool IsPlatformOverlay() const;
  bool MayBeTransparent() const;
  bool IsInterlaced() const;
  bool IsBottomUp() const;
  int GetBitsPerPixel() const;
  /// Rows from GetTopDecodedLine up to, not including, GetLastDecodedLine have arrived.
  int GetTopDecodedLine() const;
  int GetLastDecodedLine() const;

  /// The first listener starts the decoding.
  void IncVisible(ImageListener& listener) const;
  void DecVisible(ImageListener& listener) const;
  /// Reads the header if it has arrived; true when the size has just become known.
  bool PeekSize() const;
  /// The source has more bytes: decodes a portion now and the rest in later messages.
  void OnMoreData() const;
  /// Decodes all that has arrived now, if the image has a listener; an animation goes on in later messages.
  void OnLoadAll() const;

  /// The frame that `listener` shows; without one, the first.
  BitmapLock GetBitmap(ImageListener* listener = nullptr) const;
  /// Where the bitmap's corner lies in the image.
  Point GetBitmapOffset() const;
  /// The bitmap, or for a small one a tile of several copies that covers `area` in fewer blits.
  BitmapLock GetTileBitmap(ImageListener* listener, Size area) const;
  BitmapLock GetEffectBitmap(ImageEffect effect, ImageListener* listener = nullptr) const;
  void ReplaceBitmap(std::unique_ptr<Bitmap> bitmap) const;

  /// In hundredths of a second; none when no frame follows, or none has arrived yet.
  std::optional<int> GetFrameDuration(ImageListener& listener) const;
  bool AdvanceFrame(ImageListener& listener) const;
  /// What differs between the frame that `listener` last fetched and its present one.
  Rect GetChangedRect(ImageListener& listener) const;
  void SyncListenerFrame(ImageListener& listener, ImageListener& from) const;

 private:
  SharedImage* image_ = nullptr;
};

}  // namespace torvi
