// The DOCTYPE of a document, and the declarations of its DTD as Entity and Notation nodes.
#pragma once

#include <memory>
#include <unordered_map>

#include "dom/nodes/dom_attr.h"
#include "dom/nodes/dom_node.h"
#include "foundation/containers/ref.h"
#include "xml/xml_document_info.h"
#include "xml/xml_dtd.h"

namespace torvi {

struct XmlDocumentInfo;

class DomDocumentType final : public DomNode {
 public:
  static constexpr DomKind kKind = DomKind::DocumentType;

  /// For the node factory: the DOCTYPE's own information, else the names that an HTML parse recorded.
  static Status MakeForElement(HtmlElement& element, DomDocument* owner, DomRuntime& runtime, DomNode*& node);
  /// DOMImplementation.createDocumentType: a DOCTYPE of no document yet.
  static Status MakeNew(DomObject& maker, WideView name, WideView public_id, WideView system_id,
                        DomDocumentType*& node);
  ~DomDocumentType() override;

  bool IsA(DomKind kind) const override;
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;

  XmlDtd* GetDtd() const;

 private:
  explicit DomDocumentType(DomDocument* owner) : DomNode(DomNodeType::DocumentType, owner) {}
  EsGetResult GetMap(bool entities, EsExportedValue* value);

  std::unique_ptr<XmlDocumentInfo> info_;
  WideString name_;
  WideString public_id_;
  WideString system_id_;
};

class DomEntity final : public DomNode {
 public:
  static constexpr DomKind kKind = DomKind::Entity;
  static Status Make(DomDocumentType& doctype, const XmlEntityDecl& decl, DomEntity*& entity);
  ~DomEntity() override;

  bool IsA(DomKind kind) const override;
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  void Trace(EsHeap& heap, bool from_tree) override;

  /// The element under which the entity's children live.
  HtmlElement* GetRootElement() const { return root_element_; }
  /// Whether a parse of its replacement text is filling it now, which alone may change it.
  bool HasOwnContent() const { return parse_running_; }

 private:
  DomEntity(DomDocumentType& doctype, const XmlEntityDecl& decl);
  /// Fills the entity with the nodes of its replacement text.
  void ParseContent();
  void ForgetElement(HtmlElement& element) override;

  DomDocumentType& doctype_;
  Ref<XmlDtd> dtd_;  ///< Keeps the declaration.
  const XmlEntityDecl& decl_;
  HtmlElement* root_element_ = nullptr;
  bool parse_running_ = false;
};

class DomNotation final : public DomNode {
 public:
  static constexpr DomKind kKind = DomKind::Notation;
  static Status Make(DomDocumentType& doctype, const XmlNotationDecl& decl, DomNotation*& notation);

  bool IsA(DomKind kind) const override;
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  void Trace(EsHeap& heap, bool from_tree) override;

 private:
  DomNotation(DomDocumentType& doctype, const XmlNotationDecl& decl);

  DomDocumentType& doctype_;
  Ref<XmlDtd> dtd_;
  const XmlNotationDecl& decl_;
};

/// DocumentType.entities and DocumentType.notations: read-only maps over the DTD, which give the same node for a
/// declaration every time.
class DoctypeDeclarationsBackend : public NamedNodeMapBackend {
 public:
  void Trace(EsHeap& heap) override;
  size_t Length() override;
  EsCallResult Item(size_t index, EsExportedValue& result, DomRuntime* caller) override;
  EsCallResult GetNamedItem(std::optional<WideView> ns, WideView name, EsExportedValue& result,
                            DomRuntime* caller) override;
  EsCallResult RemoveNamedItem(std::optional<WideView> ns, WideView name, EsExportedValue& result,
                               DomRuntime* caller) override;
  EsCallResult SetNamedItem(DomNode& node, bool namespace_form, EsExportedValue& result, DomRuntime* caller) override;

 protected:
  DoctypeDeclarationsBackend(DomDocumentType& doctype, bool entities) : doctype_(doctype), entities_(entities) {}

 private:
  EsCallResult NodeFor(WideView name, EsExportedValue& result);

  DomDocumentType& doctype_;
  bool entities_;
  std::unordered_map<WideString, DomNode*> made_;
};

/// The general entities that the DTD itself declares, the predefined ones left out.
class DoctypeEntitiesBackend final : public DoctypeDeclarationsBackend {
 public:
  explicit DoctypeEntitiesBackend(DomDocumentType& doctype) : DoctypeDeclarationsBackend(doctype, true) {}
};

class DoctypeNotationsBackend final : public DoctypeDeclarationsBackend {
 public:
  explicit DoctypeNotationsBackend(DomDocumentType& doctype) : DoctypeDeclarationsBackend(doctype, false) {}
};

}  // namespace torvi
