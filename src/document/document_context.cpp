/*
 * Gathers the objects of one document, starting from whichever of them the caller holds. The
 * constructors delegate towards the logical document, which supplies the profile, and TakeParts
 * fills in the rest. A null argument passes through the whole chain and leaves the pointers null,
 * so the accessors test before they follow one.
 */
#include "document/document_context.h"

#include "document/document_parts.h"
#include "document/document_script_host.h"
#include "document/element_script_environment.h"
#include "document/logical_document.h"

namespace torvi {

DocumentContext::DocumentContext(DocumentParts* document)
    : DocumentContext(document ? document->GetLogicalDocument() : nullptr) {
  // Set again from the parts themselves: without a logical document the delegated constructor has
  // left everything null, and the parts must still be filled in.
  frames_document = document ? &document->GetFramesDocument() : nullptr;
  TakeParts(document);
}

DocumentContext::DocumentContext(LogicalDocument* document)
    : frames_document(document ? document->frames_document() : nullptr),
      logical_document(document),
      profile(document ? &document->profile() : nullptr) {
  TakeParts(document ? document->document_parts() : nullptr);
}

DocumentContext::DocumentContext(DocumentProfile* document)
    : DocumentContext(document ? &document->logical_document() : nullptr) {}

DocumentContext::DocumentContext(ElementScriptEnvironment* document)
    : DocumentContext(document ? document->GetDocumentParts() : nullptr) {
  // Comes last, because TakeParts has already stored the script host's own answer here.
  environment = document;
}

void DocumentContext::TakeParts(DocumentParts* document) {
  parts = document;
  forms = document ? &document->GetForms() : nullptr;
  rendering = document;
  scripts = document ? &document->GetScripts() : nullptr;
  environment = scripts ? scripts->GetDomEnvironment() : nullptr;
  loading = document;
  parser_context = document;
}

bool DocumentContext::Contains(const HtmlElement& element) const {
  return logical_document && logical_document->Contains(element);
}

DocumentTab* DocumentContext::tab() const { return rendering ? rendering->GetView().GetTab() : nullptr; }

LayoutWorkplace* DocumentContext::workplace() const {
  return logical_document ? logical_document->layout_workplace() : nullptr;
}

TreeLayout* DocumentContext::layout() const { return logical_document ? logical_document->tree_layout() : nullptr; }

}  // namespace torvi
