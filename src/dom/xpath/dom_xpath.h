// XPath for scripts: XPathEvaluator (also the methods of every Document), XPathExpression, XPathResult,
// XPathNSResolver and the namespace nodes that results hold.
#pragma once

#include <optional>
#include <vector>

#include "dom/core/dom_binding.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_object.h"
#include "dom/events/environment_events.h"
#include "dom/nodes/dom_node.h"
#include "xslt/xpath/xpath.h"

namespace torvi {

class DomEnvironment;
class DomElement;

class DomDocument;

/// An evaluation that waits for a prefix resolver of script, which the method is made again with.
class DomXPathPendingCall : public DomObject {};

class DomXPathEvaluator final : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::XPathEvaluator;
  static DomXPathEvaluator* Make(DomEnvironment& environment);
  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }

  DomResult<EsExportedValue> createExpression(const DomCall& call, WideView expression, EsObject* resolver);
  DomResult<EsExportedValue> evaluate(const DomCall& call, WideView expression, EsObject& context, EsObject* resolver,
                                      double type, EsObject* result);
  DomResult<EsExportedValue> createNSResolver(EsObject& node);
  static DomResult<EsExportedValue> ResumeCreateExpression(DomObject& self, const DomCall& call,
                                                           DomXPathPendingCall& pending);
  static DomResult<EsExportedValue> ResumeEvaluate(DomObject& self, const DomCall& call, DomXPathPendingCall& pending);

  /// Adds the "XPathEvaluator" constructor and the constants of XPathResult, XPathException and XPathNamespace to a
  /// window. May raise.
  static void InstallGlobals(DomObject& window, DomEnvironment& environment);

 private:
  DomXPathEvaluator() = default;
};

/// The evaluator's methods of a document, whose expressions evaluate only for its own nodes.
DomResult<EsExportedValue> DomXPathCreateExpression(DomDocument& document, const DomCall& call, WideView expression,
                                                    EsObject* resolver);
DomResult<EsExportedValue> DomXPathEvaluate(DomDocument& document, const DomCall& call, WideView expression,
                                            EsObject& context, EsObject* resolver, double type, EsObject* result);
DomResult<EsExportedValue> DomXPathCreateNSResolver(DomDocument& document, EsObject& node);

class DomXPathExpression final : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::XPathExpression;
  static DomXPathExpression* Make(DomRuntime& runtime, Ref<XPathEvaluation> evaluation, DomObject* document);
  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  void GCTrace(EsHeap& heap) override;

  DomResult<EsExportedValue> evaluate(const DomCall& call, EsObject& context, double type, EsObject* result);

  const Ref<XPathEvaluation>& evaluation() const { return evaluation_; }
  /// The Document whose method compiled it; null for an XPathEvaluator's.
  DomObject* document() const { return document_; }

 private:
  DomXPathExpression(Ref<XPathEvaluation> evaluation, DomObject* document)
      : evaluation_(std::move(evaluation)), document_(document) {}

  Ref<XPathEvaluation> evaluation_;
  DomObject* document_;
};

class DomXPathNSResolver final : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::XPathNsResolver;
  static DomXPathNSResolver* Make(DomRuntime& runtime, DomNode& node);
  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  void GCTrace(EsHeap& heap) override;

  DomResult<std::optional<WideString>> lookupNamespaceURI(WideView prefix);
  /// What the node's element and its ancestors declare for the prefix; none for an empty prefix.
  std::optional<WideString> Lookup(WideView prefix) const;

 private:
  explicit DomXPathNSResolver(DomNode& node) : node_(node) {}
  DomNode& node_;
};

/// The value of one evaluation. Nodes are taken at once, as node objects that the result keeps alive, so that it
/// never reads the tree later; an iterator is spoiled by any change of the tree and then throws INVALID_STATE_ERR.
/// Though its nodes would stay valid, pages read invalidIteratorState to learn that the tree moved under them
/// (DOM Level 3 XPath, XPathResult), so the iterator reports it as that standard has it.
class DomXPathResult final : public DomObject, private DomMutationObserver {
 public:
  static constexpr DomKind kKind = DomKind::XPathResult;
  static DomXPathResult* Make(DomRuntime& runtime);
  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  void GCTrace(EsHeap& heap) override;

  /// ANY_TYPE and the other result types. May raise.
  static void AddConstants(DomObject& object);
  DomResult<EsExportedValue> iterateNext();
  DomResult<EsExportedValue> snapshotItem(double index);
  /// The XPathException TYPE_ERR of a read or a method that the result's type does not have.
  DomFailure XPathTypeError() const;

  /// Runs the runner to its end and keeps what it gives, converting nodes through `context`'s document.
  Status Fill(XPathRunner& runner, DomNode& context, DomEnvironment& environment);
  /// The nodes that the result holds, in its order.
  const std::vector<EsObject*>& nodes() const { return nodes_; }

 private:
  DomXPathResult() = default;
  void Invalidate() { invalid_ = true; }
  Status ElementInserted(HtmlElement&) override;
  Status ElementRemovalStarting(HtmlElement&) override;
  Status ElementTextChanged(HtmlElement&, WideView) override;
  Status CharacterDataChanged(HtmlElement&, const DomTextChange&) override;
  void ElementAttributeChanged(HtmlElement&) override { Invalidate(); }
  bool Has(XPathResultType type) const { return flags_.Has(type); }

  XPathResultTypes flags_;
  double number_ = 0;
  bool boolean_ = false;
  WideString string_;
  std::vector<EsObject*> nodes_;
  size_t next_ = 0;
  bool invalid_ = false;
};

/// What "selectNodes" gives: the nodes of one snapshot, which later changes of the tree leave as they are. Writes to
/// its indexes and its length are taken and ignored.
class DomStaticNodeList final : public DomObject {
 public:
  static constexpr DomKind kKind = DomKind::StaticNodeList;
  static DomStaticNodeList* Make(DomRuntime& runtime, DomXPathResult& snapshot);
  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  EsGetResult GetIndex(uint32_t index, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutIndex(uint32_t index, EsExportedValue& value, const EsHostAccess& access) override;
  std::vector<uint32_t> GetIndexes(EsHostRuntime& runtime) override;
  void GCTrace(EsHeap& heap) override;

  DomResult<EsExportedValue> item(double index);

 private:
  explicit DomStaticNodeList(DomXPathResult& snapshot) : snapshot_(snapshot) {}
  DomXPathResult& snapshot_;
};

/// "selectNodes" and "selectSingleNode" of every node: the expression is evaluated with the node as its context, and
/// its prefixes are those that the node sees unless a resolver is given.
DomResult<EsExportedValue> DomXPathSelectNodes(DomNode& node, const DomCall& call, WideView expression,
                                               EsObject* resolver);
DomResult<EsExportedValue> DomXPathSelectSingleNode(DomNode& node, const DomCall& call, WideView expression,
                                                    EsObject* resolver);
/// The same made again once a resolver of script has answered.
DomResult<EsExportedValue> DomXPathResumeSelectNodes(DomNode& node, const DomCall& call, DomXPathPendingCall& pending);
DomResult<EsExportedValue> DomXPathResumeSelectSingleNode(DomNode& node, const DomCall& call,
                                                          DomXPathPendingCall& pending);
/// WRONG_ARGUMENTS_ERR for a call of no expression, or of more than an expression and a resolver.
DomResult<void> DomXPathSelectCount(DomNode& node, const DomCall& call);

/// A namespace node of a result: a Node of type 13. Its element keeps it, so that every result that holds the same
/// namespace gives the same object and scripts can compare the nodes of two results.
class DomXPathNamespace final : public DomNode {
 public:
  static constexpr DomKind kKind = DomKind::XPathNamespace;
  /// The element's node for the namespace, made when it has none yet; null when memory runs out. An empty prefix is
  /// the default namespace.
  static DomXPathNamespace* For(DomElement& owner, WideView prefix, WideView uri);
  /// Moves the nodes that the element keeps along with it.
  static Status SetRuntimeOfAll(DomElement& owner, DomRuntime& runtime);
  static void SetOwnerDocumentOfAll(DomElement& owner, DomDocument* document);
  bool IsA(DomKind kind) const override { return kind == kKind || DomNode::IsA(kind); }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) override;
  void Trace(EsHeap& heap, bool from_tree) override;

  DomElement& owner() const { return owner_; }
  const WideString& prefix() const { return prefix_; }
  const WideString& uri() const { return uri_; }

 private:
  DomXPathNamespace(DomElement& owner, WideView prefix, WideView uri);
  static DomXPathNamespace* NewestOf(const DomElement& owner);

  DomElement& owner_;
  /// The node that the element made before this one.
  DomXPathNamespace* older_ = nullptr;
  WideString prefix_;
  WideString uri_;
};

DomPrototypeMethods DomXPathPrototypeMethods(DomPrototype prototype);

}  // namespace torvi
