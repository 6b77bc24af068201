#pragma once

#include <vector>

#include "foundation/containers/list.h"
#include "foundation/containers/ref.h"
#include "foundation/messages/timer.h"

namespace torvi {

class ImageReference;

/// Steps the references that show one animated image in one document through its frames together.
class ImageAnimationTimer final : public RefCounted<ImageAnimationTimer>, public ListElement<ImageAnimationTimer> {
 public:
  /// Adds the reference to a timer: with `share`, to the one that its document has for the image already.
  static Ref<ImageAnimationTimer> Acquire(ImageReference& reference, bool share);
  ImageAnimationTimer();

  void RemoveReference(ImageReference& reference) { std::erase(references_, &reference); }
  /// Waits for the present frame's time, unless that is under way or no further frame has been decoded.
  void Schedule();

 private:
  void Advance();

  std::vector<ImageReference*> references_;  ///< The first sets the pace.
  Timer timer_;
};

}  // namespace torvi
