// Where a box is in its document, in the senses that scripts and scrolling ask for.

#include "document/document_profile.h"
#include "document/document_rendering.h"
#include "document/html_element.h"
#include "document/svg_support.h"
#include "document/tree/element_range.h"
#include "layout/content/scrollable_container.h"
#include "layout/selection/text_range.h"
#include "layout/traversal/visible_rect.h"
#include "style/layout_properties.h"

namespace torvi {
namespace {

/// Unlike Rect::Union, keeps the place of rectangles that have no area.
Rect Enclose(const Rect& a, const Rect& b) {
  return Rect::FromEdges(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.Right(), b.Right()),
                         std::max(a.Bottom(), b.Bottom()));
}

/// The element whose client and scroll areas are those of the view.
bool StandsForView(const DocumentRendering& document, const HtmlElement& element) {
  return element.IsMatchingType(document.GetProfile()->IsQuirksMode() ? ElementType::Body : ElementType::Html);
}

/// The size the document was laid out for. On a screen that shows a page at a reference width, the device's visible
/// rectangle covers the whole screen buffer, which is wider than the page's viewport.
Size GetViewSize(const DocumentView& view) { return view.GetViewRect().GetSize(); }

Rect GetScrollArea(const DocumentRendering& document, const VerticalBox& box) {
  if (StandsForView(document, *box.GetElement())) {
    return Rect::At(document.GetView().GetScrollPosition(),
                    {document.GetViewPosition().GetDocWidth(), document.GetViewPosition().GetDocHeight()});
  }
  const ScrollableContainer* scrollable = box.GetScrollableContainer();
  return scrollable ? Rect::At(scrollable->GetScrollOffset(), scrollable->GetScrollableRect().GetSize())
                    : Rect::At({}, box.rect().GetSize());
}

/// In the box's own coordinates.
Rect GetLocalRect(const DocumentRendering& document, const VerticalBox& box, RectKind kind) {
  const HtmlElement& element = *box.GetElement();
  const bool is_view = StandsForView(document, element);
  switch (kind) {
    case RectKind::Bounding:
    case RectKind::Enclosing: return box.GetBoundingRect();
    case RectKind::Content: return box.GetContentRect();
    case RectKind::Client:
      if (is_view) return Rect::At({}, GetViewSize(document.GetView()));
      // In quirks mode the root's client area spans the view's width; its height stays the root's own.
      if (element.IsMatchingType(ElementType::Html)) {
        const Rect clip = box.GetOverflowClipRect();
        return Rect::FromEdges(0, clip.y, GetViewSize(document.GetView()).width, clip.Bottom());
      }
      return box.GetOverflowClipRect();
    case RectKind::Offset:
      if (is_view && element.IsMatchingType(ElementType::Body)) return Rect::At({}, GetViewSize(document.GetView()));
      [[fallthrough]];
    default: return Rect::At({}, box.rect().GetSize());
  }
}

std::vector<Rect> GetFragments(const LayoutBox& box, RectKind kind) {
  const VerticalBox* parent = box.LayoutParent();
  const Container* container = parent ? parent->GetContainer() : nullptr;
  if (!container) return {};
  std::vector<Rect> rects = container->GetFragmentRects(box);
  const Point origin = parent->GetDocumentPosition() - container->GetScrollOffset();
  for (Rect& rect : rects) rect = rect.Offset(origin);
  if (kind != RectKind::Content || !box.IsInlineContentBox()) return rects;

  const LayoutProperties& style = box.style();
  const auto inset = [&](const BorderEdge& border, const Length& padding) {
    return border.width + padding.Resolve(parent->GetContentRect().width);
  };
  for (Rect& rect : rects) {
    const bool has_left = &rect == (style.IsRtl() ? &rects.back() : &rects.front());
    const bool has_right = &rect == (style.IsRtl() ? &rects.front() : &rects.back());
    rect = BoxEdges{inset(style.border.top, style.padding.top),
                    has_right ? inset(style.border.right, style.padding.right) : 0,
                    inset(style.border.bottom, style.padding.bottom),
                    has_left ? inset(style.border.left, style.padding.left) : 0}
               .Inside(rect);
  }
  return rects;
}

/// Adds the images and blocks inside an inline element, which its fragments need not cover.
void AddBoxesInside(const HtmlElement& inline_element, std::vector<Rect>& rects) {
  const HtmlElement* const end = inline_element.NextSibling();
  for (const HtmlElement* node = inline_element.Next(); node != end;) {
    const VerticalBox* box = node->layout_box() ? node->layout_box()->AsVerticalBox() : nullptr;
    if (box) rects.push_back(box->GetBoundingRect().Offset(box->GetDocumentPosition()));
    node = box ? node->NextSibling() : node->Next();
  }
}

/// Whether a box between the positioned box and `outer`, or `outer` itself, cuts the positioned box off.
bool IsClippedWithin(const VerticalBox& positioned, const VerticalBox& outer) {
  const HtmlElement& element = *outer.GetElement();
  for (const VerticalBox* holder = positioned.GetContainingBox(); holder; holder = holder->GetContainingBox()) {
    if (!element.IsAncestorOf(holder->GetElement())) return false;
    if (holder->ClipsOverflow()) return true;
  }
  return false;
}

/// Positioned boxes lie outside the flow whose overflow a block's bounds take in. They widen the bounds as well, unless
/// a box that holds them clips them.
Rect AddPositionedInside(const VerticalBox& block, Rect rect) {
  if (!block.tree_flags().has_z_descendants) return rect;
  const LayoutBox* box = block.FirstChildBox();
  while (box) {
    const VerticalBox* positioned = box->IsAbsolutePositionedBox() ? box->AsVerticalBox() : nullptr;
    if (positioned && !box->IsFixedPositionedBox() && !IsClippedWithin(*positioned, block))
      rect = Enclose(rect, positioned->GetBoundingRect().Offset(positioned->GetDocumentPosition()));
    if (box->tree_flags().has_z_descendants && box->FirstChildBox()) {
      box = box->FirstChildBox();
      continue;
    }
    while (box != &block && !box->NextSiblingBox()) box = box->ParentBox();
    box = box == &block ? nullptr : box->NextSiblingBox();
  }
  return rect;
}

/// A row is measured across the whole of its table, the spacing at either end included: from one side of what the
/// table's borders and padding enclose to the other.
Rect SpanTable(const VerticalBox& row, const Rect& rect) {
  const VerticalBox* table = row.LayoutParent();
  while (table && !table->GetTableContent()) table = table->LayoutParent();
  if (!table) return rect;
  const Rect inside = table->GetContentRect().Offset(table->GetDocumentPosition());
  return Rect::FromEdges(inside.x, rect.y, inside.Right(), rect.Bottom());
}

/// The HTML inside a foreignObject is laid out on its own; its rectangles are placed where the drawing shows them. The
/// scroll area is a size and a scroll position, which no drawing moves.
Rect ToDocumentRect(const LayoutBox& box, const Rect& rect) {
  const HtmlElement* foreign_object = box.GetForeignContentRoot();
  SvgSupport* svg = foreign_object ? SvgSupport::TryGet() : nullptr;
  return svg ? svg->MapForeignContentRect(*foreign_object, rect).value_or(rect) : rect;
}

}  // namespace

bool LayoutBox::GetLayoutRect(DocumentParts& frames_doc, RectKind kind, Rect& rect, int text_start, int text_end) {
  rect = {};
  if (kind < RectKind::Bounding || kind > RectKind::Border) return false;
  if (const VerticalBox* box = AsVerticalBox()) {
    const DocumentRendering& document = *DocumentContext(&frames_doc).rendering;
    rect = kind == RectKind::Scroll ? GetScrollArea(document, *box)
                                    : GetLocalRect(document, *box, kind).Offset(box->GetDocumentPosition());
    if (kind <= RectKind::Enclosing) rect = AddPositionedInside(*box, rect);
    if (box->IsTableRowBox() && kind != RectKind::Client && kind != RectKind::Scroll) rect = SpanTable(*box, rect);
    return true;
  }
  if (IsTextBox() && (text_start > 0 || text_end >= 0)) {
    const int end = text_end < 0 ? static_cast<int>(element_->GetText().size()) : text_end;
    const std::optional<Rect> bounds = TextRange{{element_, text_start}, {element_, end}}.GetBounds(frames_doc);
    rect = bounds.value_or(Rect{});
    return bounds.has_value();
  }

  std::vector<Rect> rects = GetFragments(*this, kind);
  if (kind <= RectKind::Enclosing || rects.empty()) AddBoxesInside(*element_, rects);
  if (rects.empty()) return false;
  rect = rects.front();
  for (const Rect& part : rects) rect = Enclose(rect, part);
  if (kind == RectKind::Scroll) rect = Rect::At({}, rect.GetSize());
  return true;
}

bool LayoutBox::GetRect(DocumentParts& frames_doc, RectKind kind, Rect& rect, int text_start, int text_end) {
  if (!GetLayoutRect(frames_doc, kind, rect, text_start, text_end)) return false;
  if (kind != RectKind::Scroll) rect = ToDocumentRect(*this, rect);
  return true;
}

std::optional<Rect> LayoutBox::GetVisibleRect(DocumentParts& frames_doc) {
  return element_ ? GetUncoveredRect(frames_doc, *element_) : std::nullopt;
}

bool LayoutBox::GetRectList(DocumentParts& frames_doc, RectKind kind, std::vector<Rect>& rects) {
  std::vector<Rect> found = IsVerticalBox() ? std::vector<Rect>() : GetFragments(*this, kind);
  if (found.empty() && !GetLayoutRect(frames_doc, kind, found.emplace_back())) return false;
  if (kind != RectKind::Scroll)
    for (Rect& rect : found) rect = ToDocumentRect(*this, rect);
  rects.insert(rects.end(), found.begin(), found.end());
  return true;
}

}  // namespace torvi
