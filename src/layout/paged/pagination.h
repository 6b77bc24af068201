#pragma once

namespace torvi {

struct LayoutPage;

/// The pages into which block layout breaks a document laid out for a paged medium. The document that owns them
/// provides it; an inline frame's document answers from the pages of the document around it.
class Pagination {
 public:
  /// The top of the page that layout is filling.
  virtual int GetCurrentPageTop() const = 0;
  /// Closes the current page at `y` and returns the next.
  virtual LayoutPage* BreakPage(int y) = 0;

 protected:
  ~Pagination() = default;
};

}  // namespace torvi
