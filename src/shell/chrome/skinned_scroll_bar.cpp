#include "shell/chrome/skinned_scroll_bar.h"

#include <algorithm>
#include <string>

#include "shell/framework/skin_image_set.h"

namespace torvi {

SkinnedScrollBar::SkinnedScrollBar(Orientation orientation) : orientation_(orientation) { SetVisible(false); }

bool SkinnedScrollBar::Create(const Rect& area) {
  const bool vertical = orientation_ == Orientation::Vertical;
  if (!created_ && !ReadSkin()) return false;
  SetBounds(vertical ? Rect{area.Right() - thickness_, area.y, thickness_, track_length_}
                     : Rect{area.x, area.Bottom() - thickness_, track_length_, thickness_});
  return true;
}

bool SkinnedScrollBar::ReadSkin() {
  const bool vertical = orientation_ == Orientation::Vertical;
  const std::string word = vertical ? "Vertical" : "Horizontal";
  const std::array<std::string, 3> names = {"WM Knob Start " + word, "WM Knob Middle " + word, "WM Knob End " + word};
  std::array<platform::Picture, 3> pieces;
  for (size_t piece = 0; piece < pieces.size(); ++piece) {
    pieces[piece] = LoadSkinBitmap(names[piece]);
    if (!pieces[piece]) return false;
  }
  SetKnobImages(std::move(pieces));
  return true;
}

void SkinnedScrollBar::SetKnobImages(std::array<platform::Picture, 3> pieces) {
  const bool vertical = orientation_ == Orientation::Vertical;
  pieces_ = std::move(pieces);
  const auto along = [vertical](Size size) { return vertical ? size.height : size.width; };
  const Size middle = pieces_[kMiddle].GetSize();
  thickness_ = vertical ? middle.width : middle.height;
  cap_lengths_ = {along(pieces_[kStart].GetSize()), 0, along(pieces_[kEnd].GetSize())};
  created_ = true;
  SetKnobLength(knob_length_);
}

void SkinnedScrollBar::SetTrackLength(int length) {
  track_length_ = std::max(length, 0);
  const Rect bounds = Bounds();
  SetBounds(orientation_ == Orientation::Vertical ? Rect{bounds.x, bounds.y, thickness_, track_length_}
                                                  : Rect{bounds.x, bounds.y, track_length_, thickness_});
  UpdateKnob();
  SetKnobOffset(knob_offset_);
}

void SkinnedScrollBar::SetTotalSize(int total_size) {
  if (total_size == total_size_) return;
  total_size_ = total_size;
  UpdateKnob();
}

void SkinnedScrollBar::SetKnobLength(int length) {
  length = std::min(length, track_length_);
  const int middle = std::max(length - cap_lengths_[kStart] - cap_lengths_[kEnd], 0);
  if (length == knob_length_ && middle == middle_length_) return;
  knob_length_ = length;
  middle_length_ = middle;
  Invalidate();
}

void SkinnedScrollBar::SetKnobOffset(int offset) {
  offset = std::max(offset, 0);
  if (knob_length_ + offset > track_length_) offset = track_length_ - knob_length_;
  if (offset == knob_offset_) return;
  knob_offset_ = offset;
  Invalidate();
}

void SkinnedScrollBar::UpdateKnob() {
  if (total_size_ > 0) {
    SetKnobLength(static_cast<int>(static_cast<double>(page_size_) / total_size_ * track_length_));
  }
  SetVisible(created_ && shown_ && page_size_ < total_size_);
}

bool SkinnedScrollBar::SetPosition(int position, int page_size) {
  if (position == position_ && page_size == page_size_) return false;
  position_ = position;
  if (page_size != page_size_) {
    page_size_ = page_size;
    UpdateKnob();
  }
  if (total_size_ > 0) {
    const double range = static_cast<double>(total_size_) - page_size_;
    SetKnobOffset(range == 0 ? 0 : static_cast<int>(position_ / range * (track_length_ - knob_length_)));
  }
  return true;
}

void SkinnedScrollBar::SetShown(bool shown) {
  shown_ = shown;
  UpdateKnob();
}

Rect SkinnedScrollBar::Along(int offset, int length) const {
  return orientation_ == Orientation::Vertical ? Rect{0, offset, thickness_, length}
                                               : Rect{offset, 0, length, thickness_};
}

void SkinnedScrollBar::OnPaint(const platform::DeviceContext& context) {
  if (!created_) return;
  const int start = cap_lengths_[kStart];
  context.DrawPicture(pieces_[kStart], Along(knob_offset_, start));
  if (middle_length_ > 0) context.DrawPicture(pieces_[kMiddle], Along(knob_offset_ + start, middle_length_));
  context.DrawPicture(pieces_[kEnd], Along(knob_offset_ + start + middle_length_, cap_lengths_[kEnd]));
}

}  // namespace torvi
