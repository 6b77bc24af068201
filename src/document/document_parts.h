#pragma once

#include <memory>

#include "document/document_load_state.h"
#include "document/document_rendering.h"
#include "xml/xml_parser_context.h"

namespace torvi {

class CanvasBackend;
class DocumentForms;
class DocumentScriptHost;
class FramesDocument;
class HtmlElement;

/// A document as the element tree, layout, the parser and the forms hold it: the interfaces they report to, and the
/// parts that it hands out besides them. Its logical document, profile and layout workplace are its rendering's.
class DocumentParts : public DocumentRendering, public DocumentLoadState, public XmlParserContext {
 public:
  /// Its rendering and its load state both hand out the progress towards its load event, which is one object.
  using DocumentLoadState::GetLoadProgress;
  /// The document's forms, made with the document.
  virtual DocumentForms& GetForms() const = 0;
  /// The document as its tree reaches its scripts.
  virtual DocumentScriptHost& GetScripts() = 0;
  /// The document as the frames that show it and the scripts that run in it know it, which the tree passes on to
  /// the forms and layout.
  virtual FramesDocument& GetFramesDocument() = 0;
  /// A backing store for a CANVAS of the document.
  virtual std::unique_ptr<CanvasBackend> CreateCanvasBackend(HtmlElement& canvas) = 0;

 protected:
  ~DocumentParts() = default;
};

}  // namespace torvi
