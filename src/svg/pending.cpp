// What the SVG engine does not do yet, answering as if it had none of it: cursors from the cursor property, its own
// handling of load and error events and of panning (text selection takes its events first; animations hear of events
// once they are dispatched) and pausing the animations of a document that is not shown.

#include "document/html_element.h"
#include "svg/svg_engine.h"

namespace torvi {

std::optional<CursorShape> SvgEngine::GetCursor(const HtmlElement&) { return std::nullopt; }

void SvgEngine::HandleEvent(FramesDocument& document, HtmlElement& target, DomEventType type) {
  HandleTextSelectionEvent(document, target, type);
}
void SvgEngine::OnDocumentCurrentChanged(FramesDocument&, bool) {}

}  // namespace torvi
