/*
 * Turns the size of a page, the part in view and its position into the length and offset of a knob
 * on a track, and draws it from the skin's images. Until those images are set the bar stays
 * hidden. Changes of track length, total size, page size or the shown flag go through UpdateKnob,
 * which settles the knob's length and the bar's visibility; SetPosition then works out the offset
 * from that length.
 */
#include "shell/chrome/skinned_scroll_bar.h"

#include <algorithm>
#include <string>

#include "shell/framework/overlay_drawing.h"
#include "shell/framework/skin_image_set.h"

namespace torvi {
namespace {

using Kind = ZupoWindowObject::Kind;

WideString PartName(std::string_view part, SkinnedScrollBar::Orientation orientation) {
  return FromLatin1(std::string(part) +
                    (orientation == SkinnedScrollBar::Orientation::Vertical ? "Vertical" : "Horizontal"));
}

}  // namespace

SkinnedScrollBar::SkinnedScrollBar(Orientation orientation)
    : orientation_(orientation),
      track_(Kind::Plain, PartName("WM ScrollBar ", orientation)),
      knob_(Kind::Plain, PartName("WM Knob ", orientation)),
      piece_objects_{ZupoWindowObject(Kind::Image, PartName("WM Knob Start ", orientation)),
                     ZupoWindowObject(Kind::Image, PartName("WM Knob Middle ", orientation)),
                     ZupoWindowObject(Kind::Image, PartName("WM Knob End ", orientation))} {
  for (ZupoWindowObject& piece : piece_objects_) knob_.AddChild(piece);
  track_.AddChild(knob_);
  SetVisible(false);
}

// The length comes from SetTrackLength, not from `area`. Across an area from 0 to 240, a vertical
// bar 4 thick starts at 236. A failed read leaves created_ unset, so the next call tries again.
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
  // The images are gathered in a local array, so a skin that lacks one leaves the bar's own pieces
  // as they were.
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
  for (size_t piece = 0; piece < pieces_.size(); ++piece)
    piece_objects_[piece].SetImage(ToOverlayBitmap(pieces_[piece]));
  // The middle always begins where the start cap ends, so this is set once per set of images;
  // later only the end cap moves.
  piece_objects_[kMiddle].SetPosition(Along(cap_lengths_[kStart]));
  created_ = true;
  SetKnobLength(knob_length_);
  // SetKnobLength returns early when neither length changes, as when both are still 0, but the new
  // caps must be placed all the same.
  PlaceKnobPieces();
}

void SkinnedScrollBar::SetTrackLength(int length) {
  track_length_ = std::max(length, 0);
  const Rect bounds = Bounds();
  SetBounds(orientation_ == Orientation::Vertical ? Rect{bounds.x, bounds.y, thickness_, track_length_}
                                                  : Rect{bounds.x, bounds.y, track_length_, thickness_});
  UpdateKnob();
  // The old offset may now reach past the end. When the track shrinks from 200 to 100, a knob of
  // 50 at 150 becomes 25 long and is pulled back to 75.
  SetKnobOffset(knob_offset_);
}

void SkinnedScrollBar::SetTotalSize(int total_size) {
  if (total_size == total_size_) return;
  total_size_ = total_size;
  UpdateKnob();
}

void SkinnedScrollBar::SetKnobLength(int length) {
  length = std::min(length, track_length_);
  // With caps of 6 each, a length of 50 leaves 38 for the middle; a length under 12 leaves 0,
  // never a negative size.
  const int middle = std::max(length - cap_lengths_[kStart] - cap_lengths_[kEnd], 0);
  if (length == knob_length_ && middle == middle_length_) return;
  knob_length_ = length;
  middle_length_ = middle;
  PlaceKnobPieces();
  Invalidate();
}

void SkinnedScrollBar::PlaceKnobPieces() {
  ZupoWindowObject& middle = piece_objects_[kMiddle];
  // An empty middle is switched off rather than sized to 0, and the end cap then follows the start
  // cap directly.
  middle.SetEnabled(middle_length_ > 0);
  if (middle_length_ > 0) middle.SetSize(Extent(middle_length_));
  piece_objects_[kEnd].SetPosition(Along(cap_lengths_[kStart] + middle_length_));
}

void SkinnedScrollBar::SetKnobOffset(int offset) {
  offset = std::max(offset, 0);
  if (knob_length_ + offset > track_length_) offset = track_length_ - knob_length_;
  if (offset == knob_offset_) return;
  knob_offset_ = offset;
  knob_.SetPosition(Along(offset));
  Invalidate();
}

void SkinnedScrollBar::UpdateKnob() {
  if (total_size_ > 0) {
    // A page size of 300 in a total of 1200 gives a knob of 50 on a track of 200. The division is
    // done in double, as whole numbers would give 0. With no total size the last length stays.
    SetKnobLength(static_cast<int>(static_cast<double>(page_size_) / total_size_ * track_length_));
  }
  SetVisible(created_ && shown_ && page_size_ < total_size_);
}

bool SkinnedScrollBar::SetPosition(int position, int page_size) {
  if (position == position_ && page_size == page_size_) return false;
  position_ = position;
  if (page_size != page_size_) {
    page_size_ = page_size;
    // This must come before the offset is worked out, which uses the new knob length.
    UpdateKnob();
  }
  if (total_size_ > 0) {
    // The knob travels over what it leaves free of the track: at position 450 of a range of 900, a
    // knob of 50 on a track of 200 lies at 75. A range of 0 means that all is in view.
    const double range = static_cast<double>(total_size_) - page_size_;
    SetKnobOffset(range == 0 ? 0 : static_cast<int>(position_ / range * (track_length_ - knob_length_)));
  }
  return true;
}

void SkinnedScrollBar::SetShown(bool shown) {
  shown_ = shown;
  UpdateKnob();
}

Point SkinnedScrollBar::Along(int along) const {
  return orientation_ == Orientation::Vertical ? Point{0, along} : Point{along, 0};
}

Size SkinnedScrollBar::Extent(int along) const {
  return orientation_ == Orientation::Vertical ? Size{thickness_, along} : Size{along, thickness_};
}

void SkinnedScrollBar::OnPaint(const platform::DeviceContext& context) {
  if (created_) RenderOverlay(track_, context);
}

}  // namespace torvi
