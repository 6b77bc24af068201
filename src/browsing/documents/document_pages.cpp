#include "browsing/documents/document_pages.h"

#include <limits>

#include "browsing/frames_document.h"
#include "foundation/arithmetic.h"

namespace torvi {

DocumentPages& DocumentPages::GetPaged(int& offset) const {
  offset = 0;
  FramesDocument* document = &document_;
  for (; document->IsInlineFrame(); document = document->GetParentDocument())
    offset = SaturatingAdd(offset, document->GetPages().offset_);
  return document->GetPages();
}

void DocumentPages::Reset() {
  if (!document_.IsInlineFrame()) list_.Reset(document_.GetViewWidth());
}

int DocumentPages::Count() const { return document_.GetHtmlDocument() ? list_.Count() : 0; }

LayoutPage* DocumentPages::GetPage(int y, bool create) {
  int offset;
  PageList& pages = GetPaged(offset).list_;
  return pages.GetPage(SaturatingAdd(y, offset), create);
}

LayoutPage* DocumentPages::BreakPage(int y) {
  int offset;
  DocumentPages& paged = GetPaged(offset);
  return paged.list_.Break(SaturatingAdd(y, offset), paged.document_.GetViewHeight());
}

void DocumentPages::UpdateViewAnchor(int y) {
  int offset;
  PageList& pages = GetPaged(offset).list_;
  pages.MoveTo(SaturatingAdd(y, offset));
}

int DocumentPages::GetCurrentPageTop() const {
  int offset;
  const LayoutPage* page = GetPaged(offset).list_.GetCurrent();
  return page ? page->top : 0;
}

int DocumentPages::GetPageBottom(const LayoutPage& page) const {
  int offset;
  const DocumentPages& paged = GetPaged(offset);
  const int height = page.IsOpen() ? paged.document_.GetViewHeight() : page.content_height;
  return SaturatingAdd(page.top, height);
}

int DocumentPages::GetViewAnchorOffset() const {
  int offset;
  const LayoutPage* page = GetPaged(offset).list_.GetCurrent();
  return SaturatingSubtract(page ? page->top : 0, offset);
}

int DocumentPages::GetPageBottomInView() const {
  int offset;
  const LayoutPage* page = GetPaged(offset).list_.GetCurrent();
  return page ? SaturatingSubtract(SaturatingAdd(page->top, page->content_height), offset)
              : std::numeric_limits<int>::max();
}

bool DocumentPages::NeedsPageBreak(int y, int height, bool force) const {
  int offset;
  const LayoutPage* page = GetPaged(offset).list_.GetCurrent();
  return !page || (SaturatingAdd(y, height) > GetPageBottomInView() && (force || height <= page->content_height));
}

void DocumentPages::SetOffset(int offset) {
  offset_ = offset;
  IgnoreStatus(document_.Reflow({.until_done = true}));
}

}  // namespace torvi
