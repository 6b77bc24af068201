#include "platform/controls/list_view.h"

#include <algorithm>

#include "platform/controls/symbols.h"
#include "platform/windows/theme.h"

namespace torvi::platform {
namespace {

int ProgressRoom() { return theme::Units(7); }
int MarkRoom(const ListItem& item) { return item.mark == ListItem::Mark::None ? 0 : theme::IconSize(); }
UiFont FontOf(const ListItem& item) { return item.bold ? theme::BoldFont() : theme::BodyFont(); }

int ContentHeight(const ListItem& item) {
  return theme::BodyFont().LineHeight() + (item.detail.empty() ? 0 : theme::SmallFont().LineHeight()) +
         (item.progress ? ProgressRoom() : 0);
}

void PaintProgress(const DeviceContext& context, Rect bar, float progress) {
  context.FillRounded(bar, bar.height, theme::kPressed);
  bar.width = progress > 0 ? static_cast<int>(bar.width * std::min(progress, 1.0f)) : 0;
  context.FillRounded(bar, bar.height, theme::kAccent);
}

void PaintMark(const DeviceContext& context, ListItem::Mark mark, Point center) {
  if (mark == ListItem::Mark::Check) DrawSymbol(context, Symbol::Check, center, theme::kAccent);
  if (mark == ListItem::Mark::Collapsed) DrawSymbol(context, Symbol::ChevronRight, center, theme::kMutedText);
  if (mark == ListItem::Mark::Expanded) DrawSymbol(context, Symbol::ChevronDown, center, theme::kMutedText);
}

}  // namespace

void ListView::SetItems(std::vector<ListItem> items) {
  items_ = std::move(items);
  selection_ = pressed_ = std::nullopt;
  Measure();
}

void ListView::AddItem(ListItem item) {
  items_.push_back(std::move(item));
  Measure(items_.size() - 1);
}

void ListView::SetItem(size_t index, ListItem item) {
  items_[index] = std::move(item);
  Measure(index);
}

void ListView::RemoveItem(size_t index) {
  items_.erase(items_.begin() + index);
  pressed_.reset();
  if (selection_ == index) selection_.reset();
  if (selection_ > index) --*selection_;
  Measure(index);
}

void ListView::Measure(size_t first) {
  row_bottoms_.resize(first);
  has_icons_ &= first > 0;
  for (const ListItem& item : std::span(items_).subspan(first)) {
    const int height =
        item.height > 0 ? item.height : std::max(ContentHeight(item) + theme::Units(9), theme::RowHeight());
    row_bottoms_.push_back(PreferredHeight(0) + height);
    has_icons_ |= static_cast<bool>(item.icon);
  }
  SetContentHeight(PreferredHeight(0));
  RequestLayout();
  Invalidate();
}

void ListView::Select(std::optional<size_t> index) {
  selection_ = index < items_.size() ? index : std::nullopt;
  reveal_selection_ = true;
  OnLayout();
  Invalidate();
}

void ListView::OnLayout() {
  SetContentHeight(PreferredHeight(0));
  if (Height() <= 0 || !std::exchange(reveal_selection_, false) || !selection_) return;
  const Rect row = RowRect(*selection_).Offset(0, ScrollOffset());
  Reveal(row.y, row.Bottom());
}

void ListView::SetEmptyText(std::u16string_view text) {
  empty_text_ = text;
  Invalidate();
}

Rect ListView::RowRect(size_t index) const {
  return Rect::FromEdges(0, index ? row_bottoms_[index - 1] : 0, Width(), row_bottoms_[index])
      .Offset(0, -ScrollOffset());
}

int ListView::TextLeft(const ListItem& item) const {
  // A row one level in starts its icon where the row above it ends its own, and a little further.
  constexpr int kIndentGap = 3;
  return theme::Margin() + item.indent * (theme::IconSize() + kIndentGap) +
         (has_icons_ ? theme::IconSize() + theme::Margin() : 0);
}

int ListView::PreferredWidth() const {
  int width = 0;
  for (const ListItem& item : items_)
    width = std::max(width, TextLeft(item) + FontOf(item).Width(item.text) + MarkRoom(item) + theme::Margin());
  return width;
}

int ListView::PreferredHeight(int) const { return row_bottoms_.empty() ? 0 : row_bottoms_.back(); }

size_t ListView::FirstRowBelow(int content_y) const {
  return std::ranges::upper_bound(row_bottoms_, content_y) - row_bottoms_.begin();
}

std::optional<size_t> ListView::RowAt(Point point) const {
  const size_t index = FirstRowBelow(point.y + ScrollOffset());
  if (!ClientRect().Contains(point) || index == items_.size() || !items_[index].enabled) return std::nullopt;
  return index;
}

void ListView::PaintRow(const DeviceContext& context, const Rect& row, const ListItem& item) {
  const int left = TextLeft(item);
  const int right = row.Right() - theme::Margin() - MarkRoom(item);
  const int icon = theme::IconSize();
  context.DrawIcon(item.icon, {left - theme::Margin() - icon, row.Center().y - icon / 2, icon, icon});
  PaintMark(context, item.mark, {right + icon * 2 / 3, row.Center().y});

  Rect line{left, row.y + (row.height - ContentHeight(item)) / 2, right - left, theme::BodyFont().LineHeight()};
  context.DrawText(item.text, line, {FontOf(item), text_color_});
  line.y = line.Bottom();
  if (item.progress) {
    PaintProgress(context, {line.x, line.y + theme::Units(2), line.width, theme::Units(3)}, *item.progress);
    line.y += ProgressRoom();
  }
  line.height = theme::SmallFont().LineHeight();
  context.DrawText(item.detail, line, {theme::SmallFont(), theme::kMutedText});
}

void ListView::PaintSkinnedRow(const DeviceContext& context, const RowSkin& skin, size_t index, ListItem& item) {
  const Rect row = RowRect(index);
  const bool greyed = !item.enabled && skin.disabled_text;
  const bool selected = (index == selection_ || index == pressed_) && !greyed;
  if (skin.bolds_selection) item.bold = selected;
  text_color_ = greyed ? *skin.disabled_text : selected ? skin.selected_text : skin.text;
  if (!selected) {
    context.Fill({0, row.y, Width(), 1}, skin.border);
    context.Fill({0, row.Bottom() - 1, Width(), 1}, skin.border);
  } else {
    const int left = TextLeft(item) - theme::Margin() / 2;
    const Rect text_area = Rect::FromEdges(left, row.y, row.Right(), row.Bottom());
    if (!skin.selected_gradient) {
      context.Fill(text_area, skin.selected_background);
    } else {
      const Rect area = skin.gradient_fills_row ? Rect::FromEdges(0, row.y, row.Right(), row.Bottom()) : text_area;
      const int middle = area.y + area.height / 2;
      const auto& [top, center, bottom] = *skin.selected_gradient;
      context.FillGradient(Rect::FromEdges(area.x, area.y, area.Right(), middle), top, center);
      context.FillGradient(Rect::FromEdges(area.x, middle, area.Right(), area.Bottom()), center, bottom);
    }
  }
  // The last row of a group keeps a line below it that is heavier than the lines between rows.
  if (item.ends_group) {
    const int line = std::max(2, theme::Units(1));
    context.Fill({0, row.Bottom() - line, Width(), line}, skin.border);
  }
}

void ListView::SetBackdrop(Picture picture) {
  backdrop_ = std::move(picture);
  Invalidate();
}

void ListView::OnPaint(const DeviceContext& context) {
  const std::optional<RowSkin> skin = row_skin ? std::optional(row_skin()) : std::nullopt;
  context.Fill(ClientRect(), skin ? skin->background : theme::kSurface);
  context.DrawPicture(backdrop_, ClientRect());
  if (items_.empty()) {
    const Rect area = Rect::FromEdges(theme::Margin(), Height() / 3, Width() - theme::Margin(), Height());
    context.DrawText(empty_text_, area, {theme::BodyFont(), theme::kMutedText, TextAlign::Center, true});
  }
  const int hairline = theme::Units(0.5f);
  for (size_t i = FirstRowBelow(context.Clip().y + ScrollOffset()); i < items_.size(); ++i) {
    const Rect row = RowRect(i);
    if (row.y >= context.Clip().Bottom()) break;
    const bool at_full_strength = items_[i].enabled || (skin && skin->disabled_text);
    const DeviceContext faded = context.Faded(at_full_strength ? theme::kOpaque : theme::kDisabledRowOpacity);
    if (skin) {
      ListItem item = items_[i];
      PaintSkinnedRow(context, *skin, i, item);
      PaintRow(faded, row, item);
      continue;
    }
    if (i == pressed_ || i == selection_) context.Fill(row, i == pressed_ ? theme::kPressed : theme::kSelection);
    if (dividers_ || items_[i].ends_group)
      context.Fill({0, row.Bottom() - hairline, Width(), hairline}, theme::kDivider);
    text_color_ = theme::kText;
    PaintRow(faded, row, items_[i]);
  }
}

void ListView::OnPaintOverlay(const DeviceContext& context) {
  if (framed_) context.FrameRounded(ClientRect(), theme::Units(2), theme::Units(0.7f), theme::kBorder);
  ScrollView::OnPaintOverlay(context);
}

void ListView::SetPressed(std::optional<size_t> index) {
  if (std::exchange(pressed_, index) != index) Invalidate();
}

void ListView::OnPointerDown(Point point) {
  ScrollView::OnPointerDown(point);
  SetPressed(IsDragging() ? std::nullopt : RowAt(point));
}

void ListView::OnPointerMove(Point point) {
  ScrollView::OnPointerMove(point);
  if (IsDragging() || RowAt(point) != pressed_) SetPressed({});
}

void ListView::OnPointerUp(Point point) {
  ScrollView::OnPointerUp(point);
  const std::optional<size_t> index = pressed_;
  SetPressed({});
  if (!index) return;
  const bool activates = (tap_activates ? tap_activates(*index) : activates_on_tap_) || index == selection_;
  if (IsFocusable()) SetFocus();
  if (SelectForUser(*index) && activates && on_activate) on_activate(*index);
}

bool ListView::OnHold(Point point) {
  const std::optional<size_t> index = RowAt(point);
  if (!index && on_hold_outside) {
    on_hold_outside(ToScreen(point));
    return true;
  }
  if (!index || !on_hold) return false;
  if (SelectForUser(*index)) on_hold(*index, ToScreen(point));
  return true;
}

// False when the owner's answer has done away with the row.
bool ListView::SelectForUser(size_t index) {
  const WindowRef alive(this);
  const bool is_new = index != selection_;
  Select(index);
  if (is_new && on_select) on_select(index);
  return alive && index < items_.size();
}

bool ListView::Step(int direction, int rows) {
  const int count = static_cast<int>(items_.size());
  std::optional<size_t> target;
  int index = selection_ ? static_cast<int>(*selection_) + direction : direction > 0 ? 0 : count - 1;
  for (; index >= 0 && index < count && rows > 0; index += direction) {
    if (!items_[index].enabled) continue;
    target = index;
    --rows;
  }
  if (target) SelectForUser(*target);
  return target.has_value();
}

bool ListView::OnKeyDown(const KeyEvent& event) {
  const int page = std::max(Height() / theme::RowHeight() - 1, 1);
  const int all = static_cast<int>(items_.size());
  switch (event.key) {
    case VirtualKey::Up: return Step(-1, 1);
    case VirtualKey::Down: return Step(1, 1);
    case VirtualKey::PageUp: return Step(-1, page);
    case VirtualKey::PageDown: return Step(1, page);
    case VirtualKey::Home: return Step(-1, all);
    case VirtualKey::End: return Step(1, all);
    case VirtualKey::Return:
      if (!selection_ || !on_activate) return false;
      on_activate(*selection_);
      return true;
    default: return false;
  }
}

}  // namespace torvi::platform
