/*
 * Edits the items that a list widget shows and lets the derived widget react. Each editing method
 * changes items_ first and calls OnItemsChanged last, because the override reads the new state:
 * the drop-down's copies items_ into its open list. TypeAhead stands apart, turning a key press
 * into an option to go to without selecting it.
 */
#include "widgets/lists/item_list_widget.h"

#include <utility>

#include "prefs/input/input_action.h"
#include "widgets/widget_manager.h"

namespace torvi {

ItemListWidget::ItemListWidget(bool multiple) : items_(multiple) {}

int ItemListWidget::AddItem(WideView text, int at, int user_value) {
  const int index = items_.InsertItem({.text = WidgetString(text), .user_value = user_value}, at);
  // A drop-down always shows a choice, as long as it has any.
  if (GetType() == InputContextType::Dropdown && items_.GetSelectedIndex() < 0 && index == items_.GetFocused())
    items_.SelectItem(index, true);
  OnItemsChanged();
  return index;
}

void ItemListWidget::RemoveItem(int index) {
  items_.RemoveItem(index);
  OnItemsChanged();
}

void ItemListWidget::RemoveAll() {
  items_.Clear();
  OnItemsChanged();
}

void ItemListWidget::BeginGroup(WideView label) {
  items_.BeginGroup(label);
  OnItemsChanged();
}

void ItemListWidget::EndGroup() {
  items_.EndGroup();
  OnItemsChanged();
}

void ItemListWidget::RemoveGroup(int depth) {
  items_.RemoveGroup(depth);
  OnItemsChanged();
}

void ItemListWidget::SetItemText(int index, WideView text) {
  // With no item to edit, nothing is stored, yet OnItemsChanged still runs.
  if (ListItem* item = items_.EditItem(index)) item->text.Set(text);
  OnItemsChanged();
}

void ItemListWidget::SetItemEnabled(int index, bool enabled) {
  if (ListItem* item = items_.EditItem(index)) item->enabled = enabled;
  OnItemsChanged();
}

void ItemListWidget::SetItemImage(int index, std::string_view skin_name) {
  if (ListItem* item = items_.EditItem(index)) item->image = skin_name;
  OnItemsChanged();
}

void ItemListWidget::SetItemIndent(int index, int steps) {
  // A negative indent is stored as 0.
  if (ListItem* item = items_.EditItem(index)) item->indent_count = std::max(steps, 0);
  OnItemsChanged();
}

void ItemListWidget::SelectOption(int index, bool select) {
  // Does not call NotifyChange itself, unlike the drop-down's SelectAndNotify.
  items_.SelectItem(index, select);
  OnItemsChanged();
}

void ItemListWidget::SetItems(ListItemList items) {
  // The list came by value, so a caller passing its own items_ keeps them.
  items_ = std::move(items);
  OnItemsChanged();
}

std::optional<int> ItemListWidget::TypeAhead(const InputAction& action) const {
  const Key key = action.GetKey();
  const bool is_character = action.id == Action::KeyPress && !IsNamedKey(key) && key >= Key(u' ') &&
                            !action.modifiers.Has(KeyModifier::Ctrl) && !action.modifiers.Has(KeyModifier::Alt);
  // No value means the key is not for typing, so the drop-down leaves it unhandled; a negative
  // index means it was used up without a match.
  if (!is_character) return std::nullopt;
  return items_.FindByTypeahead(WidgetManager::Get().TypeAhead(static_cast<char16_t>(key)));
}

}  // namespace torvi
