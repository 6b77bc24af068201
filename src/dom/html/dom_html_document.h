// The document object of HTML and XHTML pages: a Document with the legacy HTML interface that pages rely on.
#pragma once

#include "dom/nodes/dom_document.h"

namespace torvi {

class DomHTMLCollection;
class LogicalDocument;
enum class ElementType : uint16_t;
enum class NavigationDirection;

class DomHTMLDocument final : public DomDocument {
 public:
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

  // The natives of the HTMLDocument prototype.
  /// write and writeln.
  enum class WriteEnd { AsIs, NewLine };
  static EsCallResult Write(const DomCall& call, EsExportedValue& result, WriteEnd end);
  static EsCallResult open(const DomCall& call, EsExportedValue& result);
  static EsCallResult close(const DomCall& call, EsExportedValue& result);
  static EsCallResult getElementsByName(const DomCall& call, EsExportedValue& result);
  /// The element whose box is on top at a point of the document, in CSS pixels from its corner.
  static EsCallResult elementFromPoint(const DomCall& call, EsExportedValue& result);
  /// Moves the window's highlight as the navigation keys would, in the direction given.
  static EsCallResult MoveFocus(const DomCall& call, EsExportedValue& result, NavigationDirection direction);
  static EsCallResult getSelection(const DomCall& call, EsExportedValue& result);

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
  /// Write, open and close act on the shown page only, and for another origin only when it is empty or blank.
  static std::optional<EsCallResult> CheckWriter(const DomCall& call, DomHTMLDocument*& document,
                                                 FramesDocument*& target, EsExportedValue& result);
  /// The environment of the page written in place of `writer`'s, with the domain that a script of `writer` set.
  static Status InheritScriptDomain(DomHTMLDocument& writer, FramesDocument& written);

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
