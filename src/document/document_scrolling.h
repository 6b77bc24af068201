#pragma once

namespace torvi {

/// Whether a document keeps its layout and the view's position when the size that it is laid out for changes, or is
/// laid out again.
enum class ViewSizeChange { KeepPosition, Relayout };

/// How far a laid-out document reaches, which its view scrolls over, and the moves of the view within it, as layout,
/// the DOM and painting ask for them. Sizes and positions are in document units.
class DocumentScrolling {
 public:
  virtual int GetDocWidth() const = 0;
  virtual int GetDocHeight() const = 0;
  /// How far right-to-left content reaches left of the origin.
  virtual int GetNegativeOverflow() const = 0;
  /// Works out the size that the document is laid out for again, as a scroll bar came or went.
  virtual void RecalculateLayoutViewSize(ViewSizeChange change) = 0;
  /// Moves the view, within the document, while the document is shown.
  virtual void ScrollTo(int x, int y) = 0;

 protected:
  ~DocumentScrolling() = default;
};

}  // namespace torvi
