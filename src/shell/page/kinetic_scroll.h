#pragma once

#include <cstdint>

#include "platform/geometry.h"
#include "shell/framework/layout_metrics.h"

namespace torvi {

/// How the pen's movements are read, in pixels; finer screens have larger values.
struct PanMetrics {
  int drag_threshold = 10;
  /// How far an upright drag must stray before it moves the page sideways too.
  int axis_lock_threshold = 20;
  float max_velocity = 600;
  /// The milliseconds in which a resting pen's velocity halves.
  float velocity_decay = 5;

  static PanMetrics ForScreen(const LayoutMetrics& screen);
};

/// Gathers the pen's velocity during a drag, and lets the page glide to a halt afterwards.
class KineticScroll {
 public:
  explicit KineticScroll(const PanMetrics& metrics) : metrics_(metrics) {}

  void Track(Point movement, int64_t now_ms);
  /// The pen has come up.
  void Release(int64_t now_ms);
  /// How far the page has glided since the last call.
  Point Step(int64_t now_ms);
  void Stop();
  bool IsGliding() const { return gliding_; }

 private:
  struct Axis {
    float velocity = 0;
    float remainder = 0;

    int Glide(float elapsed_ms);
  };

  float TakeElapsed(int64_t now_ms);
  void Decay(int64_t now_ms);

  PanMetrics metrics_;
  Axis x_;
  Axis y_;
  int64_t last_ms_ = 0;
  bool gliding_ = false;
};

}  // namespace torvi
