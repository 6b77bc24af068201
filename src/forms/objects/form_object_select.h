#pragma once

#include "forms/form_object.h"

namespace torvi {

class ItemListWidget;

/// The object of a SELECT, shown as a list box when it has several rows or allows several choices and as a
/// drop-down otherwise, and of a KEYGEN, whose key sizes are a drop-down.
class FormObjectSelect final : public FormObject {
 public:
  static std::unique_ptr<FormObjectSelect> Create(FramesDocument& document, HtmlElement& element,
                                                  const LayoutProperties& style);

  FormObjectSelect(FramesDocument& document, HtmlElement& element);

  ItemListWidget& GetList() const;
  bool FitsElement() const override;
  /// The indexes of the selected items, in decimal and separated by ",".
  WideString GetFormWidgetValue(bool for_submission = false) const override;
  /// Selects the items whose indexes the text lists in increasing order; one alone in a single-selection list.
  void SetFormWidgetValue(WideView text) override;
  HtmlElement& GetElementAtPoint(Point position) override;
  /// Has layout measure the list again, as its items changed.
  void UpdateSize();

 private:
  void ApplyKindStyle(const LayoutProperties& style) override;
  Size GetBaseSize(const LayoutProperties& style) override;
  Size GetWidgetGrid() const override;

  const bool is_list_box_;
  const bool multiple_;
};

}  // namespace torvi
