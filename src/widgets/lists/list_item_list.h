#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "widgets/lists/option_index_map.h"
#include "widgets/text/widget_string.h"

namespace torvi {

class SkinElement;

/// A row of a list, or the end of a group.
struct ListItem {
  enum class Kind { Option, Separator, GroupLabel, GroupEnd };

  bool IsSelectable() const { return enabled && kind == Kind::Option; }
  bool IsHidden() const { return kind == Kind::GroupLabel || kind == Kind::GroupEnd; }
  /// The picture drawn before the text in a list; null without one, or when the skin lacks it.
  const SkinElement* GetImage() const;
  /// How far a list moves the item's content in, beyond the indent of its groups.
  int GetIndentWidth() const;

  WidgetString text;
  WidgetString second_text;  ///< Shown at the right.
  Kind kind = Kind::Option;
  bool enabled = true;
  bool selected = false;
  int user_value = 0;
  std::optional<CssColor> text_color;
  std::optional<CssColor> background_color;
  /// The name of a skin element, which must be a literal.
  std::string_view image;
  int indent_count = 0;
};

/// The options of a list with their groups and their selection. Indexes count options only; those out of range are
/// ignored.
class ListItemList {
 public:
  static constexpr int kGroupIndent = 10;
  /// Between an item's picture and its text.
  static constexpr int kImageGap = 4;

  explicit ListItemList(bool multiple) : multiple_(multiple) {}

  bool IsMultiple() const { return multiple_; }
  int Count() const { return static_cast<int>(items_.size()) - map_.HiddenCount(); }
  /// With the group labels and ends.
  const std::vector<ListItem>& AllItems() const { return items_; }
  const ListItem* GetItem(int index) const;
  ListItem* EditItem(int index);

  /// -1 appends. Returns the index.
  int InsertItem(ListItem item, int at = -1);
  void RemoveItem(int index);
  void Clear() { *this = ListItemList(multiple_); }
  void BeginGroup(WideView label);
  void EndGroup();
  /// Removes the label and the end of the first group at that depth; its options stay.
  void RemoveGroup(int depth);

  int GetFocused() const { return focused_; }
  /// The focused option if it is selected, else -1.
  int GetSelectedIndex() const { return IsSelected(focused_) ? focused_ : -1; }
  bool IsSelected(int index) const { return GetItem(index) && GetItem(index)->selected; }
  bool IsSelectable(int index) const { return GetItem(index) && GetItem(index)->IsSelectable(); }
  /// Selecting also focuses. -1 deselects all.
  void SelectItem(int index, bool select);
  void SetAllSelected(bool select);
  /// In a single-selection list the selection follows.
  void MoveFocus(int index);
  // These give -1 when there is none.
  int NextSelectable(int from, bool forward) const;
  int FindByTypeahead(WideView typed) const;

  /// The width of the widest row, and the height that all have.
  Size GetRowSize(const Widget& widget) const;
  int RowCount() const;
  int RowOf(int index) const;
  /// -1 for a group label and outside the list.
  int OptionAtRow(int row) const;

 private:
  void Insert(int position, ListItem item);
  void Erase(int position);

  bool multiple_;
  std::vector<ListItem> items_;
  OptionIndexMap map_;
  int focused_ = 0;
  int open_groups_ = 0;
  /// Rows are measured for one widget: a popup's copy of a field's options has rows of its own height.
  mutable const Widget* measured_by_ = nullptr;
  mutable std::optional<WidgetTextStyle> measured_for_;
  mutable Size row_size_;
};

}  // namespace torvi
