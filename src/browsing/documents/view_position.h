#pragma once

#include "document/document_scrolling.h"
#include "platform/geometry.h"

namespace torvi {

class FramesDocument;
enum class Action;
struct ScrollOptions;

/// Where one document's view is within it: how far the document reaches, the size that it is laid out for, the moves
/// of the view, and the position that history keeps for the view to come back to.
class ViewPosition final : public DocumentScrolling {
 public:
  explicit ViewPosition(FramesDocument& document) : document_(document) {}
  ViewPosition(const ViewPosition&) = delete;
  ViewPosition& operator=(const ViewPosition&) = delete;

  int GetDocWidth() const override;
  int GetDocHeight() const override;
  int GetNegativeOverflow() const override;
  void RecalculateLayoutViewSize(ViewSizeChange change) override;
  /// The size that the document is laid out for. With `reflow`, the document is laid out for it.
  void SetViewSize(int width, int height, bool reflow);

  void ScrollTo(int x, int y) override;
  void SetScrollX(int x);
  void SetScrollY(int y);
  /// Carries out a scrolling action `amount` times; true when the view moved.
  bool ScrollByUnit(Action action, int amount);
  /// Scrolls as little as makes the point visible.
  void ScrollIntoView(int x, int y);
  /// History keeps where the view of this document and of its frames is.
  void SaveViewState();
  /// The view starts at the top, or where history kept it.
  void RestoreView();

 private:
  void MoveView(Point position, ScrollOptions options);

  FramesDocument& document_;
};

}  // namespace torvi
