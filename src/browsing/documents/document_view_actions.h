#pragma once

#include "display/view_action_handler.h"

namespace torvi {

class DocumentManager;

/// The input actions of the view of a tab or frame: its current document sees each first, then the view zooms,
/// scrolls, opens links and moves between form controls and elements. The document manager of that tab or frame owns
/// it and puts it on the device that shows the manager's documents.
class DocumentViewActions final : public ViewActionHandler {
 public:
  explicit DocumentViewActions(DocumentManager& manager) : manager_(manager) {}

  bool OnInputAction(PaintDevice& device, InputAction& action) override;
  bool IsInputContextAvailable(PaintDevice& device, FocusReason reason) override;
  void OnFocusGained(PaintDevice& device, InputContext* new_context, InputContext* old_context) override;
  void OnFocusLost(PaintDevice& device, InputContext* new_context) override;

 private:
  bool HandleViewAction(PaintDevice& device, InputAction& action);
  bool OpenLink(PaintDevice& device, const InputAction& action);
  void ZoomAroundPoint(PaintDevice& device, const Rect& screen_rect, int percent);
  bool AnswerStateQuery(PaintDevice& device, InputAction& queried);

  DocumentManager& manager_;
};

}  // namespace torvi
