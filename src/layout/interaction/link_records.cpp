/*
 * Walks a document's element tree once and copies what it finds about each link into a flat list
 * of records. Tree order gives the records their order. A link in the head is chosen by its
 * relation, anything else by having a layout box and a link URL.
 */
#include "layout/interaction/link_records.h"

#include "document/link_relation.h"
#include "document/logical_document.h"
#include "document/tree/element_range.h"
#include "layout/boxes/layout_box.h"
#include "style/layout_properties.h"

namespace torvi {
namespace {

bool NamesRelatedPage(const HtmlElement& link) {
  const LinkKind kind = LinkRelationKind(link.GetTextAttr(HtmlAttr::Rel));
  // Relies on the order of the enumerators: AlternateStyleSheet and whatever is declared after it
  // are refused.
  return kind != LinkKind::StyleSheet && kind != LinkKind::Icon && kind < LinkKind::AlternateStyleSheet;
}

LinkRecord::Kind KindOf(const HtmlElement& element) {
  if (element.IsMatchingType(ElementType::Link)) return LinkRecord::Kind::Head;
  if (element.IsMatchingType(ElementType::A)) return LinkRecord::Kind::Anchor;
  return element.IsWml() ? LinkRecord::Kind::WmlTask : LinkRecord::Kind::Other;
}

}  // namespace

std::vector<LinkRecord> CollectLinks(LogicalDocument& document) {
  std::vector<LinkRecord> links;
  if (!document.root()) return links;
  // Has to come before the walk, which reads boxes both to choose links and to copy their style.
  document.UpdateLayout();
  for (const HtmlElement& element : ActualSubtree(*document.root())) {
    const LayoutBox* box = element.IsElement() ? element.layout_box() : nullptr;
    if (element.IsMatchingType(ElementType::Link) ? !NamesRelatedPage(element) : !box) continue;
    const Url url = element.GetLinkUrl(document.document_parts());
    if (url.IsEmpty()) continue;
    LinkRecord& link = links.emplace_back();
    link.kind = KindOf(element);
    link.url = url;
    link.text = element.GetNormalizedText();
    link.title = element.GetTitle();
    link.rel = element.GetTextAttr(HtmlAttr::Rel);
    link.rev = element.GetTextAttr(HtmlAttr::Rev);
    // A head link may have no box, and its font fields then keep their zeros.
    if (!box) continue;
    link.font_size = box->style().font_size;
    link.font_weight = box->style().font_weight;
    link.color = box->style().color;
  }
  return links;
}

}  // namespace torvi
