#pragma once

namespace torvi {

class DocumentForms;
class DocumentLoadState;
class DocumentParts;
class DocumentProfile;
class DocumentRendering;
class DocumentScriptHost;
class DocumentTab;
class ElementScriptEnvironment;
class FramesDocument;
class HtmlElement;
class LayoutWorkplace;
class LogicalDocument;
class TreeLayout;
class XmlParserContext;

/// The objects of one document, for the element and form operations that read them or must tell them of a change.
/// Any may be null. Each of the four converts to it; a document of the frames converts through its parts.
struct DocumentContext {
  DocumentContext() = default;
  DocumentContext(DocumentParts* document);
  DocumentContext(LogicalDocument* document);
  DocumentContext(DocumentProfile* document);
  DocumentContext(ElementScriptEnvironment* document);

  /// Whether the element hangs from the document's root.
  bool Contains(const HtmlElement& element) const;
  LayoutWorkplace* workplace() const;
  /// The same workplace, as the tree tells it of changes.
  TreeLayout* layout() const;
  /// The tab that shows the document; null when none does.
  DocumentTab* tab() const;

  /// The document as the frames that show it and the scripts that run in it know it, for the code above the document
  /// tier that reaches it through the context.
  FramesDocument* frames_document = nullptr;
  /// The same document, as it hands out its parts.
  DocumentParts* parts = nullptr;
  LogicalDocument* logical_document = nullptr;
  DocumentProfile* profile = nullptr;
  DocumentForms* forms = nullptr;
  /// The document itself, as layout and painting read it.
  DocumentRendering* rendering = nullptr;
  /// The document itself, as the tree reaches its scripts.
  DocumentScriptHost* scripts = nullptr;
  /// The document's script environment, once it is made.
  ElementScriptEnvironment* environment = nullptr;
  /// The document itself, as the parser and the tree report to it.
  DocumentLoadState* loading = nullptr;
  /// The document itself, as the XML parser asks it for loads.
  XmlParserContext* parser_context = nullptr;

 private:
  /// Fills in what the document hands out: everything but its logical document and profile.
  void TakeParts(DocumentParts* document);
};

}  // namespace torvi
