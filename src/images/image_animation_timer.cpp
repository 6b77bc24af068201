/*
 * Keeps references in step: the first one's frame duration sets the wait, after which each
 * reference advances, repaints if its frame changed, and the next wait is scheduled.
 */
#include "images/image_animation_timer.h"

#include "images/image_manager.h"
#include "images/image_reference.h"

namespace torvi {

ImageAnimationTimer::ImageAnimationTimer() : timer_([this] { Advance(); }) {}

Ref<ImageAnimationTimer> ImageAnimationTimer::Acquire(ImageReference& reference, bool share) {
  List<ImageAnimationTimer>& shared_timers = ImageManager::Get().animation_timers_;
  for (ImageAnimationTimer& timer : shared_timers) {
    ImageReference& first = *timer.references_.front();
    // Without `share` this skips every timer, so a new one is made. That one stays off the list,
    // and later references cannot join it.
    if (!share || first.GetDocument() != reference.GetDocument() || first.GetLoader() != reference.GetLoader())
      continue;
    // The newcomer takes over the first reference's frame before it joins, as Advance moves each
    // by one step.
    reference.GetImage().SyncListenerFrame(reference, first);
    timer.references_.push_back(&reference);
    return &timer;
  }
  const auto timer = MakeRef<ImageAnimationTimer>();
  timer->references_.push_back(&reference);
  if (share) shared_timers.Append(*timer);
  timer->Schedule();
  return timer;
}

void ImageAnimationTimer::Schedule() {
  constexpr int kMillisecondsPerTick = 10;
  ImageReference& first = *references_.front();
  if (timer_.IsRunning() || !first.ShowsAnimation()) return;
  // A duration of 12 hundredths waits 120 milliseconds.
  if (const auto duration = first.GetImage().GetFrameDuration(first)) timer_.Start(*duration * kMillisecondsPerTick);
}

void ImageAnimationTimer::Advance() {
  for (ImageReference* reference : references_) {
    if (reference->GetImage().AdvanceFrame(*reference)) reference->AnimatedImageRepaint();
  }
  Schedule();
}

}  // namespace torvi
