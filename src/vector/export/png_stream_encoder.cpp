/*
 * Encodes a PNG as a resumable state machine, where each call to Step does a bounded piece of work
 * and tells the caller whether to call again, load the next row or stop. Start emits the signature
 * and header, Compress deflates rows into IDAT chunks, and a last step emits IEND. Blocks are
 * assembled in one shared buffer, so the caller must use up each output before calling again.
 */
#include "vector/export/png_stream_encoder.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace torvi {
namespace {

constexpr uint8_t kSignature[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint8_t kColourTypeRgb = 2;
constexpr uint8_t kColourTypeRgba = 6;
constexpr uint8_t kFilterNone = 0;
// A converted row stays within the bytes that any one allocation of ours may take.
constexpr size_t kMaxRowBytes = size_t{1} << 30;

}  // namespace

// Ends the zlib stream only if it was started. It stays at one heap address because zlib's
// internal state points back to its z_stream.
struct PngStreamEncoder::Deflater {
  ~Deflater() {
    if (started) deflateEnd(&stream);
  }
  z_stream stream{};
  bool started = false;
};

PngStreamEncoder::PngStreamEncoder() = default;
PngStreamEncoder::~PngStreamEncoder() = default;

PngStep PngStreamEncoder::Step(PngEncoderInput& input, PngOutput* output) {
  *output = {};
  // The encoder lives in the input, so the caller must pass the same input through the whole
  // encoding.
  if (!input.encoder) {
    input.encoder.reset(new (std::nothrow) PngStreamEncoder);
    if (!input.encoder) return PngStep::OutOfMemory;
  }
  PngStreamEncoder& encoder = *input.encoder;
  switch (encoder.phase_) {
    case Phase::Start: return encoder.Start(input, output);
    case Phase::NewChunk:
    case Phase::Compressing: return encoder.Compress(input, output);
    case Phase::Trailer:
      encoder.used_ = 0;
      // An empty chunk: length 0, the type, and a checksum over the four type bytes, 12 bytes in
      // all.
      encoder.AppendUint32(0);
      encoder.AppendBytes("IEND", 4);
      encoder.AppendCrc(4);
      *output = {encoder.chunk_.get(), encoder.used_};
      encoder.phase_ = Phase::Finished;
      return PngStep::Finished;
    case Phase::Finished: break;
  }
  return PngStep::Finished;
}

PngStep PngStreamEncoder::Start(const PngEncoderInput& input, PngOutput* output) {
  if (input.width <= 0 || input.height <= 0) return PngStep::Error;
  const size_t channels = input.with_alpha ? 4 : 3;
  // The 1 taken off leaves room for the filter byte. With four channels the widest row is
  // 268435455 pixels, or 1073741821 bytes.
  if (static_cast<size_t>(input.width) > (kMaxRowBytes - 1) / channels) return PngStep::OutOfMemory;
  chunk_.reset(new (std::nothrow) uint8_t[kChunkBytes]);
  deflater_.reset(new (std::nothrow) Deflater);
  if (!chunk_ || !deflater_) return PngStep::OutOfMemory;
  const int level = std::clamp(input.level, 0, 9);
  const int started = deflateInit2(&deflater_->stream, level, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
  if (started == Z_MEM_ERROR) return PngStep::OutOfMemory;
  if (started != Z_OK) return PngStep::Error;
  deflater_->started = true;

  used_ = 0;
  AppendBytes(kSignature, sizeof kSignature);
  // The header data is 13 bytes: two four-byte sizes and the five single bytes below.
  AppendUint32(13);
  AppendBytes("IHDR", 4);
  AppendUint32(static_cast<uint32_t>(input.width));
  AppendUint32(static_cast<uint32_t>(input.height));
  const uint8_t header[] = {8, input.with_alpha ? kColourTypeRgba : kColourTypeRgb, 0, 0, 0};
  AppendBytes(header, sizeof header);
  // A chunk's checksum covers type and data but not the length, so it starts at byte 12, after the
  // signature and the length.
  AppendCrc(sizeof kSignature + 4);
  *output = {chunk_.get(), used_};

  phase_ = Phase::NewChunk;
  row_loaded_ = false;
  row_bytes_ = 1 + static_cast<size_t>(input.width) * channels;
  row_.reset(new (std::nothrow) uint8_t[row_bytes_]);
  return row_ ? PngStep::CallAgain : PngStep::OutOfMemory;
}

PngStep PngStreamEncoder::Compress(const PngEncoderInput& input, PngOutput* output) {
  z_stream& stream = deflater_->stream;
  // Output position and space stay in the stream between calls, so a chunk can take in many rows
  // before it is closed.
  if (phase_ == Phase::NewChunk) {
    // The chunk's length and type go in front once the data is known.
    stream.next_out = chunk_.get() + 8;
    stream.avail_out = kIdatBytes;
    phase_ = Phase::Compressing;
  }
  // The caller must move to the next row only after NextRow; on CallAgain the index has to stay
  // the same.
  if (input.row_index != rows_done_ || !input.row_pixels) return PngStep::Error;
  // A row that zlib has only partly read is not converted again, since next_in still points into
  // it.
  if (!row_loaded_) {
    ConvertRow(input);
    stream.next_in = row_.get();
    stream.avail_in = static_cast<uInt>(row_bytes_);
  }
  const bool last_row = input.row_index == input.height - 1;
  const int result = deflate(&stream, last_row ? Z_FINISH : Z_NO_FLUSH);
  if (result == Z_MEM_ERROR) return PngStep::OutOfMemory;
  if (result != Z_OK && result != Z_STREAM_END) return PngStep::Error;
  // A chunk goes out only when full or when the stream ends; otherwise this call yields no output.
  if (stream.avail_out == 0 || result == Z_STREAM_END) CloseChunk(output);
  if (!last_row) {
    // Input left over means the chunk filled up in mid-row, so the same row carries on in a new
    // chunk.
    row_loaded_ = stream.avail_in != 0;
    if (row_loaded_) return PngStep::CallAgain;
    ++rows_done_;
    return PngStep::NextRow;
  }
  if (result == Z_STREAM_END && stream.avail_in == 0) {
    phase_ = Phase::Trailer;
    return PngStep::CallAgain;
  }
  // Marks the last row as loaded so that it is not fed twice while further Z_FINISH calls drain
  // what zlib still holds.
  row_loaded_ = true;
  return PngStep::CallAgain;
}

void PngStreamEncoder::ConvertRow(const PngEncoderInput& input) {
  uint8_t* out = row_.get();
  *out++ = kFilterNone;
  for (int x = 0; x < input.width; ++x) {
    const Pixel pixel = input.row_pixels[x];
    *out++ = static_cast<uint8_t>(RedOf(pixel));
    *out++ = static_cast<uint8_t>(GreenOf(pixel));
    *out++ = static_cast<uint8_t>(BlueOf(pixel));
    if (input.with_alpha) *out++ = static_cast<uint8_t>(AlphaOf(pixel));
  }
}

void PngStreamEncoder::CloseChunk(PngOutput* output) {
  const size_t data_bytes = kIdatBytes - deflater_->stream.avail_out;
  used_ = 0;
  AppendUint32(static_cast<uint32_t>(data_bytes));
  AppendBytes("IDAT", 4);
  // The compressed data already lies behind the eight header bytes, so only the count moves on.
  // The buffer must hold kIdatBytes plus 12.
  used_ += data_bytes;
  AppendCrc(4);
  *output = {chunk_.get(), used_};
  phase_ = Phase::NewChunk;
}

void PngStreamEncoder::AppendBytes(const void* bytes, size_t count) {
  std::memcpy(chunk_.get() + used_, bytes, count);
  used_ += count;
}

void PngStreamEncoder::AppendUint32(uint32_t value) {
  // PNG numbers are big-endian: 13 is written as 0, 0, 0, 13.
  const uint8_t bytes[] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                           static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  AppendBytes(bytes, sizeof bytes);
}

void PngStreamEncoder::AppendCrc(size_t from) {
  // The sum is taken before its own four bytes are appended, so it covers only what lies between
  // `from` and the current end.
  const uLong crc = crc32(crc32(0, Z_NULL, 0), chunk_.get() + from, static_cast<uInt>(used_ - from));
  AppendUint32(static_cast<uint32_t>(crc));
}

}  // namespace torvi
