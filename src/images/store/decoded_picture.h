#pragma once

#include <memory>
#include <optional>

#include "images/bitmap.h"
#include "images/decoders/image_decoder.h"
#include "images/store/animated_backend.h"

namespace torvi {

/// The pixels of an image, as far as its decoder has delivered them: one bitmap, which is shown while it arrives,
/// until a second frame makes the image an animation.
class DecodedPicture final : public ImageDecoderListener {
 public:
  explicit DecodedPicture(Size size) : size_(size) {}
  /// A picture that is complete already.
  explicit DecodedPicture(std::unique_ptr<Bitmap> bitmap);

  /// Null before the first frame, and in an animation.
  Bitmap* Still() const { return still_.get(); }
  AnimatedBackend* Animation() const { return animation_.get(); }
  /// The first frame's; its palette is not kept.
  const ImageFrameData& FirstFrame() const { return first_frame_; }
  /// The rows of the image that can be shown.
  int TopLine() const;
  int BottomLine() const;
  bool IsFinished() const { return finished_; }
  bool HasWholeFrame() const { return frame_height_ > 0 && rows_received_ >= frame_height_; }
  bool IsOpaque() const;
  size_t ByteCount() const;

  bool OnInitMainFrame(Size) override { return true; }
  void OnNewFrame(const ImageFrameData& frame) override;
  void OnLineReady(std::span<const uint32_t> pixels, int line) override;
  void OnIndexedLineReady(std::span<const uint8_t> indices, int line, int lines) override;
  void OnAnimationInfo(int loop_count) override { loop_count_ = loop_count; }
  void OnDecodingFinished() override;

 private:
  void BeginStill(const ImageFrameData& frame);
  void BeginAnimation();
  void NoteLines(int line, int lines);

  Size size_;
  std::unique_ptr<Bitmap> still_;
  ImageFrameData first_frame_;
  Rect arrived_;  ///< Of the still bitmap.
  std::unique_ptr<AnimatedBackend> animation_;
  std::optional<AnimationFrame> arriving_;
  int frame_height_ = 0;
  int rows_received_ = 0;
  int loop_count_ = 1;
  bool finished_ = false;
};

}  // namespace torvi
