// The script object of an element. The HTML and SVG element objects derive from it.
#pragma once

#include <optional>
#include <vector>

#include "dom/nodes/collection_filters.h"
#include "dom/nodes/dom_node.h"
#include "xml/names/xml_namespace_table.h"

namespace torvi {

class DomAttr;

/// item of the TextRectangleList prototype.
EsCallResult DomTextRectangleListItem(const DomCall& call, EsExportedValue& result);

/// NamespaceIndex::None is no namespace; nullopt is any, as the forms without a namespace ask.
using AttrNamespace = std::optional<NamespaceIndex>;

class DomElement : public DomNode {
 public:
  /// For the node factory: a plain "Element" for `element`.
  static Status Make(HtmlElement& element, DomDocument* owner, DomRuntime& runtime, DomNode*& node);
  ~DomElement() override;

  bool IsA(DomKind kind) const override;
  EsGetResult GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutName(WideView name, EsExportedValue& value, const EsHostAccess& access) override;
  bool DeleteName(WideView name, EsHostRuntime& caller) override;
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsGetResult GetByAtomRestart(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  /// The atoms, then the handler properties that the element answers, as "onclick".
  Status EnumerateAtoms(std::vector<WideString>& names, EsHostRuntime& caller) override;
  Status SetRuntime(DomRuntime& runtime) override;
  void Trace(EsHeap& heap, bool from_tree) override;
  void SetOwnerDocument(DomDocument* document) override;

  /// tagName with the prefix, in upper case for the known HTML elements; localName without, as the name is defined.
  WideString GetQualifiedName(bool with_prefix) const;

  /// Sets, or with no value removes, one attribute, with its Attr node and DOMAttrModified.
  Status SetOrRemoveAttribute(WideView name, AttrNamespace ns, std::optional<WideView> value, DomRuntime* caller);
  /// Which Attr node GetAttrNode gives: the attached one when the element has the attribute and
  /// `attach_if_present`, a detached one when it is absent and `always_make`; null otherwise.
  struct AttrNodeLookup {
    bool attach_if_present = false;
    bool always_make = false;
  };
  Status GetAttrNode(WideView name, AttrNamespace ns, AttrNodeLookup lookup, DomAttr*& attr);
  /// Whether DOMAttrModified or DOMSubtreeModified would reach a listener from this element.
  bool HasAttributeChangeListeners() const;
  bool HasAttrModifiedListeners() const;
  /// When both values are missing nothing is fired.
  Status FireAttrModified(EsThread* thread, DomAttr& attr, std::optional<WideView> previous,
                          std::optional<WideView> next);
  Status FireAttrModifiedByName(EsThread* thread, WideView name, AttrNamespace ns, std::optional<WideView> previous,
                                std::optional<WideView> next);
  /// setAttributeNode: takes the Attr in place of the attribute's own, which is the result when there was one.
  EsCallResult SetAttrNode(DomAttr& attr, bool namespace_form, EsExportedValue& result, DomRuntime* caller);
  /// Attaches a detached Attr at the front of the list.
  void AttachAttr(DomAttr& attr);
  void DetachAttr(DomAttr& attr);

  // The natives of the Element prototype.
  /// get, has, set and removeAttribute, each followed by its NS form.
  enum class AttributeMethod { Get, GetNS, Has, HasNS, Set, SetNS, Remove, RemoveNS };
  static EsCallResult AccessAttribute(const DomCall& call, EsExportedValue& result, AttributeMethod method);
  /// The plain and the NS form of the Attr-node methods.
  enum class NameForm { Plain, NS };
  static EsCallResult getAttributeNode(const DomCall& call, EsExportedValue& result, NameForm form);
  static EsCallResult setAttributeNode(const DomCall& call, EsExportedValue& result, NameForm form);
  static EsCallResult removeAttributeNode(const DomCall& call, EsExportedValue& result);
  /// getElementsByTagName and its NS form, below an element or in a document.
  enum class TagNameQuery { InElement, InElementNS, InDocument, InDocumentNS };
  static EsCallResult GetElementsByTagName(const DomCall& call, EsExportedValue& result, TagNameQuery query);
  static EsCallResult getElementsByClassName(const DomCall& call, EsExportedValue& result);
  static EsCallResult contains(const DomCall& call, EsExportedValue& result);
  static EsCallResult scrollIntoView(const DomCall& call, EsExportedValue& result);
  enum class RectangleQuery { Bounding, ClientRects };
  /// getBoundingClientRect and getClientRects.
  static EsCallResult GetRectangles(const DomCall& call, EsExportedValue& result, RectangleQuery query);

  /// The offsets, client and scroll boxes and offsetParent, after a reflow; NotFound for other atoms. While style
  /// sheets still hold the document's layout back, a first read from a script suspends until they are in.
  EsGetResult GetGeometry(DomAtom atom, EsExportedValue* value, const EsHostAccess& access);
  /// scrollLeft and scrollTop scroll the element; nullopt for other atoms.
  std::optional<EsPutResult> PutGeometry(DomAtom atom, EsExportedValue& value);

 protected:
  DomElement(DomDocument* owner) : DomNode(DomNodeType::Element, owner) {}

 private:
  enum class ElementStep { FirstChild, LastChild, NextSibling, PreviousSibling };
  EsGetResult GetElementSibling(ElementStep step, EsExportedValue* value);
  EsGetResult GetKeptCollection(DomPrivateSlot slot, CollectionKind kind, EsExportedValue* value);
  EsGetResult GetAttributesMap(EsExportedValue* value);

  /// Newest first.
  std::vector<DomAttr*> attrs_;
};

/// The namespace index that a namespace URI and prefix stand for, added to the table when new; None without a URI.
NamespaceIndex DomNamespaceIndex(std::optional<WideView> uri, WideView prefix = {});

}  // namespace torvi
