#pragma once

#include "display/view_action_handler.h"

namespace torvi {

/// The input actions of a document's view: the document sees each first, then the view zooms, scrolls, opens links
/// and moves between form controls and elements. It keeps no state, so every device of a tab or frame shares it.
class DocumentViewActions final : public ViewActionHandler {
 public:
  static DocumentViewActions& Get();

  bool OnInputAction(PaintDevice& device, InputAction& action) override;
  bool IsInputContextAvailable(PaintDevice& device, FocusReason reason) override;
  void OnFocusGained(PaintDevice& device, InputContext* new_context, InputContext* old_context) override;
  void OnFocusLost(PaintDevice& device, InputContext* new_context) override;

 private:
  bool HandleViewAction(PaintDevice& device, InputAction& action);
  bool OpenLink(PaintDevice& device, const InputAction& action);
  void ZoomAroundPoint(PaintDevice& device, const Rect& screen_rect, int percent);
  bool AnswerStateQuery(PaintDevice& device, InputAction& queried);
};

}  // namespace torvi
