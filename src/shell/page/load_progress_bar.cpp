#include "shell/page/load_progress_bar.h"

#include <algorithm>

#include "platform/services/device_clock.h"
#include "shell/framework/overlay_drawing.h"

namespace torvi {
namespace {

constexpr int kStepMs = 40;
constexpr float kFirstTarget = 0.1f;
/// While loading, the bar shows what it has reached no more often than this.
constexpr int kShowEveryMs = 200;
// Every this long while loading, a load that has been silent for more than kSilenceMs no longer shows.
constexpr int kWatchdogMs = 45'000;
constexpr int kSilenceMs = 5000;

/// Behind the bar when the skin has no background for it: opaque dark grey, as 0xAARRGGBB.
constexpr uint32_t kPlainBackground = 0xFF555555;

}  // namespace

LoadProgressBar::LoadProgressBar()
    : background_(ZupoWindowObject::Kind::Image, u"Fullscreen progressbar background"),
      bar_(ZupoWindowObject::Kind::Image, u"Fullscreen progressbar") {
  background_.AddChild(bar_);
  SetVisible(false);
}

void LoadProgressBar::SetPictures(const platform::Picture& bar, const platform::Picture& background) {
  height_ = 0;
  if (!bar) return Cancel();
  bar_.SetImage(ToOverlayBitmap(bar));
  background_.SetImage(background ? ToOverlayBitmap(background) : ZupoBitmap(bar.GetSize(), kPlainBackground));
  height_ = (background ? background : bar).GetSize().height;
}

void LoadProgressBar::Start() {
  if (!HasPictures()) return;
  const int64_t now = platform::GetClock().TickMs();
  loading_ = true;
  target_ = reached_ = kFirstTarget;
  last_report_ms_ = now;
  next_watch_ms_ = now + kWatchdogMs;
  timer_.StartRepeating(kStepMs);
  SetVisible(true);
  Show(now);
}

void LoadProgressBar::SetPercent(int percent) {
  if (target_ == 0 || target_ >= 1) return;
  last_report_ms_ = platform::GetClock().TickMs();
  target_ = static_cast<float>(std::clamp(percent, 0, 100)) / 100;
}

void LoadProgressBar::Finish() {
  loading_ = false;
  if (target_ != 0 || reached_ != 0) target_ = 1;
}

void LoadProgressBar::Cancel() {
  loading_ = false;
  target_ = reached_ = shown_ = 0;
  timer_.Stop();
  SetVisible(false);
}

void LoadProgressBar::Step() {
  const int64_t now = platform::GetClock().TickMs();
  if (loading_ && next_watch_ms_ && now >= next_watch_ms_) {
    next_watch_ms_ += kWatchdogMs;
    if (now - last_report_ms_ > kSilenceMs) {
      target_ = 1;
      next_watch_ms_ = 0;
    }
  }
  const float before = reached_;
  // A pixel a step while the load goes on; the whole width, and then nothing, once it is over.
  if (reached_ < target_ || target_ == 0)
    reached_ = target_ < 1 ? reached_ + 1.0f / static_cast<float>(std::max(Width(), 1)) : 1;
  if (reached_ >= 1) return Cancel();
  if (reached_ != before && loading_ && now - last_shown_ms_ > kShowEveryMs) Show(now);
}

void LoadProgressBar::Show(int64_t now_ms) {
  last_shown_ms_ = now_ms;
  shown_ = reached_;
  Invalidate();
}

int LoadProgressBar::PreferredHeight(int) const { return height_; }

void LoadProgressBar::OnPaint(const platform::DeviceContext& context) {
  const int reached = static_cast<int>(shown_ * static_cast<float>(Width()));
  background_.SetSize({Width(), Height()});
  bar_.SetEnabled(reached > 0);
  bar_.SetSize({reached, Height()});
  RenderOverlay(background_, context);
}

}  // namespace torvi
