#pragma once

#include <cstdint>

#include "platform/windows/window.h"
#include "platform/windows/window_timer.h"

namespace torvi {

/// The line along the edge of the page that grows while it loads.
class LoadProgressBar : public platform::Window {
 public:
  LoadProgressBar();

  void Start();
  void SetPercent(int percent);
  /// Runs to the end and then goes.
  void Finish() { target_ = 1; }
  void Cancel();

  int PreferredHeight(int width) const override;

 protected:
  void OnPaint(const platform::DeviceContext& context) override;
  bool HitTest(Point) const override { return false; }

 private:
  void Step();

  // As parts of the width.
  float target_ = 0;
  float shown_ = 0;
  int64_t start_ms_ = 0;
  int64_t last_report_ms_ = 0;
  platform::WindowTimer timer_{[this] { Step(); }};
};

}  // namespace torvi
