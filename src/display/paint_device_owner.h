#pragma once

#include <memory>
#include <optional>

#include "foundation/status.h"
#include "platform/geometry.h"

namespace torvi {

class ContentInputHandler;
class DocumentRendering;
class DocumentTab;
class PaintDevice;

/// How a frame's view lies in the view of the document around it.
enum class FrameViewKind {
  InlineFrame,          ///< Scrolls with the page around it.
  NestedFramesetFrame,  ///< A frame of a frameset that is itself a frame.
  TopFramesetFrame,     ///< A frame of the frameset that a tab shows.
};

/// What a paint device asks of the document manager that owns it: the document that its view shows, the place of a
/// frame's view, the tab's zoom, what takes the view's pointer input and where the device's reports go. The device
/// reaches its owner only through this.
class PaintDeviceOwner {
 public:
  /// The document that the view shows now; null between documents.
  virtual DocumentRendering* GetRendering() const = 0;
  /// The tab that the view is part of.
  virtual DocumentTab* GetTab() const = 0;
  /// What turns the pointer input of `device`'s view into pointer actions of the document that it shows.
  virtual std::unique_ptr<ContentInputHandler> MakeInputHandler(PaintDevice& device) = 0;

  /// The device of the nearest document around a frame that has a view of its own; null for a tab's view.
  virtual PaintDevice* GetParentDevice() const = 0;
  virtual FrameViewKind GetFrameViewKind() const = 0;
  /// Where a frame lies in the document around it; none for a tab's view.
  virtual std::optional<Point> GetFramePosition() const = 0;
  /// Places the frames of the shown frameset again, for framesets whose frames follow the zoom.
  virtual void UpdateFrameGeometry() = 0;

  /// The tab's zoom, in percent.
  virtual void SetScale(int percent) = 0;
  /// The tab lays its documents out for the size of the screen rather than for the zoomed view.
  virtual bool LaysOutAtScreenScale() const = 0;
  virtual void SetCurrentDocumentViewSize(int width, int height, bool reflow) = 0;
  /// The document is arriving, so repaints may be gathered for a while.
  virtual bool IsDocumentLoading() const = 0;

  /// Keeps a condition that a step of the device raised.
  virtual void RecordStatusCondition(Status status) = 0;
  /// The embedder of a tab's view hears of the document's new size, in document units.
  virtual void OnDocumentSizeChanged(Size size) = 0;
  /// The view was painted again after the first update was held back.
  virtual void OnViewUpdated() = 0;

 protected:
  ~PaintDeviceOwner() = default;
};

}  // namespace torvi
