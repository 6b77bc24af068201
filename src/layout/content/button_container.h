#pragma once

#include <memory>

#include "layout/content/container.h"

namespace torvi {

class ButtonWidget;

/// The content of a BUTTON, drawn on the face of a push button.
class ButtonContainer final : public Container {
 public:
  ButtonContainer();
  ~ButtonContainer() override;

  int ComputeWidth(LayoutContext& context, const ContainingBlock& containing, int available, AutoWidth) override;
  void Layout(LayoutContext& context) override;
  std::optional<int> GetBaseline() const override;
  Point GetScrollOffset() const override;
  void PaintFace(DocumentParts& frames_doc, PaintDevice& device) override;

 private:
  bool IsPressed() const;

  /// Only draws: the element takes the pointer like any other.
  std::unique_ptr<ButtonWidget> face_;
};

}  // namespace torvi
