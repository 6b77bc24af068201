#include "shell/page/load_progress_bar.h"

#include <algorithm>

#include "platform/services/device_clock.h"
#include "platform/windows/theme.h"

namespace torvi {
namespace {

namespace theme = platform::theme;

constexpr int kStepMs = 40;
constexpr float kFirstTarget = 0.1f;
constexpr float kLastTargetWhileLoading = 0.97f;
/// The part of what is left to its target that the bar covers in one step, and the least that it covers.
constexpr float kEasing = 0.3f;
constexpr float kLeastStep = 0.005f;
// A load that has run this long, and has been silent for this long, no longer shows.
constexpr int kWatchdogMs = 45'000;
constexpr int kSilenceMs = 5000;

}  // namespace

LoadProgressBar::LoadProgressBar() { SetVisible(false); }

void LoadProgressBar::Start() {
  target_ = shown_ = kFirstTarget;
  start_ms_ = last_report_ms_ = platform::GetClock().TickMs();
  timer_.StartRepeating(kStepMs);
  SetVisible(true);
  Invalidate();
}

void LoadProgressBar::SetPercent(int percent) {
  last_report_ms_ = platform::GetClock().TickMs();
  target_ = std::max(target_, std::min(static_cast<float>(percent) / 100, kLastTargetWhileLoading));
}

void LoadProgressBar::Cancel() {
  timer_.Stop();
  SetVisible(false);
}

void LoadProgressBar::Step() {
  const int64_t now = platform::GetClock().TickMs();
  if (now - start_ms_ > kWatchdogMs && now - last_report_ms_ > kSilenceMs) Finish();
  if (shown_ >= 1) return Cancel();
  if (shown_ >= target_) return;
  shown_ = std::min(target_, shown_ + std::max((target_ - shown_) * kEasing, kLeastStep));
  Invalidate();
}

int LoadProgressBar::PreferredHeight(int) const { return theme::Units(2.5f); }

void LoadProgressBar::OnPaint(const platform::DeviceContext& context) {
  context.Fill(ClientRect(), theme::kSelection);
  context.Fill({0, 0, static_cast<int>(shown_ * static_cast<float>(Width())), Height()}, theme::kAccent);
}

}  // namespace torvi
