/*
 * Answers questions about a document's viewport from its root and body elements and its frame
 * tree, accepting a null document.
 */
#include "display/paint_device/viewport_styles.h"

#include "document/document_frame_tree.h"
#include "document/document_rendering.h"
#include "document/element_box.h"
#include "document/html_element.h"
#include "document/layout_mode.h"
#include "document/logical_document.h"

namespace torvi {

// Framesets yield an empty list. Elements without a box are skipped, so the list may hold only one
// style, and callers can't tell by position whose it is.
std::vector<const LayoutProperties*> ViewportStyles(const DocumentRendering* document) {
  std::vector<const LayoutProperties*> styles;
  const LogicalDocument* const tree =
      document && !document->GetFrameTree().IsFrameset() ? document->GetLogicalDocument() : nullptr;
  if (!tree) return styles;
  for (const HtmlElement* element : {tree->document_element(), tree->GetBodyElement()}) {
    if (const ElementBox* box = element ? element->element_box() : nullptr) styles.push_back(&box->GetLaidOutStyle());
  }
  return styles;
}

bool IsPlainFrameset(const DocumentRendering* document) {
  return document && document->GetFrameTree().IsFrameset() &&
         document->GetDisplayMode().GetMode().frame_policy == FramePolicy::Normal;
}

}  // namespace torvi
