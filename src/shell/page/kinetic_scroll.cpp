/*
 * Gathers velocity from a drag in Track, fixes the glide's start in Release, and hands out whole
 * pixels in Step until both axes rest. They all measure time from one last_ms_, so they need the
 * same clock.
 */
#include "shell/page/kinetic_scroll.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace torvi {
namespace {

/// What one pixel of a drag adds to the velocity.
constexpr float kVelocityPerPixel = 35;
/// The velocity that glides one pixel in a millisecond. Friction takes 1 off it in each.
constexpr float kUnitVelocity = 1200;

}  // namespace

PanMetrics PanMetrics::ForScreen(const LayoutMetrics& screen) {
  if (screen.qvga_high_resolution)
    return {.drag_threshold = 20, .axis_lock_threshold = 40, .max_velocity = 1200, .velocity_decay = 10};
  if (screen.vga) return {.drag_threshold = 30, .axis_lock_threshold = 80, .max_velocity = 1200, .velocity_decay = 10};
  return {};
}

// Capping the time at the velocity makes friction stop at 0 instead of reversing. The mean
// velocity gives the distance: 600 over 20 ms slows to 580 and moves 590 * 20 / 1200 = 9.83, so 9
// pixels now and 0.83 carried over.
int KineticScroll::Axis::Glide(float elapsed_ms) {
  const float duration = std::min(elapsed_ms, std::abs(velocity));
  const float slowed = velocity - std::copysign(duration, velocity);
  const float distance = remainder + (velocity + slowed) / 2 * duration / kUnitVelocity;
  velocity = slowed;
  remainder = distance - std::trunc(distance);
  return static_cast<int>(distance);
}

float KineticScroll::TakeElapsed(int64_t now_ms) {
  return static_cast<float>(now_ms - std::exchange(last_ms_, now_ms));
}

void KineticScroll::Decay(int64_t now_ms) {
  const float divisor = TakeElapsed(now_ms) / metrics_.velocity_decay + 1;
  x_.velocity /= divisor;
  y_.velocity /= divisor;
}

void KineticScroll::Track(Point movement, int64_t now_ms) {
  Decay(now_ms);
  x_.velocity += kVelocityPerPixel * static_cast<float>(movement.x);
  y_.velocity += kVelocityPerPixel * static_cast<float>(movement.y);
}

void KineticScroll::Release(int64_t now_ms) {
  // A pen held still before it lifts loses its speed here: with a decay of 5, 20 ms leave a fifth.
  Decay(now_ms);
  for (Axis* axis : {&x_, &y_})
    *axis = {std::trunc(std::clamp(axis->velocity, -metrics_.max_velocity, metrics_.max_velocity))};
  gliding_ = x_.velocity != 0 || y_.velocity != 0;
}

Point KineticScroll::Step(int64_t now_ms) {
  const float elapsed = TakeElapsed(now_ms);
  const Point distance{x_.Glide(elapsed), y_.Glide(elapsed)};
  gliding_ = x_.velocity != 0 || y_.velocity != 0;
  return distance;
}

void KineticScroll::Stop() {
  x_ = y_ = {};
  gliding_ = false;
}

}  // namespace torvi
