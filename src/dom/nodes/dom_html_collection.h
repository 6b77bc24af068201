// The live collections that scripts see: NodeList, HTMLCollection and TagsArray are one class, which walks its
// root's subtree on demand.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "dom/core/dom_native.h"
#include "dom/core/dom_runtime.h"
#include "dom/events/environment_events.h"
#include "dom/nodes/collection_walker.h"
#include "dom/nodes/dom_node.h"

namespace torvi {

/// Owners pass these; a new collection matches names and ids.
enum class CollectionFlag : uint8_t {
  IncludeRoot = 1,     ///< The root element itself is a candidate.
  SubCollections = 2,  ///< A name with several members reads as a collection of them.
  MatchName = 4,
  MatchId = 8,
  FormAssociated = 0x10,  ///< The root is a FORM, and members are the controls of the document that belong to it.
};

class DomHTMLCollection : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::HtmlCollection;

  static constexpr std::string_view kNodeList = "NodeList";
  static constexpr std::string_view kHtmlCollection = "HTMLCollection";
  static constexpr std::string_view kTagsArray = "TagsArray";
  /// Collections that the engine keeps for itself, such as the elements that the window's global names find.
  static constexpr std::string_view kInternal = "Object";

  ~DomHTMLCollection() override;

  /// Bound as a callable object of the class name, and entered in the environment's registry.
  static Status Create(DomRuntime& runtime, std::string_view class_name, std::unique_ptr<DomCollectionFilter> filter,
                       DomHTMLCollection*& collection);
  /// The collection that `owner` keeps in a private slot, made on first use with a type filter of `kind`.
  static Status Make(DomObject& owner, DomPrivateSlot slot, DomNode* root, CollectionKind kind,
                     DomHTMLCollection*& collection);
  /// A "NodeList" over `root` that owns `filter`; `root` null makes one that is always empty.
  static Status MakeNodeList(DomRuntime& runtime, DomNode* root, bool include_root,
                             std::unique_ptr<DomCollectionFilter> filter, DomHTMLCollection*& collection);

  bool IsA(DomKind kind) const override;
  EsGetResult GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) override;
  EsGetResult GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess& access) override;
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  std::vector<WideString> GetPropertyNames(EsHostRuntime& caller) override;
  std::vector<uint32_t> GetIndexes(EsHostRuntime& caller) override;
  EsCallResult Call(const EsHostCall& call, EsExportedValue& result) override;
  bool TypeofIsObject() const override { return true; }
  void GCTrace(EsHeap& heap) override;

  void SetRoot(DomNode* root, bool include_root);
  void SetFlag(CollectionFlag flag, bool on = true);
  bool HasFlag(CollectionFlag flag) const { return (flags_ & static_cast<uint8_t>(flag)) != 0; }
  DomNode* GetRoot() const { return root_; }

  size_t Length();
  HtmlElement* Item(size_t index);
  HtmlElement* NamedItem(WideView name, bool* several = nullptr);
  /// The name and the id of every member, as the flags say which count.
  void AppendMemberNames(std::vector<WideString>& names);
  /// The member of that name or id, or with sub-collections on, the collection of them when there are several.
  EsGetResult ReadNamed(WideView name, EsExportedValue* value, DomRuntime* caller);

  // The natives of the collection prototypes.
  // The methods of the HTMLCollection and NodeList prototypes. item takes a name as well as an index.
  DomResult<EsExportedValue> item(const DomCall& call, WideView name_or_index);
  DomResult<EsExportedValue> namedItem(const DomCall& call, WideView name);
  /// The elements of the collection with the tag name, as a collection of their own.
  DomResult<DomHTMLCollection*> tags(WideView name);

 protected:
  DomHTMLCollection(std::unique_ptr<DomCollectionFilter> filter, std::string_view class_name);
  static Status Bind(std::unique_ptr<DomHTMLCollection> made, DomRuntime& runtime, DomPrototype prototype,
                     DomHTMLCollection*& collection);

 private:
  /// Also drops the caches when the tree that they were found in has changed since.
  CollectionScope GetScope();
  /// Whether the runtime still has its document, whose tree changes reset the caches.
  bool HasTrustedTree() const;
  /// A name or an index text, as the call and item() take them.
  EsCallResult ReadNamedOrIndexed(WideView text, EsExportedValue& result, DomRuntime* caller);
  /// The named read, else, for a name that no member has, the collection's own property of that name.
  EsGetResult ReadNamedOrOwn(WideView name, EsExportedValue& result, DomRuntime* caller);
  bool CallerMayRead(DomRuntime* caller) const;
  /// Whether a prototype of the collection has the name that the engine asks for.
  bool InheritsName(const EsHostAccess& access) const;

  CollectionWalker walker_;
  std::string_view class_name_;
  DomNode* root_ = nullptr;
  uint8_t flags_ = static_cast<uint8_t>(CollectionFlag::MatchName) | static_cast<uint8_t>(CollectionFlag::MatchId);
  /// The tree whose changes the caches were found after: a document's or another, and its count of changes.
  bool cached_in_document_ = false;
  std::optional<uint64_t> cached_tree_version_;
  /// The collections made for names with several members, so that reading one again gives the same object.
  std::unordered_map<WideString, DomHTMLCollection*> sub_collections_;
};

/// select.options: the OPTION elements of a SELECT, whose selection and length the SELECT object keeps.
class DomHTMLOptionsCollection final : public DomHTMLCollection {
 public:
  static constexpr DomKind kKind = DomKind::HtmlOptionsCollection;

  static Status Make(DomRuntime& runtime, DomNode& select, DomHTMLOptionsCollection*& collection);

  bool IsA(DomKind kind) const override;
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  EsPutResult PutIndex(uint32_t index, EsExportedValue& value, const EsHostAccess& access) override;

  // The methods of the options prototype: the SELECT's own add and remove, with the same arguments and answers. A
  // restarted edit goes on with the state it left, which names its SELECT.
  DomResult<void> add(const DomCall& call);
  DomResult<void> remove(const DomCall& call);

 private:
  DomHTMLOptionsCollection();
  /// Calls the SELECT's native as though the script had called it on the SELECT.
  DomResult<void> ForwardToSelect(const DomCall& call, DomNativeRoutine routine);
};

}  // namespace torvi
