#pragma once

#include <cstdint>

#include "foundation/strings/wide_string.h"
#include "platform/geometry.h"

namespace torvi {

enum class CursorShape : uint8_t;

/// The tab that shows a document, as the page's focus, pointer and controls report to it: the status line, the
/// pointer's shape, the zoom and the text search, what the embedder hears of the pointer, and the screen it is on.
class DocumentTab {
 public:
  /// Shows a hovered or focused link; without arguments, takes that away.
  virtual void UpdateStatusText(WideView text = {}, WideView fragment = {}, WideView title = {}) = 0;
  virtual void SetCursor(CursorShape shape, bool from_document) = 0;
  virtual void SetScale(int percent) = 0;
  /// Zooms in or out by `step` percent, from the message loop.
  virtual void PostZoomStep(int step) = 0;
  /// The page has changed under the text search, which starts again.
  virtual void ResetTextSearch() = 0;
  /// The box under the pointer and its line or block, in the top document, for the embedder to zoom to.
  virtual void NotifyHoverRects(const Rect& box, const Rect& paragraph) = 0;
  /// The size of the screen that the tab is shown on, in pixels, as media queries see it.
  virtual Size QueryScreenSize() = 0;

 protected:
  ~DocumentTab() = default;
};

}  // namespace torvi
