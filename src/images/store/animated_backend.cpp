/*
 * Stores an animation's frames and composes whole pictures from them on demand, with a separate
 * position for each listener. AddFrame links a frame to the one it is drawn onto, and Compose
 * follows those links back and replays them. Listener states own the composed pictures and frames
 * refer to them weakly, so a picture goes once no state holds it. GetBitmap notes which frame was
 * shown, and GetChangedRect measures from that note, so ask for the changed area after advancing
 * and before fetching the next bitmap. At least one frame must have been added before a bitmap is
 * fetched.
 */
#include "images/store/animated_backend.h"

#include <ranges>
#include <vector>

#include "images/bitmap.h"

namespace torvi {

void AnimatedBackend::AddFrame(AnimationFrame frame) {
  // Finds the frame whose result lies under the new one. Frames that restore the previous state
  // leave no trace and are passed over; one that clears the canvas leaves nothing to draw onto.
  const StoredFrame* canvas = nullptr;
  for (const StoredFrame& earlier : std::views::reverse(frames_)) {
    if (earlier.disposal == FrameDisposal::RestorePrevious) continue;
    if (!earlier.clears_canvas) canvas = &earlier;
    break;
  }
  // With nothing underneath, going back to the previous state is the same as clearing, and
  // clears_canvas then comes out true.
  if (!canvas && frame.disposal == FrameDisposal::RestorePrevious) frame.disposal = FrameDisposal::RestoreBackground;
  const bool covers_all = frame.rect.Contains(Rect::At({}, size_));
  const bool clears_canvas = frame.disposal == FrameDisposal::RestoreBackground && (covers_all || !canvas);
  // An opaque frame over the whole picture hides what was there, so the chain can end here.
  const StoredFrame* const base = covers_all && frame.pixels.IsOpaque() ? nullptr : canvas;
  // Adding at the end of a deque leaves its elements in place, which the `base` pointers rely on.
  frames_.push_back({std::move(frame), clears_canvas, base, {}});
  frame_bytes_ += frames_.back().pixels.ByteCount();
}

size_t AnimatedBackend::ByteCount() const {
  size_t bytes = frame_bytes_;
  for (const auto& [listener, state] : states_) {
    // A picture held by two listeners counts half for each, so it is not counted twice.
    if (state.shown) bytes += state.shown->ByteCount() / state.shown.use_count();
  }
  return bytes;
}

std::shared_ptr<Bitmap> AnimatedBackend::Compose(const StoredFrame& frame) const {
  std::shared_ptr<Bitmap> picture = Bitmap::Create(size_);
  if (!picture) return nullptr;
  // Back to the nearest frame that somebody shows, usually the one before.
  std::vector<const StoredFrame*> chain;
  std::shared_ptr<Bitmap> start;
  for (const StoredFrame* link = frame.base; link && !start; link = link->base) {
    chain.push_back(link);
    start = link->composed.lock();
  }
  if (start) picture->Surface().Blit(start->Surface(), picture->Bounds(), {});
  for (const StoredFrame* link : std::views::reverse(chain)) {
    // Such a frame's pixels are gone before the next is drawn, so its area is cleared without
    // drawing it. This holds for the starting picture too, which still shows them.
    if (link->disposal == FrameDisposal::RestoreBackground) {
      picture->Fill(0, link->rect);
    } else if (!start || link != chain.back()) {
      link->pixels.DrawInto(*picture, link->rect.Origin());
    }
  }
  frame.pixels.DrawInto(*picture, frame.rect.Origin());
  return picture;
}

Bitmap* AnimatedBackend::GetBitmap(const ImageListener* listener) {
  ListenerState& state = states_[listener];
  StoredFrame& frame = frames_[state.index];
  std::shared_ptr<Bitmap> picture = frame.composed.lock();
  if (!picture) frame.composed = picture = Compose(frame);
  // The old picture is let go only now, so that Compose could start from it.
  state.shown = std::move(picture);
  state.shown_index = state.index;
  return state.shown.get();
}

bool AnimatedBackend::HasNextFrame(const ListenerState& state) const {
  // Until SetFinished is called, the last frame so far has no successor. A loop count of 1 plays
  // once, and 3 goes back to the start twice.
  return state.index + 1 < frames_.size() ||
         (loop_count_ && (*loop_count_ == 0 || state.loops_done + 1 < *loop_count_));
}

std::optional<int> AnimatedBackend::GetFrameDuration(const ImageListener& listener) {
  const ListenerState& state = states_[&listener];
  if (!HasNextFrame(state)) return std::nullopt;
  return frames_[state.index].duration;
}

bool AnimatedBackend::AdvanceFrame(const ImageListener& listener) {
  ListenerState& state = states_[&listener];
  if (!HasNextFrame(state)) return false;
  if (++state.index < frames_.size()) return true;
  state.index = 0;
  // Forgetting the shown frame makes GetChangedRect report the whole picture after the jump back.
  state.shown_index.reset();
  if (*loop_count_ != 0) ++state.loops_done;
  return true;
}

Rect AnimatedBackend::GetChangedRect(const ImageListener& listener) {
  const ListenerState& state = states_[&listener];
  if (!state.shown_index || state.index == 0) return Rect::At({}, size_);
  const StoredFrame& shown = frames_[*state.shown_index];
  // With frame 2 shown and 4 current, this is the area of 3 and 4, plus that of 2 if its disposal
  // alters it.
  Rect changed = shown.disposal == FrameDisposal::Keep ? Rect{} : shown.rect;
  for (size_t i = *state.shown_index + 1; i <= state.index; ++i) changed = changed.Union(frames_[i].rect);
  return changed;
}

void AnimatedBackend::SyncListener(const ImageListener& listener, const ImageListener& from) {
  ListenerState state = states_[&from];
  // The listener takes over the position but has not drawn it yet, so its first change must cover
  // everything.
  state.shown_index.reset();
  states_[&listener] = std::move(state);
}

}  // namespace torvi
