/*
 * Keeps pages numbered from 1, each new one starting where the last one ends. Reset has to come
 * first, since Break and MoveTo do nothing without a current page.
 */
#include "layout/paged/page_list.h"

#include <algorithm>

#include "foundation/arithmetic.h"

namespace torvi {

void PageList::Reset(int width) {
  Clear();
  width_ = width;
  current_ = &AddPage();
}

void PageList::Clear() {
  current_ = nullptr;
  pages_.clear();
  pages_.shrink_to_fit();
}

LayoutPage* PageList::GetByNumber(int number) {
  return number >= 1 && number <= Count() ? pages_[static_cast<size_t>(number - 1)].get() : nullptr;
}

LayoutPage* PageList::GetPage(int y, bool create) {
  const auto page = std::ranges::find_if(pages_, [y](const auto& each) { return each->EndsBelow(y); });
  if (page != pages_.end()) return page->get();
  return create ? &AddPage() : nullptr;
}

LayoutPage* PageList::Break(int y, int view_height) {
  if (!current_) return nullptr;
  if (current_->IsOpen()) {
    current_->content_height = std::max({SaturatingSubtract(y, current_->top + 1), view_height, 1});
    // The height must be set before AddPage runs, which derives the top of the next page from it.
    current_->height = current_->content_height;
  }
  // After MoveTo has gone back, the current page may already have a successor. That one is used
  // again, and a page closed earlier keeps its height.
  LayoutPage* next = GetByNumber(current_->number + 1);
  return current_ = next ? next : &AddPage();
}

void PageList::MoveTo(int y) {
  if (current_ && (y < current_->top || !current_->EndsBelow(y))) current_ = GetPage(y, true);
}

LayoutPage& PageList::AddPage() {
  const LayoutPage* last = GetLast();
  const int top = last ? SaturatingAdd(last->top, last->height) : 0;
  return *pages_.emplace_back(
      std::make_unique<LayoutPage>(LayoutPage{.number = Count() + 1, .top = top, .width = width_}));
}

}  // namespace torvi
