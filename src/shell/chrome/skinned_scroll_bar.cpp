#include "shell/chrome/skinned_scroll_bar.h"

#include <algorithm>
#include <cstdint>

#include "platform/windows/theme.h"

namespace torvi {

namespace theme = platform::theme;

SkinnedScrollBar::SkinnedScrollBar(Orientation orientation) : orientation_(orientation) {}

int SkinnedScrollBar::Thickness() const { return theme::Units(3); }

void SkinnedScrollBar::SetPosition(int position, int page_size, int total_size) {
  const Rect old_knob = KnobRect();
  position_ = position;
  page_size_ = page_size;
  total_size_ = total_size;
  if (KnobRect() != old_knob) Invalidate();
}

Rect SkinnedScrollBar::KnobRect() const {
  if (page_size_ <= 0 || page_size_ >= total_size_) return {};
  const bool vertical = orientation_ == Orientation::Vertical;
  const int64_t track = vertical ? Height() : Width();
  const int length =
      static_cast<int>(std::min(track, std::max<int64_t>(track * page_size_ / total_size_, 4 * Thickness())));
  const int range = total_size_ - page_size_;
  const int offset = static_cast<int>((track - length) * std::clamp(position_, 0, range) / range);
  return vertical ? Rect{0, offset, Width(), length} : Rect{offset, 0, length, Height()};
}

void SkinnedScrollBar::OnPaint(const platform::DeviceContext& context) {
  context.FillRounded(KnobRect(), Thickness() / 2, theme::kMutedText.WithAlpha(190));
}

}  // namespace torvi
