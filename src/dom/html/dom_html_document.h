// The document object of HTML and XHTML pages: a Document with the legacy HTML interface that pages rely on.
#pragma once

#include "dom/nodes/dom_document.h"

namespace torvi {

class DocumentScriptHost;
class DomHTMLCollection;
class LogicalDocument;
enum class ElementType : uint16_t;
enum class NavigationDirection;

class DomHTMLDocument final : public DomDocument {
 public:
  static constexpr DomKind kKind = DomKind::HtmlDocument;

  static Status Make(DomRuntime& runtime, DomDOMImplementation* implementation, DomDocumentOptions options,
                     DomHTMLDocument*& document);

  bool IsA(DomKind kind) const override;
  EsGetResult GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) override;
  /// Beside the atoms, only handler names and the names and ids that the shown document's elements carry are found.
  bool MayFindName(EsAtom& name) override;
  void GCTrace(EsHeap& heap) override;
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  EsPutResult PutByAtomRestart(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  /// The atoms, then the document's handler properties.
  Status EnumerateAtoms(std::vector<WideString>& names, EsHostRuntime& caller) override;
  /// A script of another origin may read only these, when the document is a blank or internal page.
  bool CheckPropertyAccess(DomAtom atom, const EsExportedValue* value, DomRuntime* caller) override;

  /// The "all" collection, made on first use; null when memory ran out.
  Status GetAll(DomHTMLCollection*& all);
  /// The first HTML element of the type below the root, in document order.
  HtmlElement* FindFirstHtmlElement(ElementType type) const;

  // The methods of the HTMLDocument prototype. write, writeln, open and close take every argument as it comes.
  DomResult<void> write(const DomCall& call);
  DomResult<void> writeln(const DomCall& call);
  DomResult<EsExportedValue> open(const DomCall& call, std::optional<WideView> type);
  DomResult<void> close(const DomCall& call);
  DomResult<EsExportedValue> getElementsByName(WideView name);
  /// The element whose box is on top at a point of the document, in CSS pixels from its corner.
  DomResult<EsExportedValue> elementFromPoint(double x, double y);
  /// Move the window's highlight as the navigation keys would.
  DomResult<EsExportedValue> moveFocusRight();
  DomResult<EsExportedValue> moveFocusUp();
  DomResult<EsExportedValue> moveFocusLeft();
  DomResult<EsExportedValue> moveFocusDown();
  DomResult<EsExportedValue> getSelection();

 private:
  DomHTMLDocument(DomDOMImplementation* implementation, bool xml) : DomDocument(implementation, xml) {}

  /// Whether no element of the shown document carries the name as its name or id. `atom` is the engine's atom of
  /// the name, when there is one; the last such name found on no element is remembered.
  bool NoElementNamed(WideView name, EsAtom* atom);
  EsGetResult GetCollection(DomAtom atom, EsExportedValue* value);
  EsGetResult GetTitle(EsExportedValue* value);
  EsPutResult PutTitle(EsExportedValue& value, const EsHostAccess& access);
  /// Replaces the BODY of the document element, or adds one.
  EsPutResult PutBody(EsExportedValue& value, const EsHostAccess& access, const EsExportedValue* restart);
  /// BODY, or FRAMESET for a frameset page.
  HtmlElement* FindBody() const;
  /// The page that write, open and close act on: the shown page only, and for another origin only when it is empty
  /// or blank; null where they do nothing.
  DomResult<FramesDocument*> WriteTarget(const DomCall& call);
  DomResult<void> Write(const DomCall& call, bool new_line);
  DomResult<EsExportedValue> MoveFocus(NavigationDirection direction);
  /// Makes the script environment of the page written in place of `writer`'s, and gives it the domain that a script
  /// of `writer` set.
  static Status InheritScriptDomain(DomHTMLDocument& writer, DocumentScriptHost& written);

  /// The last name that NoElementNamed found on no element, with the shown document and the count of changes of its
  /// table of names at the time.
  struct UnnamedName {
    EsAtom* name = nullptr;
    const LogicalDocument* shown = nullptr;
    uint64_t changes = 0;
  };
  UnnamedName unnamed_;
};

}  // namespace torvi
