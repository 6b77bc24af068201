/*
 * Threads the weak pointers to a target on a doubly linked chain that starts in the target, so a
 * link can leave without a search and a dying target can reach them all.
 */
#include "foundation/containers/weak.h"

#include <utility>

namespace torvi {

// Each call takes the head off the chain, which is what ends the loop.
void WeakTarget::DropWeakPointers() {
  while (first_link_) first_link_->PointAt(nullptr);
}

void WeakLink::PointAt(WeakTarget* target) {
  if (target == target_) return;
  if (target_) {
    (previous_ ? previous_->next_ : target_->first_link_) = next_;
    if (next_) next_->previous_ = previous_;
  }
  target_ = target;
  previous_ = nullptr;
  // The new link becomes the head, so its `previous_` stays null, which is how unlinking
  // recognises the head.
  next_ = target ? std::exchange(target->first_link_, this) : nullptr;
  if (next_) next_->previous_ = this;
}

}  // namespace torvi
