/*
 * Turns typed text into rows and hands back the address that is chosen. Query fills `completions_`
 * and `rows_` from one result in the same order, so a row's number is also the index of its
 * completion. A tap reports through `on_commit`, while MoveSelection returns the address to its
 * caller.
 */
#include "shell/chrome/completion_dropdown.h"

#include "shell/framework/layout_metrics.h"
#include "shell/framework/localized_string.h"

namespace torvi {

CompletionDropdown::CompletionDropdown()
    : cancel_(GetLocalizedString(kTextCancel), platform::Button::Style::Plain, [this] { SetVisible(false); }) {
  SetVisible(false);
  for (Window* child : std::initializer_list<Window*>{&rows_, &cancel_}) {
    child->SetFocusable(false);
    AddChild(*child);
  }
  rows_.SetActivatesOnTap(true);
  rows_.on_activate = [this](size_t row) { on_commit(completions_[row].address); };
}

void CompletionDropdown::Query(WideView typed) {
  completions_ = sources_.Query(typed);
  std::vector<platform::ListItem> items;
  for (const Completion& completion : completions_)
    items.push_back(completion.ToListItem(Completion::kDropdownAddressLength));
  rows_.SetItems(std::move(items));
  rows_.ScrollTo(0);
  SetVisible(!completions_.empty());
  BringToFront();
}

void CompletionDropdown::Close() {
  SetVisible(false);
  // Fresh sources make the next Query read anew. The Cancel button only hides the list and keeps
  // them.
  sources_ = {};
}

const WideString& CompletionDropdown::MoveSelection(bool down) {
  const size_t count = completions_.size();
  // With three rows and none selected, down starts from 2 and lands on (2 + 1) % 3 = 0, and up
  // starts from 0 and lands on (0 + 2) % 3 = 2. Adding `count - 1` steps back without taking an
  // unsigned number below zero. An empty list would divide by zero, hence the need to be visible.
  // The returned reference lasts until the next Query replaces the completions.
  const size_t from = rows_.Selection().value_or(down ? count - 1 : 0);
  const size_t to = (from + (down ? 1 : count - 1)) % count;
  rows_.Select(to);
  return completions_[to].address;
}

void CompletionDropdown::OnLayout() {
  rows_.SetBounds(ClientRect());
  // Measured in the skin's units, as the rows that leave room for it are.
  constexpr Size kCancelSize{75, 22};
  const int scale = GetLayoutMetrics().item_scale;
  const Size button{kCancelSize.width * scale, kCancelSize.height * scale};
  // At a scale of 2 the button is 150 by 44 pixels, flush with the top right corner.
  cancel_.SetBounds(Rect::At({Width() - button.width, 0}, button));
}

void CompletionDropdown::Rows::PaintRow(const platform::DeviceContext& context, const Rect& row,
                                        const platform::ListItem& item) {
  const int right = row.SharesPixel(button_.Bounds()) ? button_.Bounds().x : row.Right();
  ListView::PaintRow(context, Rect::FromEdges(row.x, row.y, right, row.Bottom()), item);
}

}  // namespace torvi
