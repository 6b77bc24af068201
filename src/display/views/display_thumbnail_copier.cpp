/*
 * Refreshes a thumbnail by sampling one screen pixel for each of its own pixels that a changed
 * rectangle covers.
 */
#include "display/views/display_thumbnail_copier.h"

#include "display/paint_device/zoom.h"

namespace torvi {

void DisplayThumbnailCopier::CopyRect(const SoftwareBitmapData& screen, const Rect& rect) const {
  const Placement placement = placement_();
  const Zoom zoom(placement.zoom_percent);
  const Point document_origin = placement.view.Origin() - zoom.ToScreen(placement.scroll);
  const Rect changed = rect.Intersection(placement.view);
  const Rect area = zoom.CoveringDocumentRect(changed.Offset(-document_origin));
  const Rect cells = Rect::FromEdges(area.x / kReduction, area.y / kReduction, area.Right() / kReduction + 1,
                                     area.Bottom() / kReduction + 1)
                         .Intersection(thumbnail_.Clip());
  for (int y = cells.y; y < cells.Bottom(); ++y) {
    for (int x = cells.x; x < cells.Right(); ++x) {
      const Point sample = document_origin + zoom.ToScreen(Point{x * kReduction, y * kReduction});
      // Cells at the edges may be sampled outside the change: a document area from x 10 to 30
      // gives cells 1 to 3, sampled at 8, 16 and 24, and 8 is dropped.
      if (changed.Contains(sample)) thumbnail_.Blit(screen, {x, y, 1, 1}, sample);
    }
  }
}

}  // namespace torvi
