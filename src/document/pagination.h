#pragma once

namespace torvi {

/// One page of a document that is laid out for a paged medium.
struct LayoutPage {
  /// The height of a page that no break has closed yet.
  static constexpr int kOpen = 0x3FFFFFFF;

  int number = 1;  ///< Counted from 1.
  int top = 0;
  int width = 0;
  int height = kOpen;
  int content_height = kOpen;

  bool IsOpen() const { return content_height == kOpen; }
  bool EndsBelow(int y) const { return y - static_cast<long long>(top) < height; }
};

/// The pages into which block layout breaks a document laid out for a paged medium. The document that owns them
/// provides it; an inline frame's document answers from the pages of the document around it.
class Pagination {
 public:
  /// Starts again with one open page as wide as the view, before the document is laid out anew. An inline frame's
  /// document starts on the page around it that holds the top of its frame's content.
  virtual void Reset() = 0;
  /// None while the document has no body.
  virtual int Count() const = 0;
  /// Pages are numbered from 1.
  virtual LayoutPage* GetByNumber(int number) = 0;
  /// The page that holds `y`, in the document's own coordinates; with `create`, a new last page when none does.
  virtual LayoutPage* GetPage(int y, bool create) = 0;
  /// The top of the page that layout is filling, in the coordinates of the document whose pages they are.
  virtual int GetCurrentPageTop() const = 0;
  /// Closes the current page at `y` and returns the next.
  virtual LayoutPage* BreakPage(int y) = 0;
  /// Makes the page that holds `y` the one that layout is filling.
  virtual void UpdateViewAnchor(int y) = 0;

  // Where pages start and end, in the document's own coordinates: an inline frame's document is laid into the pages of
  // the document around it, and sees them shifted by where its frame lies. A page that no break has closed yet holds
  // a view's height.
  virtual int GetPageTop(const LayoutPage& page) const = 0;
  virtual int GetPageBottom(const LayoutPage& page) const = 0;
  /// The top of the page that layout is filling.
  virtual int GetViewAnchorOffset() const = 0;
  /// Where content on the page that layout is filling must end; the largest integer while there is none.
  virtual int GetPageBottomInView() const = 0;
  /// Whether content from `y` that is `height` high must go to another page: when there is no page to fill, or when it
  /// would cross the bottom of the current one and, unless `force`, fits in a page.
  virtual bool NeedsPageBreak(int y, int height, bool force) const = 0;

  /// An inline frame's document lies `offset` down in the pages around it, and is laid out anew into them.
  virtual void SetPageOffset(int offset) = 0;

 protected:
  ~Pagination() = default;
};

}  // namespace torvi
