#pragma once

#include "platform/geometry.h"

namespace torvi {

class FrameElement;
class FramesDocument;

/// Whether a frame that becomes active also becomes the window's active frame, which keyboard focus follows, or is
/// only marked active within its document.
enum class FrameFocus { Mark, Take };

/// The frames of one document that the user is at: the active frame, which has the focus; the frame whose border the
/// pointer drags; and the frame to scroll into view once stacked frames have their places. Each mark is dropped when
/// its frame goes.
class ActiveFrames {
 public:
  explicit ActiveFrames(FramesDocument& document) : document_(document) {}
  ActiveFrames(const ActiveFrames&) = delete;
  ActiveFrames& operator=(const ActiveFrames&) = delete;

  FrameElement* GetActiveFrame() const { return active_frame_; }
  /// The document of the active frame; null without one, and when frames are stacked.
  FramesDocument* GetParentFramesetDocument() const;
  /// A frame being destroyed or hidden cannot become active. In the small-screen modes only the focus moves frames.
  void SetActiveFrame(FrameElement* frame, FrameFocus focus);
  /// Makes the next shown frame, or the previous one, active and gives it the focus.
  void MoveActiveFrame(bool backwards);
  /// Drops every mark on a frame that goes, here and in the documents above.
  void ForgetFrame(const FrameElement& frame);

  FrameElement* GetFrameToReveal() const { return frame_to_reveal_; }
  void SetFrameToReveal(FrameElement* frame) { frame_to_reveal_ = frame; }

  /// The frame of the frameset whose border lies at `view_point`; null in a document without movable borders.
  FrameElement* FrameBorderAt(Point view_point) const;
  /// The frame whose border is being dragged; null when none is.
  const FrameElement* GetResizingFrame() const { return resizing_frame_; }
  /// A drag of a frame border. Points are in view coordinates.
  void StartFrameResize(Point point);
  void ContinueFrameResize(Point point);
  void EndFrameResize(Point point);

 private:
  /// Frames are placed in pixels.
  Point ToFramePoint(Point view_point) const;

  FramesDocument& document_;
  FrameElement* active_frame_ = nullptr;
  FrameElement* resizing_frame_ = nullptr;
  FrameElement* frame_to_reveal_ = nullptr;
};

}  // namespace torvi
