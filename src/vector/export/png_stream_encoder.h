#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "images/pixel_format.h"

namespace torvi {

class PngStreamEncoder;

/// What the caller of `PngStreamEncoder::Step` hands in: the image's shape and the row it has loaded.
struct PngEncoderInput {
  /// Clears the record, keeping the default compression level.
  void Init() { *this = PngEncoderInput(); }

  std::unique_ptr<PngStreamEncoder> encoder;  ///< Made by the first step.
  const Pixel* row_pixels = nullptr;          ///< `width` pixels of row `row_index`.
  int row_index = 0;
  bool with_alpha = false;  ///< RGBA rather than RGB.
  int width = 0;
  int height = 0;
  int level = 8;  ///< Deflate's compression level; kept within 0..9.
};

/// One block of the stream, valid until the next step.
struct PngOutput {
  const uint8_t* data = nullptr;
  size_t length = 0;
};

enum class PngStep : int {
  Finished = 0,     ///< No more output will come.
  CallAgain = 1,    ///< Call again with the same row.
  NextRow = 2,      ///< The row is consumed: load the next one and call again.
  OutOfMemory = 3,  ///< Abandon the stream.
  Error = 4,        ///< A row out of order or a compressor failure.
};

/// Writes a PNG of 8-bit RGB or RGBA one row at a time, in blocks of at most 64 KB, without holding the image or the
/// stream: every IDAT chunk but the last carries exactly `kIdatBytes` of compressed data.
class PngStreamEncoder {
 public:
  static constexpr size_t kChunkBytes = 65536;
  static constexpr size_t kIdatBytes = kChunkBytes - 12;

  ~PngStreamEncoder();
  PngStreamEncoder(const PngStreamEncoder&) = delete;
  PngStreamEncoder& operator=(const PngStreamEncoder&) = delete;

  /// Any result may come with output, which the caller takes before the next step.
  [[nodiscard]] static PngStep Step(PngEncoderInput& input, PngOutput* output);
  /// Ends the stream and clears the caller's pointer; none is accepted.
  static void Free(std::unique_ptr<PngStreamEncoder>& encoder) { encoder.reset(); }

 private:
  struct Deflater;
  enum class Phase { Start, NewChunk, Compressing, Trailer, Finished };

  PngStreamEncoder();
  PngStep Start(const PngEncoderInput& input, PngOutput* output);
  PngStep Compress(const PngEncoderInput& input, PngOutput* output);
  void ConvertRow(const PngEncoderInput& input);
  void CloseChunk(PngOutput* output);
  void AppendBytes(const void* bytes, size_t count);
  void AppendUint32(uint32_t value);
  /// Appends the CRC of the chunk type and data that start at `from`.
  void AppendCrc(size_t from);

  Phase phase_ = Phase::Start;
  std::unique_ptr<Deflater> deflater_;
  std::unique_ptr<uint8_t[]> chunk_;
  size_t used_ = 0;
  int rows_done_ = 0;
  bool row_loaded_ = false;
  std::unique_ptr<uint8_t[]> row_;
  size_t row_bytes_ = 0;
};

}  // namespace torvi
