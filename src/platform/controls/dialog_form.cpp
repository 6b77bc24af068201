#include "platform/controls/dialog_form.h"

#include <algorithm>
#include <utility>

#include "platform/windows/theme.h"
#include "platform/windows/window_manager.h"

namespace torvi::platform {
namespace {

int LeastFillHeight() { return theme::Units(45); }

}  // namespace

struct DialogForm::Arrangement {
  std::vector<std::pair<Window*, Rect>> places;
  int height = 0;
  int filling_rows = 0;
};

void DialogForm::AddRow(const Row& row) {
  rows_.push_back(row);
  RequestLayout();
}

// 0 when the labels go over their controls.
int DialogForm::LabelColumnWidth(int width) const {
  int widest = 0;
  for (const Row& row : rows_) {
    if (row.label && row.control->IsVisible()) widest = std::max(widest, row.label->PreferredWidth() + theme::Margin());
  }
  return width - widest >= theme::Units(130) ? widest : 0;
}

// `area` has the height that a filling control is to have. Answers the bottom of the row.
int DialogForm::ArrangeRow(const Row& row, Rect area, int label_width, Arrangement& arrangement) const {
  const bool label_at_left = row.label && label_width > 0;
  if (row.label && !label_at_left) {
    const int height = row.label->PreferredHeight(area.width);
    arrangement.places.push_back({row.label, {area.x, area.y, area.width, height}});
    area.y += height + theme::Units(2);
  }
  const int beside_width = row.beside && row.beside->IsVisible() ? row.beside->PreferredWidth() : 0;
  Rect control = Rect::FromEdges(area.x + (label_at_left ? label_width : 0), area.y,
                                 area.Right() - (beside_width ? beside_width + theme::Gap() : 0), area.Bottom());
  if (!row.fills) control.height = row.control->PreferredHeight(control.width);
  if (label_at_left) {
    control.height = std::max(control.height, row.label->PreferredHeight(label_width));
    const int height = std::min(control.height, theme::ControlHeight());
    arrangement.places.push_back({row.label, {area.x, area.y, label_width, height}});
  }
  if (beside_width) {
    const int height = row.beside->PreferredHeight(beside_width);
    control.height = std::max(control.height, height);
    arrangement.places.push_back({row.beside, {area.Right() - beside_width, area.y, beside_width, height}});
  }
  arrangement.places.push_back({row.control, control});
  return control.Bottom();
}

// A negative `fill_height` gives filling rows the height that they prefer.
DialogForm::Arrangement DialogForm::Arrange(int width, int fill_height) const {
  Arrangement arrangement;
  const int label_width = LabelColumnWidth(width - 2 * theme::Margin());
  int bottom_margin = 0;
  for (const Row& row : rows_) {
    if (!row.control->IsVisible()) continue;
    const int margin = row.fills && edge_to_edge_ ? 0 : theme::Margin();
    Rect area{margin, arrangement.height + (arrangement.places.empty() ? margin : theme::Gap()), width - 2 * margin,
              fill_height};
    if (fill_height < 0) area.height = std::max(row.control->PreferredHeight(area.width), theme::RowHeight());
    arrangement.height = ArrangeRow(row, area, label_width, arrangement);
    arrangement.filling_rows += row.fills;
    bottom_margin = margin;
  }
  arrangement.height += bottom_margin;
  return arrangement;
}

int DialogForm::PreferredHeight(int width) const { return Arrange(width, -1).height; }

void DialogForm::OnLayout() {
  for (const Row& row : rows_) {
    if (row.label) row.label->SetVisible(row.control->IsVisible());
    if (row.beside && !row.control->IsVisible()) row.beside->SetBounds({});
  }
  const Arrangement fixed = Arrange(Width(), 0);
  fill_height_ = (Height() - fixed.height) / std::max(fixed.filling_rows, 1);
  if (PreferredHeight(Width()) > Height()) fill_height_ = std::max(fill_height_, LeastFillHeight());
  const Arrangement arrangement = Arrange(Width(), fill_height_);
  SetContentHeight(arrangement.height);
  Place(arrangement);
  if (std::exchange(laid_out_size_, Bounds().GetSize()) != Bounds().GetSize()) RevealFocus();
}

void DialogForm::Place(const Arrangement& arrangement) {
  for (const auto& [window, place] : arrangement.places) window->SetBounds(place.Offset(0, -ScrollOffset()));
}

void DialogForm::OnScrolled() { Place(Arrange(Width(), fill_height_)); }

void DialogForm::OnFocusWithin(Window&) { RevealFocus(); }

// Only for someone who is typing: anybody else should find a long text at its start.
void DialogForm::RevealFocus() {
  const WindowManager& manager = WindowManager::Get();
  const Window* focus = manager.FocusedWindow();
  if (!Contains(focus) || (!manager.IsKeypadInUse() && !manager.IsInputPanelShown())) return;
  const int top = FromScreen(focus->ToScreen({})).y + ScrollOffset();
  Reveal(top - theme::Gap(), top + focus->Height() + theme::Gap());
}

}  // namespace torvi::platform
