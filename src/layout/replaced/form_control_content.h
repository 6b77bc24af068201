#pragma once

#include <memory>
#include <optional>

#include "layout/replaced/replaced_content.h"

namespace torvi {

/// The widget of an INPUT, SELECT, KEYGEN or TEXTAREA. It passes from one box of the element to the next, so that a
/// change of style costs the user neither the focus nor the caret.
class FormControlContent final : public ReplacedContent {
 public:
  explicit FormControlContent(std::unique_ptr<FormObject> object);
  ~FormControlContent() override;

  FormObject* GetFormObject() override { return object_.get(); }
  std::optional<int> GetFirstBaseline() const override;
  void OnNeedsLayout() override { preferred_size_.reset(); }
  void PaintBackgroundAndBorders(DocumentRendering& document, PaintDevice& device) override;
  void Paint(DocumentRendering& document, PaintDevice& device, const Rect& area) override;

 private:
  IntrinsicSize GetIntrinsicSize(LayoutContext& context) override;
  ShrinkLimit GetShrinkLimit(const LayoutContext& context) const override;
  bool ShrinksProportionally() const override { return false; }
  bool AllowsZeroSize() const override;
  bool DefaultsUnknownPercentageWidth() const override { return false; }
  void OnSized(LayoutContext& context, Size unfitted) override;

  /// The borders that the page draws around the widget.
  BoxEdges GetOuterBorders() const;

  std::unique_ptr<FormObject> object_;
  std::optional<Size> preferred_size_;
};

}  // namespace torvi
