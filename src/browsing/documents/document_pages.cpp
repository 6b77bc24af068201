/*
 * Translates between a document's own vertical coordinates and the pages it is laid out on. An
 * inline frame does not break pages in a list of its own: GetPaged climbs to the nearest document
 * that is not an inline frame and adds up the offsets on the way. Positions going into that list
 * have the sum added, and page tops handed back to layout have it subtracted.
 */
#include "browsing/documents/document_pages.h"

#include <limits>
#include <optional>

#include "browsing/frames_document.h"
#include "document/html_element.h"
#include "foundation/arithmetic.h"
#include "layout/replaced/inline_frame_content.h"

namespace torvi {

// With a frame at offset 200 inside an inline frame at offset 300, the sum is 500, so y 50 in the
// inner document is 550 in the shared list.
DocumentPages& DocumentPages::GetPaged(int& offset) const {
  offset = 0;
  FramesDocument* document = &document_;
  for (; document->IsInlineFrame(); document = document->GetParentDocument())
    offset = SaturatingAdd(offset, document->GetPages().offset_);
  return document->GetPages();
}

void DocumentPages::Reset() {
  if (!document_.IsInlineFrame()) return list_.Reset(document_.GetViewWidth());
  // The frame has been placed by the time its document is laid out.
  const HtmlElement* element = document_.GetFrameElement()->GetElement();
  if (const std::optional<int> top = element ? InlineFrameContent::GetContentTop(*element) : std::nullopt)
    offset_ = *top;
  // Must follow the new offset_, which GetPaged adds in: 0 here means the top of the frame's
  // content.
  UpdateViewAnchor(0);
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

// An open page has no final content height yet, so the view height of the paged document stands
// in.
int DocumentPages::GetContentHeight(const LayoutPage& page) const {
  int offset;
  return page.IsOpen() ? GetPaged(offset).document_.GetViewHeight() : page.content_height;
}

int DocumentPages::GetPageTop(const LayoutPage& page) const {
  int offset;
  GetPaged(offset);
  return SaturatingSubtract(page.top, offset);
}

int DocumentPages::GetPageBottom(const LayoutPage& page) const {
  return SaturatingAdd(GetPageTop(page), GetContentHeight(page));
}

int DocumentPages::GetViewAnchorOffset() const {
  int offset;
  const LayoutPage* page = GetPaged(offset).list_.GetCurrent();
  return SaturatingSubtract(page ? page->top : 0, offset);
}

int DocumentPages::GetPageBottomInView() const {
  int offset;
  const LayoutPage* page = GetPaged(offset).list_.GetCurrent();
  return page ? GetPageBottom(*page) : std::numeric_limits<int>::max();
}

// If the page ends at 800, a box of height 200 at y 700 would reach 900 and asks for a break. A
// box taller than the page's content breaks only when forced, since it would not fit on a page of
// that height either.
bool DocumentPages::NeedsPageBreak(int y, int height, bool force) const {
  int offset;
  const LayoutPage* page = GetPaged(offset).list_.GetCurrent();
  return !page || (SaturatingAdd(y, height) > GetPageBottomInView() && (force || height <= GetContentHeight(*page)));
}

void DocumentPages::SetPageOffset(int offset) {
  offset_ = offset;
  // Marked before the reflow so that the tree is laid out again against the new offset.
  if (HtmlElement* root = document_.GetDocRoot()) root->MarkDirty(&document_);
  IgnoreStatus(document_.Reflow({.until_done = true}));
}

}  // namespace torvi
