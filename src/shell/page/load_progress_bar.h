#pragma once

#include <cstdint>

#include "embedding/api/window_object.h"
#include "platform/gdi/picture.h"
#include "platform/windows/window.h"
#include "platform/windows/window_timer.h"

namespace torvi {

/// The line along the bottom of the page that grows while it loads. It starts at a tenth of the width and creeps a
/// pixel a step towards how far the load has come; while loading, what it has reached is shown at most five times a
/// second. When the load ends it goes at the next step. It is drawn as two objects of the overlay tree: the bar over
/// its background, each with its picture stretched along the line.
class LoadProgressBar : public platform::Window {
 public:
  LoadProgressBar();

  /// The skin's pictures. Without a picture of the bar there is no line at all; without one of the background, the
  /// background is dark grey. The line is as high as the background.
  void SetPictures(const platform::Picture& bar, const platform::Picture& background);
  bool HasPictures() const { return height_ > 0; }

  void Start();
  void SetPercent(int percent);
  /// The load has ended.
  void Finish();
  void Cancel();

  int PreferredHeight(int width) const override;
  const ZupoWindowObject& GetBackground() const { return background_; }

 protected:
  void OnPaint(const platform::DeviceContext& context) override;
  bool HitTest(Point) const override { return false; }

 private:
  void Step();
  void Show(int64_t now_ms);

  // As parts of the width; both are 0 when there is no progress to show.
  float target_ = 0;
  float reached_ = 0;
  /// What the bar last showed of `reached_`.
  float shown_ = 0;
  bool loading_ = false;
  /// When the load is next checked for silence; 0 once it was found silent.
  int64_t next_watch_ms_ = 0;
  int64_t last_report_ms_ = 0;
  int64_t last_shown_ms_ = 0;
  platform::WindowTimer timer_{[this] { Step(); }};
  ZupoWindowObject background_;
  ZupoWindowObject bar_;
  int height_ = 0;
};

}  // namespace torvi
