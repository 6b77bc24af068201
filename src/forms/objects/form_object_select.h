#pragma once

#include <optional>
#include <vector>

#include "forms/form_object.h"
#include "style/css_color.h"

namespace torvi {

class ItemListWidget;

/// The object of a SELECT, shown as a list box when it has several rows or allows several choices and as a
/// drop-down otherwise, and of a KEYGEN, whose key sizes are a drop-down.
class FormObjectSelect final : public FormObject {
 public:
  static std::unique_ptr<FormObjectSelect> Create(DocumentParts& document, HtmlElement& element,
                                                  const LayoutProperties& style);

  FormObjectSelect(DocumentParts& document, HtmlElement& element);

  ItemListWidget& GetList() const;
  bool FitsElement() const override;
  /// The indexes of the selected items, in decimal and separated by ",".
  WideString GetFormWidgetValue(bool for_submission = false) const override;
  /// Selects the items whose indexes the text lists in increasing order; one alone in a single-selection list.
  void SetFormWidgetValue(WideView text) override;
  HtmlElement& GetElementAtPoint(Point position) override;
  /// Has layout measure the list again, as its items changed.
  void UpdateSize();

  /// The colours that an option's style, or its group's, gives its row; none where the list's own apply.
  struct OptionColors {
    std::optional<CssColor> text;
    std::optional<CssColor> background;
  };
  /// One for each option, in order, as the last styling found them.
  const std::vector<OptionColors>& GetOptionColors() const { return option_colors_; }

 private:
  void ApplyKindStyle(const LayoutProperties& style) override;
  Size GetBaseSize(const LayoutProperties& style) override;
  Size GetWidgetGrid() const override;

  void ComputeOptionColors(const LayoutProperties& style);

  const bool is_list_box_;
  const bool multiple_;
  std::vector<OptionColors> option_colors_;
};

}  // namespace torvi
