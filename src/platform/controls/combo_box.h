#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/controls/buttons.h"

namespace torvi::platform {

class Edit;

/// A choice from a list that drops down. An editable one also takes typed text.
class ComboBox : public Pressable {
 public:
  enum class Style { DropDownList, Editable };

  explicit ComboBox(Style style = Style::DropDownList);

  /// Selects the first, if there is one.
  void SetItems(std::vector<std::u16string> items);
  const std::vector<std::u16string>& Items() const { return items_; }
  /// None once the user has typed.
  std::optional<size_t> Selection() const { return selection_; }
  /// Does not call `on_select`.
  void Select(std::optional<size_t> index);
  /// The selected item, or what was typed.
  const std::u16string& Value() const;
  /// Null unless it is editable.
  Edit* Field() const { return field_; }

  int PreferredWidth() const override;
  int PreferredHeight(int width) const override;

  std::function<void(size_t index)> on_select;

 protected:
  void OnClick() override;
  void OnPaint(const DeviceContext& context) override;
  void OnLayout() override;

 private:
  std::vector<std::u16string> items_;
  std::optional<size_t> selection_;
  Edit* field_ = nullptr;
};

}  // namespace torvi::platform
