#pragma once

#include <memory>
#include <vector>

#include "document/pagination.h"

namespace torvi {

/// The contiguous pages of a document, and the one that layout is filling.
class PageList {
 public:
  /// Leaves one open page.
  void Reset(int width);
  void Clear();

  int Count() const { return static_cast<int>(pages_.size()); }
  LayoutPage* GetCurrent() const { return current_; }
  const LayoutPage* GetLast() const { return pages_.empty() ? nullptr : pages_.back().get(); }
  LayoutPage* GetByNumber(int number);
  /// The first page that ends below `y`; with `create`, a new last page when there is none.
  LayoutPage* GetPage(int y, bool create);
  /// Closes the current page at `y`, no shorter than the view, and moves on to the next.
  LayoutPage* Break(int y, int view_height);
  /// Makes the page that holds `y` current.
  void MoveTo(int y);

 private:
  LayoutPage& AddPage();

  /// Pages stay where they are, for the pointers handed out; an empty list takes no memory, since every document
  /// kept in history has one.
  std::vector<std::unique_ptr<LayoutPage>> pages_;
  LayoutPage* current_ = nullptr;
  int width_ = 0;
};

}  // namespace torvi
