#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "images/decoders/image_decoder.h"
#include "url/content_type.h"

namespace torvi {

/// What can be said about the first bytes of a resource.
enum class SniffResult { Yes, No, NeedMoreData };

/// Recognises one image format and makes its decoders.
struct ImageDecoderFactory {
  ContentType type;
  size_t signature_length;
  bool (*matches_signature)(std::span<const uint8_t>);
  std::unique_ptr<ImageDecoder> (*CreateImageDecoder)(ImageDecoderListener&);
  /// For a format whose size stands at a fixed place; others run a decoder until it announces the picture.
  SniffResult (*read_size)(std::span<const uint8_t>, Size&) = nullptr;

  SniffResult CheckType(std::span<const uint8_t> data) const;
  /// Sets `size` when the answer is Yes. A decoder run for the size raises when the picture is too large to decode.
  SniffResult GetSize(std::span<const uint8_t> data, Size& size) const;
};

/// Null for a type that no decoder reads.
const ImageDecoderFactory* FindFactory(ContentType type);

/// Finds the format of `data`, trying the declared type first. Sets `factory` when the answer is Yes.
SniffResult SniffType(std::span<const uint8_t> data, ContentType declared, const ImageDecoderFactory*& factory);

}  // namespace torvi
