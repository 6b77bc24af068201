/*
 * Keeps the rows of a list in one flat vector, where group labels and group ends stand among the
 * options, and translates between three numberings of it. Callers use option indexes, map_ turns
 * these into vector positions, and rows count the labels but not the ends. Single items enter and
 * leave through Insert and Erase, which keep map_ in step with the vector. The choice of a
 * single-selection list is read from the focused option, so inserting and removing also correct
 * the focus. Row sizes are cached for one widget and text style until the items change.
 */
#include "widgets/lists/list_item_list.h"

#include <algorithm>
#include <utility>

#include "display/skin/skin_manager.h"
#include "foundation/arithmetic.h"
#include "foundation/strings/string_utilities.h"
#include "widgets/lists/listbox_widget.h"
#include "widgets/painters/widget_info.h"
#include "widgets/text/scoped_widget_font.h"

namespace torvi {
namespace {

/// Room beside an option for the focus mark and for a finger that is a little off.
constexpr int kOptionExtraWidth = 20;
constexpr int kSecondTextGap = 4;
/// The skin element whose width is one step of an item's indent, and the least step without it.
constexpr std::string_view kIndentElement = "Window Document Icon";
constexpr int kLeastIndentStep = 16;
/// A row of a popup is tall enough to be hit by a finger at any zoom, with or without a skin.
constexpr int kPopupRowPixels = WidgetInfo::kFingerTargetPixels;

bool IsPopupList(const Widget& widget) {
  const auto* const list = dynamic_cast<const ListboxWidget*>(&widget);
  return list && list->IsPopupList();
}

// Only the top and bottom grow to the skin's margins; the left and right stay those of an ordinary
// item.
WidgetEdges RowMargin(const Widget& widget) {
  WidgetEdges margin = WidgetInfo::GetItemMargin();
  const SkinElement* const popup_item =
      IsPopupList(widget) ? SkinManager::Get().GetSkinElement("Popup Listitem Skin") : nullptr;
  if (!popup_item) return margin;
  margin.top = std::max(margin.top, popup_item->GetMargin().top);
  margin.bottom = std::max(margin.bottom, popup_item->GetMargin().bottom);
  return margin;
}

}  // namespace

const SkinElement* ListItem::GetImage() const {
  return image.empty() || !SkinManager::TryGet() ? nullptr : SkinManager::Get().GetSkinElement(image);
}

int ListItem::GetIndentWidth() const {
  if (indent_count <= 0) return 0;
  const SkinElement* const step = SkinManager::TryGet() ? SkinManager::Get().GetSkinElement(kIndentElement) : nullptr;
  // The product is formed in 64 bits, so a huge step count saturates instead of overflowing.
  // Without the skin element, 3 steps give 3 * 16 = 48.
  return SaturateCast<int>(int64_t{indent_count} * std::max(step ? step->GetSize().width : 0, kLeastIndentStep));
}

const ListItem* ListItemList::GetItem(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  return &items_[map_.ToPosition(index)];
}

// The caller may change the text or image through the pointer, so the cached row size is dropped
// beforehand. The pointer holds until the next insertion or removal.
ListItem* ListItemList::EditItem(int index) {
  measured_for_.reset();
  return const_cast<ListItem*>(std::as_const(*this).GetItem(index));
}

void ListItemList::Insert(int position, ListItem item) {
  // IsHidden is read before the item is moved from. Count() subtracts the map's hidden items from
  // the vector's size, so both must change together.
  map_.OnInserted(position, item.IsHidden());
  items_.insert(items_.begin() + position, std::move(item));
  measured_for_.reset();
}

void ListItemList::Erase(int position) {
  map_.OnRemoved(position);
  items_.erase(items_.begin() + position);
  measured_for_.reset();
}

int ListItemList::InsertItem(ListItem item, int at) {
  const int count = Count();
  if (at < 0 || at > count) at = count;
  // The flag is taken off and applied through SelectItem after the insertion, which clears the
  // other choice of a single-selection list and moves the focus.
  const bool selected = std::exchange(item.selected, false);
  item.kind = item.kind == ListItem::Kind::Separator ? ListItem::Kind::Separator : ListItem::Kind::Option;
  // An option added at the end goes after any group label or end that closes the list.
  Insert(at == count ? static_cast<int>(items_.size()) : map_.ToPosition(at), std::move(item));
  // Keeps the focus on the same option: with focus 2, an insertion at 1 makes it 3. In an empty
  // list it stays 0, which is the new option.
  if (count > 0 && at <= focused_) ++focused_;
  if (selected) SelectItem(at, true);
  return at;
}

void ListItemList::RemoveItem(int index) {
  const int count = Count();
  if (index < 0 || index >= count) return;
  const bool was_selected = items_[map_.ToPosition(index)].selected;
  Erase(map_.ToPosition(index));
  // Removing the focused option leaves the index alone, so the next option takes the focus; only
  // at the end of the list does it step back. With five options and focus 4, removing 4 gives 3.
  if (index < focused_ || (index == focused_ && focused_ == count - 1 && focused_ > 0)) --focused_;
  // A single choice that was removed passes to the option that takes its place.
  if (!multiple_ && was_selected && Count() > 0) SelectItem(focused_, true);
}

void ListItemList::BeginGroup(WideView label) {
  ListItem item{.text = WidgetString(label), .kind = ListItem::Kind::GroupLabel, .enabled = false};
  Insert(static_cast<int>(items_.size()), std::move(item));
  ++open_groups_;
}

void ListItemList::EndGroup() {
  if (open_groups_ == 0) return;
  Insert(static_cast<int>(items_.size()), ListItem{.kind = ListItem::Kind::GroupEnd, .enabled = false});
  --open_groups_;
}

// Walks the nesting level: a label is compared before it raises the level, an end after it lowers
// it, so both ends of one group meet at the same depth. Outermost groups have depth 0.
void ListItemList::RemoveGroup(int depth) {
  int level = 0;
  int label = -1;
  bool closed = false;
  for (int position = 0; position < static_cast<int>(items_.size()) && !closed; ++position) {
    const ListItem::Kind kind = items_[position].kind;
    if (kind == ListItem::Kind::GroupLabel) {
      if (label < 0 && level == depth) label = position;
      ++level;
    } else if (kind == ListItem::Kind::GroupEnd && --level == depth && label >= 0) {
      // The end goes first; it lies behind the label, whose position therefore stays valid for the
      // second Erase.
      Erase(position);
      closed = true;
    }
  }
  if (label < 0) return;
  Erase(label);
  // A group that was still open has gone with its label.
  if (!closed && open_groups_ > 0) --open_groups_;
}

void ListItemList::SelectItem(int index, bool select) {
  if (index == -1) return SetAllSelected(false);
  ListItem* const item = index >= 0 && index < Count() ? &items_[map_.ToPosition(index)] : nullptr;
  if (!item) return;
  if (select && !multiple_) SetAllSelected(false);
  // Deselecting leaves the focus where it is. Unlike MoveFocus, selecting here does not ask
  // whether the option is selectable.
  if (select) focused_ = index;
  item->selected = select;
}

void ListItemList::SetAllSelected(bool select) {
  for (ListItem& item : items_) item.selected = select && !item.IsHidden() && item.IsSelectable();
}

void ListItemList::MoveFocus(int index) {
  if (Count() == 0) return;
  focused_ = std::clamp(index, 0, Count() - 1);
  if (multiple_) return;
  SetAllSelected(false);
  // Landing on a disabled option or a separator leaves a single-selection list without a choice,
  // and GetSelectedIndex then gives -1.
  if (IsSelectable(focused_)) items_[map_.ToPosition(focused_)].selected = true;
}

int ListItemList::NextSelectable(int from, bool forward) const {
  const int step = forward ? 1 : -1;
  for (int index = from + step; index >= 0 && index < Count(); index += step) {
    if (IsSelectable(index)) return index;
  }
  return -1;
}

int ListItemList::FindByTypeahead(WideView typed) const {
  if (typed.empty()) return -1;
  for (int index = 0; index < Count(); ++index) {
    if (IsSelectable(index) && UniStrStartsWithNoCase(GetItem(index)->text.GetText(), typed)) return index;
  }
  // The same key again and again walks through the options that start with it.
  if (typed.find_first_not_of(typed.front()) != WideView::npos) return -1;
  // The search begins after the focus and wraps, trying the focused option last. With "Apple" and
  // "Avocado", typing "aa" at focus 0 finds 1, and at focus 1 finds 0.
  for (int step = 1; step <= Count(); ++step) {
    const int index = (focused_ + step) % Count();
    const WideView text = GetItem(index)->text.GetText();
    if (IsSelectable(index) && !text.empty() && UniStrEqualNoCase(text.substr(0, 1), typed.substr(0, 1))) return index;
  }
  return -1;
}

Size ListItemList::GetRowSize(const Widget& widget) const {
  const WidgetTextStyle style = widget.GetTextStyle();
  // A copied list carries the cache along, so the widget is compared as well as the style.
  if (measured_for_ == style && measured_by_ == &widget) return row_size_;
  const WidgetEdges margin = RowMargin(widget);
  Size size;
  int depth = 0;
  for (const ListItem& item : items_) {
    if (item.kind == ListItem::Kind::GroupEnd) {
      depth = std::max(depth - 1, 0);
      continue;
    }
    const Size text = item.text.GetSize(widget);
    int width = margin.Horizontal() + kGroupIndent * depth + item.GetIndentWidth() + text.width;
    int height = text.height + margin.Vertical();
    if (const SkinElement* const image = item.GetImage()) {
      width += image->GetSize().width + kImageGap;
      height = std::max(height, image->GetSize().height + 2);
    }
    if (!item.second_text.GetText().empty()) width += kSecondTextGap + item.second_text.GetSize(widget).width;
    if (item.kind != ListItem::Kind::GroupLabel) width += kOptionExtraWidth;
    size.width = std::max(size.width, width);
    size.height = std::max(size.height, height);
    // The depth rises after the label is measured, so a label stands at the indent of its
    // surroundings and only its content moves in.
    if (item.kind == ListItem::Kind::GroupLabel) ++depth;
  }
  if (size.height == 0) size.height = ScopedWidgetFont(widget)->GetFonts().GetFontHeight() + margin.Vertical();
  // The style's scale is divided out: at scale 200 the least height is half of kPopupRowPixels.
  if (IsPopupList(widget)) size.height = std::max(size.height, kPopupRowPixels * 100 / std::max(style.scale, 1));
  row_size_ = size;
  measured_for_ = style;
  measured_by_ = &widget;
  return size;
}

int ListItemList::RowCount() const {
  return static_cast<int>(items_.size() - std::ranges::count(items_, ListItem::Kind::GroupEnd, &ListItem::kind));
}

int ListItemList::RowOf(int index) const {
  if (index < 0 || index >= Count()) return -1;
  const int position = map_.ToPosition(index);
  // For label, a, end, b, option b has index 1 and position 3; one end lies before it, so its row
  // is 2.
  return position - static_cast<int>(std::count_if(items_.begin(), items_.begin() + position, [](const ListItem& item) {
           return item.kind == ListItem::Kind::GroupEnd;
         }));
}

int ListItemList::OptionAtRow(int row) const {
  if (row < 0) return -1;
  for (int position = 0; position < static_cast<int>(items_.size()); ++position) {
    const ListItem& item = items_[position];
    if (item.kind == ListItem::Kind::GroupEnd) continue;
    // Labels use up a row here like options do, though a label itself answers -1. A separator has
    // an option index and is returned.
    if (row-- > 0) continue;
    return item.kind == ListItem::Kind::GroupLabel ? -1 : map_.ToOptionIndex(position);
  }
  return -1;
}

}  // namespace torvi
