#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>

#include "images/decoders/image_decoder.h"
#include "images/store/software_bitmap.h"

namespace torvi {

class ImageListener;

/// One image of an animation.
struct AnimationFrame {
  SoftwareBitmap pixels;
  Rect rect;
  int duration = 0;
  FrameDisposal disposal = FrameDisposal::Keep;
};

/// The frames of an animated image, and where each of its users is among them. A frame is composed into a whole
/// picture only while somebody shows it.
class AnimatedBackend {
 public:
  explicit AnimatedBackend(Size size) : size_(size) {}

  void AddFrame(AnimationFrame frame);
  /// No more frames follow. A loop count of 0 means forever.
  void SetFinished(int loop_count) { loop_count_ = loop_count; }
  size_t ByteCount() const;

  /// Null when memory is short.
  Bitmap* GetBitmap(const ImageListener* listener);
  std::optional<int> GetFrameDuration(const ImageListener& listener);
  bool AdvanceFrame(const ImageListener& listener);
  Rect GetChangedRect(const ImageListener& listener);
  void SyncListener(const ImageListener& listener, const ImageListener& from);
  void RemoveListener(const ImageListener& listener) { states_.erase(&listener); }

 private:
  struct StoredFrame : AnimationFrame {
    bool clears_canvas = false;         ///< Nothing is left for the next frame to be drawn onto.
    const StoredFrame* base = nullptr;  ///< The frame whose result this one is drawn onto.
    std::weak_ptr<Bitmap> composed;
  };

  struct ListenerState {
    size_t index = 0;
    int loops_done = 0;
    std::optional<size_t> shown_index;
    std::shared_ptr<Bitmap> shown;
  };

  bool HasNextFrame(const ListenerState& state) const;
  std::shared_ptr<Bitmap> Compose(const StoredFrame& frame) const;

  Size size_;
  std::deque<StoredFrame> frames_;
  size_t frame_bytes_ = 0;
  std::optional<int> loop_count_;
  std::unordered_map<const ImageListener*, ListenerState> states_;
};

}  // namespace torvi
