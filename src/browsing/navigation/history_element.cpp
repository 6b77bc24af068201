/*
 * Keeps one owner for a document that adjacent history steps share, passing ownership on when the
 * owning step changes document.
 */
#include "browsing/navigation/history_element.h"

#include "browsing/frames_document.h"
#include "document/wml/wml_context.h"

namespace torvi {

// The raw pointer must be read before the move empties the parameter, so the header has to declare
// document ahead of owned_document.
HistoryElement::HistoryElement(const Url& url, std::unique_ptr<FramesDocument> document, int number)
    : url(url), document(document.get()), owned_document(std::move(document)), number(number) {}

HistoryElement::HistoryElement(const Url& url, FramesDocument& shared_document, int number)
    : url(url), document(&shared_document), number(number) {}

// Defined here because freeing owned_document needs the complete FramesDocument type, which the
// header only forward-declares.
HistoryElement::~HistoryElement() = default;

void HistoryElement::SetDocument(std::unique_ptr<FramesDocument> new_document) {
  FramesDocument* const old_document = std::exchange(document, new_document.get());
  std::unique_ptr<FramesDocument> released = std::exchange(owned_document, std::move(new_document));
  // The move empties released, so at most one neighbour becomes owner; if neither shares the old
  // document, it is destroyed on return.
  for (HistoryElement* neighbour : {Next(), Previous()}) {
    if (released && neighbour && neighbour->document == old_document) neighbour->owned_document = std::move(released);
  }
}

void HistoryElement::SetWmlContext(WmlContext* context) { wml_context = Ref<WmlContext>(context); }

}  // namespace torvi
