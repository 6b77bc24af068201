#pragma once

#include <optional>

#include "widgets/lists/list_item_list.h"
#include "widgets/widget.h"

namespace torvi {

/// What list boxes and drop-downs share: the options, and the ways to change them. None of these tells the listener.
class ItemListWidget : public Widget {
 public:
  const ListItemList& Items() const { return items_; }

  /// -1 appends. Returns the option's index. A drop-down selects its first option by itself.
  int AddItem(WideView text, int at = -1, int user_value = 0);
  void RemoveItem(int index);
  void RemoveAll();
  void BeginGroup(WideView label);
  void EndGroup();
  void RemoveGroup(int depth);
  void SetItemText(int index, WideView text);
  void SetItemEnabled(int index, bool enabled);
  /// A skin element, by a literal name, that a list draws before the item's text; empty for none.
  void SetItemImage(int index, std::string_view skin_name);
  /// Steps by which a list moves the item in, beyond the indent of its groups.
  void SetItemIndent(int index, int steps);
  /// -1 deselects all.
  void SelectOption(int index, bool select = true);
  void SetItems(ListItemList items);

  /// The selected option, or -1.
  int GetValue() const override { return items_.GetSelectedIndex(); }

 protected:
  explicit ItemListWidget(bool multiple);

  virtual void OnItemsChanged() = 0;
  /// The option that a KeyPress spells out, -1 when there is none; nothing when the key is no character.
  std::optional<int> TypeAhead(const InputAction& action) const;

  ListItemList items_;
};

}  // namespace torvi
