// The script object of an element. The HTML and SVG element objects derive from it.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "dom/nodes/collection_filters.h"
#include "dom/nodes/dom_node.h"
#include "xml/names/xml_namespace_table.h"

namespace torvi {

class DomAttr;
class DomHTMLCollection;
struct XmlDtd;

/// NamespaceIndex::None is no namespace; nullopt is any, as the forms without a namespace ask.
using AttrNamespace = std::optional<NamespaceIndex>;

class DomElement : public DomNode {
 public:
  static constexpr DomKind kKind = DomKind::Element;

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
  DomResult<DomAttr*> SetAttrNode(DomAttr& attr, bool namespace_form, DomRuntime* caller);
  /// Attaches a detached Attr at the front of the list.
  void AttachAttr(DomAttr& attr);
  void DetachAttr(DomAttr& attr);

  // The methods of the Element prototype. The plain forms of the attribute methods match a name in any namespace;
  // the NS forms take a namespace, null or empty for none, and a qualified name.
  DomResult<std::optional<WideString>> getAttribute(const DomCall& call, WideView name);
  DomResult<std::optional<WideString>> getAttributeNS(const DomCall& call, std::optional<WideView> uri, WideView name);
  DomResult<bool> hasAttribute(WideView name);
  DomResult<bool> hasAttributeNS(std::optional<WideView> uri, WideView name);
  DomResult<void> setAttribute(const DomCall& call, WideView name, WideView value);
  DomResult<void> setAttributeNS(const DomCall& call, std::optional<WideView> uri, WideView name, WideView value);
  DomResult<void> removeAttribute(const DomCall& call, WideView name);
  DomResult<void> removeAttributeNS(const DomCall& call, std::optional<WideView> uri, WideView name);
  DomResult<DomAttr*> getAttributeNode(WideView name);
  DomResult<DomAttr*> getAttributeNodeNS(std::optional<WideView> uri, WideView name);
  DomResult<DomAttr*> setAttributeNode(const DomCall& call, DomAttr& attr);
  DomResult<DomAttr*> setAttributeNodeNS(const DomCall& call, DomAttr& attr);
  DomResult<DomAttr*> removeAttributeNode(const DomCall& call, DomAttr& attr);
  DomResult<DomHTMLCollection*> getElementsByTagName(WideView name);
  DomResult<DomHTMLCollection*> getElementsByTagNameNS(std::optional<WideView> uri, WideView name);
  DomResult<DomHTMLCollection*> getElementsByClassName(WideView names);
  DomResult<bool> contains(DomNode& other);
  DomResult<void> scrollIntoView(std::optional<bool> align_to_top);
  DomResult<EsObject*> getBoundingClientRect();
  DomResult<DomObject*> getClientRects();

  /// The live list of the elements below `root` that have every class of `names`.
  static DomResult<DomHTMLCollection*> ClassNameCollection(DomNode& root, WideView names);

  /// The offsets, client and scroll boxes and offsetParent, after a reflow; NotFound for other atoms. While style
  /// sheets still hold the document's layout back, a first read from a script suspends until they are in.
  EsGetResult GetGeometry(DomAtom atom, EsExportedValue* value, const EsHostAccess& access);
  /// scrollLeft and scrollTop scroll the element; nullopt for other atoms.
  std::optional<EsPutResult> PutGeometry(DomAtom atom, EsExportedValue& value);

 protected:
  explicit DomElement(DomDocument* owner);

 private:
  /// The DTD of the document the element belongs to, for a document that no frame shows.
  const XmlDtd* OwnDtd() const;
  DomResult<std::optional<WideString>> ReadAttribute(const DomCall& call, WideView name, AttrNamespace ns);
  DomResult<bool> HasNamedAttribute(WideView name, AttrNamespace ns);
  DomResult<void> ChangeAttribute(const DomCall& call, WideView name, AttrNamespace ns, std::optional<WideView> value);
  /// The attached Attr node of a present attribute, else null.
  DomResult<DomAttr*> FindAttrNode(WideView name, AttrNamespace ns);
  DomResult<DomHTMLCollection*> TagNameCollection(std::optional<WideView> ns, WideView name, bool namespace_form);

  enum class ElementStep { FirstChild, LastChild, NextSibling, PreviousSibling };
  EsGetResult GetElementSibling(ElementStep step, EsExportedValue* value);
  EsGetResult GetKeptCollection(DomPrivateSlot slot, CollectionKind kind, EsExportedValue* value);
  EsGetResult GetAttributesMap(EsExportedValue* value);

  /// The Attr nodes of present attributes that scripts have asked for; made with the first.
  struct AttrNodes;
  std::unique_ptr<AttrNodes> attrs_;
};

/// The namespace index that a namespace URI and prefix stand for, added to the table when new; None without a URI.
NamespaceIndex DomNamespaceIndex(std::optional<WideView> uri, WideView prefix = {});

}  // namespace torvi
