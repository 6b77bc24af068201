#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "foundation/status.h"
#include "platform/geometry.h"

namespace torvi {

class DecoderInput;

/// What happens to the area of an animation frame before the next one is drawn.
enum class FrameDisposal { Keep = 1, RestoreBackground = 2, RestorePrevious = 3 };

/// The description of a frame that a decoder sends ahead of its rows.
struct ImageFrameData {
  Rect rect;
  bool interlaced = false;   ///< Rows may be sent more than once, or out of order.
  bool transparent = false;  ///< Some pixels are fully transparent.
  bool alpha = false;        ///< Some pixels may be translucent.
  bool bottom_up = false;
  int duration = 0;  ///< Hundredths of a second.
  FrameDisposal disposal = FrameDisposal::Keep;
  int bits_per_pixel = 0;
  /// 0xAARRGGBB entries, valid during the call; the transparent index is 0. Empty when rows come as pixels.
  std::span<const uint32_t> palette;
  int transparent_index = 0;
};

/// Receives a picture from a decoder, row by row.
class ImageDecoderListener {
 public:
  virtual ~ImageDecoderListener() = default;

  /// Returns false to stop the decoder.
  virtual bool OnInitMainFrame(Size size) = 0;
  virtual void OnNewFrame(const ImageFrameData&) {}
  /// A row of 0xAARRGGBB pixels, not premultiplied.
  virtual void OnLineReady(std::span<const uint32_t>, int /*line*/) {}
  /// A row of palette indices, which may stand in for `lines` rows until those arrive.
  virtual void OnIndexedLineReady(std::span<const uint8_t>, int /*line*/, int /*lines*/) {}
  /// A loop count of 0 means forever.
  virtual void OnAnimationInfo(int /*loop_count*/) {}
  virtual void OnDecodingFinished() {}
};

/// Whether a picture is small enough for its byte sizes to be computed safely.
bool IsDecodableSize(int64_t width, int64_t height);

/// The outcome of offering bytes to a decoder.
struct DecodeResult {
  Status status = STATUS_OK;
  size_t unconsumed = 0;  ///< Trailing bytes to offer again, in front of the next ones.
};

/// Reads one image from bytes that arrive in pieces of any size.
class ImageDecoder {
 public:
  explicit ImageDecoder(ImageDecoderListener& listener) : listener_(listener) {}
  ImageDecoder(const ImageDecoder&) = delete;
  ImageDecoder& operator=(const ImageDecoder&) = delete;
  virtual ~ImageDecoder() = default;

  /// When `more` is false the picture ends here: with the rows that arrived, or with an error if no frame began.
  DecodeResult DecodeData(std::span<const uint8_t> data, bool more);

 protected:
  enum class DecodeStep { Continue, NeedMoreData, Finished, Stopped, Corrupt, OutOfMemory };

  /// Reads one structure of the format, or consumes nothing of it if it is incomplete.
  virtual DecodeStep Step(DecoderInput& input) = 0;
  /// Sends the rows that were held back while stepping.
  virtual void Flush() {}

  DecodeStep BeginPicture(int64_t width, int64_t height);
  void BeginFrame(const ImageFrameData& frame);
  bool HasFrame() const { return frame_count_ > 0; }
  /// For a format in which a picture may rightly end before any frame began: it is then finished, and empty.
  void AllowEndWithoutFrame() { may_end_without_frame_ = true; }
  /// Counts the calls of `DecodeData`, the current one included.
  int call_number() const { return call_number_; }
  ImageDecoderListener& listener() { return listener_; }

 private:
  DecodeStep Run(DecoderInput& input);

  ImageDecoderListener& listener_;
  int frame_count_ = 0;
  int call_number_ = 0;
  bool ended_ = false;
  bool may_end_without_frame_ = false;
  Status end_status_ = STATUS_OK;
};

}  // namespace torvi
