#pragma once

#include <array>

#include "embedding/api/window_object.h"
#include "platform/gdi/picture.h"
#include "platform/windows/window.h"

namespace torvi {

/// Shows, over an edge of the page, which part of it is in view. It takes no input. The knob is made of the skin's
/// three images "WM Knob Start", "WM Knob Middle" and "WM Knob End" with the orientation word after them: the caps
/// keep their length and the middle is stretched between them. It is drawn as objects of the overlay tree: the track,
/// the knob on it, and the knob's three pieces.
class SkinnedScrollBar : public platform::Window {
 public:
  enum class Orientation { Vertical, Horizontal };

  explicit SkinnedScrollBar(Orientation orientation);

  /// Reads the knob's images the first time, and lies along the right or the bottom edge of `area`. False when the
  /// skin lacks one of them: the bar then never shows.
  bool Create(const Rect& area);
  /// Start cap, middle and end cap, as the skin gives them.
  void SetKnobImages(std::array<platform::Picture, 3> pieces);
  /// Across the bar; from the middle image once the skin is read.
  int Thickness() const { return thickness_; }
  /// Whether the skin gave the bar its images; a bar without them is never shown and takes no room from the page.
  bool IsCreated() const { return created_; }

  void SetTrackLength(int length);
  /// In page pixels, as the position and the page size.
  void SetTotalSize(int total_size);
  /// True when the position or the page size changed.
  bool SetPosition(int position, int page_size);
  /// The bar shows while this is set and not all of the page is in view.
  void SetShown(bool shown);

  int KnobLength() const { return knob_length_; }
  int KnobOffset() const { return knob_offset_; }
  int MiddleLength() const { return middle_length_; }
  const ZupoWindowObject& GetTrack() const { return track_; }

 protected:
  void OnPaint(const platform::DeviceContext& context) override;
  bool HitTest(Point) const override { return false; }

 private:
  enum Piece { kStart, kMiddle, kEnd };

  bool ReadSkin();
  /// At most the track's length; the middle takes what the caps leave.
  void SetKnobLength(int length);
  void SetKnobOffset(int offset);
  /// Stretches the middle piece over what the caps leave, and puts the end cap after it.
  void PlaceKnobPieces();
  void UpdateKnob();
  /// A place on the bar's axis, and a size that covers that length of it.
  Point Along(int along) const;
  Size Extent(int along) const;

  Orientation orientation_;
  int track_length_ = 0;
  int thickness_ = 4;
  int knob_length_ = 0;
  int knob_offset_ = 0;
  int middle_length_ = 0;
  std::array<int, 3> cap_lengths_{};  // start and end; the middle slot is unused
  int position_ = 0;
  int total_size_ = 0;
  int page_size_ = 0;
  bool shown_ = false;
  bool created_ = false;
  std::array<platform::Picture, 3> pieces_;
  ZupoWindowObject track_;
  ZupoWindowObject knob_;
  std::array<ZupoWindowObject, 3> piece_objects_;
};

}  // namespace torvi
