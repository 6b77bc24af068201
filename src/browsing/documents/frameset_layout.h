#pragma once

namespace torvi {

class FramesDocument;
class HtmlElement;

/// A document's frameset: built from the FRAMESET markup, built again when that changes, and fitted to the view and to
/// the way the layout mode shows frames (side by side, stacked or sized to their pages).
class FramesetLayout {
 public:
  explicit FramesetLayout(FramesDocument& document) : document_(document) {}
  FramesetLayout(const FramesetLayout&) = delete;
  FramesetLayout& operator=(const FramesetLayout&) = delete;

  /// Replaces the body that the parser had begun by the frames of `frameset`.
  void BuildFrameset(HtmlElement& frameset);
  /// The frameset's markup has changed: its frames are built again, keeping those that still fit.
  void RebuildFrameset();
  /// Checks the layout mode again and lays the frames out for it.
  void UpdateFramesetLayout();
  /// Lays the frames out in the view as it now is.
  void LayOutFrameset();
  /// Fits stacked or smart frames to their documents.
  void UpdateFrameGeometry();
  /// The layout mode changed how frames are shown.
  void ApplyFramePolicy();

 private:
  void ShowFrameset();
  void SetFramesetRootGeometry();

  FramesDocument& document_;
};

}  // namespace torvi
