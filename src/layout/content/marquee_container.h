#pragma once

#include <optional>

#include "foundation/containers/weak.h"
#include "foundation/messages/timer.h"
#include "layout/content/container.h"

namespace torvi {

class DocumentRendering;
class DocumentView;

/// The content of a marquee. It moves only while it is being painted: each paint catches up with the clock and asks
/// for the next.
class MarqueeContainer final : public Container {
 public:
  MarqueeContainer();
  ~MarqueeContainer() override;

  MinMaxWidths ComputeMinMaxWidths(LayoutContext& context) override;
  /// A horizontal marquee of auto width is as wide as its content, up to the room there is.
  int ComputeWidth(LayoutContext& context, const ContainingBlock& containing, int available,
                   AutoWidth auto_width) override;
  void Layout(LayoutContext& context) override;
  void Traverse(TraversalObject& traversal) override;
  Point GetScrollOffset() const override;

  /// Takes the steps that are due. `position` is where the box is in the document.
  void Advance(DocumentRendering& document, Point position);

 private:
  int GetFlowWidth(LayoutContext& context, int content_width) override;
  bool IsVertical() const;
  int GetInnerLength() const;
  int GetTravelLength() const;
  /// Where the marquee is in its motion. It is kept on the element, so that a new box goes on from there.
  struct Progress {
    int travelled = 0;
    int loops = 0;
    bool started = false;
    bool reversed = false;
    bool finished = false;
  };
  Progress LoadProgress() const;
  void StoreProgress(const Progress& progress) const;
  void Step(Progress& progress, int amount, int max_loops) const;
  void Repaint() const;

  Timer timer_;
  Weak<const DocumentView> view_;
  Point position_;
  std::optional<double> next_step_ms_;
  /// How long the content is along the direction of the motion.
  int content_length_ = 0;
};

}  // namespace torvi
