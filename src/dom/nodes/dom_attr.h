// Attr nodes, made only when a script asks for one and then kept with their element, and the NamedNodeMap.
#pragma once

#include <memory>
#include <optional>

#include "dom/core/dom_binding.h"
#include "dom/nodes/dom_element.h"

namespace torvi {

class DomAttr final : public DomNode {
 public:
  static constexpr DomKind kKind = DomKind::Attr;

  /// A detached Attr of `owner`'s document. `without_namespace` is createAttribute's: it reports no local name,
  /// namespace or prefix.
  static Status Make(DomNode& owner, WideView name, std::optional<WideView> uri, std::optional<WideView> prefix,
                     bool without_namespace, DomAttr*& attr);
  /// A detached copy with the current value, for `owner`'s document.
  Status Clone(DomNode& owner, DomAttr*& copy);

  bool IsA(DomKind kind) const override;
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  void Trace(EsHeap& heap, bool from_tree) override;

  DomElement* GetOwnerElement() const { return owner_element_; }
  WideView GetLocalName() const { return name_; }
  /// The prefix, a colon and the name when it has a prefix.
  WideString GetQualifiedName() const;
  const std::optional<WideString>& GetUri() const { return uri_; }
  /// As the attribute methods take it: any namespace without a URI.
  AttrNamespace GetNamespace() const;
  bool IsNamed(WideView name) const;
  WideString GetValue() const;
  Status SetValue(WideView text, DomRuntime* caller);

  /// For the element: the Attr is now its attribute's, or no longer.
  void Attach(DomElement& element);
  /// Keeps the value that the attribute had, and forgets the element.
  void Detach();

 private:
  DomAttr(DomDocument* owner) : DomNode(DomNodeType::Attribute, owner) {}

  DomElement* owner_element_ = nullptr;
  WideString name_;
  std::optional<WideString> value_;
  std::optional<WideString> uri_;
  std::optional<WideString> prefix_;
  bool without_namespace_ = false;
  bool exact_name_ = false;
};

/// What a NamedNodeMap shows: an element's attributes, or a DTD's entities or notations.
class NamedNodeMapBackend {
 public:
  virtual ~NamedNodeMapBackend() = default;
  virtual void Trace(EsHeap& heap) = 0;
  virtual size_t Length() = 0;
  virtual EsCallResult Item(size_t index, EsExportedValue& result, DomRuntime* caller) = 0;
  virtual EsCallResult GetNamedItem(std::optional<WideView> ns, WideView name, EsExportedValue& result,
                                    DomRuntime* caller) = 0;
  virtual EsCallResult RemoveNamedItem(std::optional<WideView> ns, WideView name, EsExportedValue& result,
                                       DomRuntime* caller) = 0;
  virtual EsCallResult SetNamedItem(DomNode& node, bool namespace_form, EsExportedValue& result,
                                    DomRuntime* caller) = 0;
};

class DomNamedNodeMap final : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::NamedNodeMap;

  /// The map owns the backend, also when it cannot be made.
  static Status Make(DomRuntime& runtime, std::unique_ptr<NamedNodeMapBackend> backend, DomNamedNodeMap*& map);

  bool IsA(DomKind kind) const override;
  EsGetResult GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) override;
  EsGetResult GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess& access) override;
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  std::vector<uint32_t> GetIndexes(EsHostRuntime& caller) override;
  void GCTrace(EsHeap& heap) override;

  NamedNodeMapBackend* GetBackend() const { return backend_.get(); }

  // The methods of the NamedNodeMap prototype; a map whose owner has gone answers null.
  DomResult<EsExportedValue> getNamedItem(const DomCall& call, WideView name);
  DomResult<EsExportedValue> removeNamedItem(const DomCall& call, WideView name);
  DomResult<EsExportedValue> getNamedItemNS(const DomCall& call, std::optional<WideView> uri, WideView name);
  DomResult<EsExportedValue> removeNamedItemNS(const DomCall& call, std::optional<WideView> uri, WideView name);
  DomResult<EsExportedValue> setNamedItem(const DomCall& call, DomNode& node);
  DomResult<EsExportedValue> setNamedItemNS(const DomCall& call, DomNode& node);
  DomResult<EsExportedValue> item(const DomCall& call, double index);

 private:
  explicit DomNamedNodeMap(std::unique_ptr<NamedNodeMapBackend> backend) : backend_(std::move(backend)) {}

  std::unique_ptr<NamedNodeMapBackend> backend_;
};

/// The attributes of an element, as Attr nodes.
class ElementAttributesBackend final : public NamedNodeMapBackend {
 public:
  explicit ElementAttributesBackend(DomElement& element) : element_(element) {}
  void Trace(EsHeap& heap) override;
  size_t Length() override;
  EsCallResult Item(size_t index, EsExportedValue& result, DomRuntime* caller) override;
  EsCallResult GetNamedItem(std::optional<WideView> ns, WideView name, EsExportedValue& result,
                            DomRuntime* caller) override;
  EsCallResult RemoveNamedItem(std::optional<WideView> ns, WideView name, EsExportedValue& result,
                               DomRuntime* caller) override;
  EsCallResult SetNamedItem(DomNode& node, bool namespace_form, EsExportedValue& result, DomRuntime* caller) override;

 private:
  DomElement& element_;
};

}  // namespace torvi
