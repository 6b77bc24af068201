#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "foundation/status.h"
#include "url/content_type.h"

namespace torvi {

/// Where the encoded bytes of an image come from.
class ImageDataSource {
 public:
  struct Data {
    std::span<const uint8_t> bytes;  ///< Not yet consumed; valid until the next call.
    bool more = false;               ///< Further bytes have arrived and wait behind these.
  };

  /// Images that outlive their source keep the pixels they have.
  virtual ~ImageDataSource();

  /// May raise.
  virtual Data GetData() = 0;
  /// Makes room, so that the next GetData can offer more than the last.
  virtual void Refill() {}
  virtual void Consume(size_t count) = 0;
  /// The next GetData starts at the first byte again.
  virtual void Rewind() = 0;
  /// Whether all the bytes have arrived.
  virtual bool IsLoaded() const = 0;
  virtual ContentType GetContentType() const = 0;
  /// Records the type that sniffing found.
  virtual void SetContentType(ContentType type) = 0;
};

/// An image file that is in memory as a whole. The bytes are borrowed.
class MemoryImageSource final : public ImageDataSource {
 public:
  explicit MemoryImageSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  Data GetData() override { return {bytes_.subspan(consumed_)}; }
  void Consume(size_t count) override { consumed_ += count; }
  void Rewind() override { consumed_ = 0; }
  bool IsLoaded() const override { return true; }
  ContentType GetContentType() const override { return type_; }
  void SetContentType(ContentType type) override { type_ = type; }

 private:
  std::span<const uint8_t> bytes_;
  size_t consumed_ = 0;
  ContentType type_ = ContentType::Undetermined;
};

}  // namespace torvi
