#pragma once

#include "document/pagination.h"
#include "layout/paged/page_list.h"

namespace torvi {

class FramesDocument;

/// The pages of a document that is laid out for a paged medium. An inline frame's document has none of its own: it
/// answers from the pages of the document around it, offset by where the frame lies in that.
class DocumentPages final : public Pagination {
 public:
  explicit DocumentPages(FramesDocument& document) : document_(document) {}

  void Reset() override;
  void Clear() { list_.Clear(); }
  int Count() const override;
  /// This document's own list, whatever the pages around an inline frame.
  PageList& GetList() { return list_; }
  const LayoutPage* GetLast() const { return list_.GetLast(); }
  LayoutPage* GetByNumber(int number) override { return list_.GetByNumber(number); }
  LayoutPage* GetPage(int y, bool create) override;
  LayoutPage* BreakPage(int y) override;
  int GetCurrentPageTop() const override;
  void UpdateViewAnchor(int y) override;
  int GetPageTop(const LayoutPage& page) const override;
  int GetPageBottom(const LayoutPage& page) const override;
  int GetViewAnchorOffset() const override;
  int GetPageBottomInView() const override;
  bool NeedsPageBreak(int y, int height, bool force) const override;
  void SetPageOffset(int offset) override;

 private:
  /// The pages of the document whose pages these are, and how far down in them this document lies.
  DocumentPages& GetPaged(int& offset) const;
  /// How much of `page` content may fill: an open page, a view's height of the document whose pages they are.
  int GetContentHeight(const LayoutPage& page) const;

  FramesDocument& document_;
  PageList list_;
  int offset_ = 0;
};

}  // namespace torvi
