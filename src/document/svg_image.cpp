/*
 * Tells whether an element is the document element of a document whose frame lies in replaced
 * content.
 */
#include "document/svg_image.h"

#include "document/document_frame.h"
#include "document/document_rendering.h"
#include "document/logical_document.h"

namespace torvi {

bool DrawingFillsFrame(const DocumentRendering& document, const HtmlElement& element) {
  const DocumentFrame* frame = document.GetFrameElement();
  const LogicalDocument* tree = document.GetLogicalDocument();
  // A document without a frame or a tree answers false.
  return frame && frame->IsInReplacedContent() && tree && tree->document_element() == &element;
}

}  // namespace torvi
