// The script object of an element of a use element's instance: it stands for the element that it copies.
#pragma once

#include "dom/core/dom_binding.h"
#include "dom/core/dom_native.h"
#include "dom/events/event_natives.h"
#include "dom/nodes/dom_node.h"

namespace torvi {

class DomSVGElementInstance final : public DomNode {
 public:
  static constexpr DomKind kKind = DomKind::NodeLike;

  /// For the node factory, for the instance elements below a use.
  static Status Make(HtmlElement& element, DomDocument* owner, DomRuntime& runtime, DomNode*& node);

  /// A DOM object, but no Node: it has none of a node's properties or methods.
  bool IsA(DomKind kind) const override { return kind == kKind || DomObject::IsA(kind); }
  EsGetResult GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) override;
  EsPutResult PutName(WideView name, EsExportedValue& value, const EsHostAccess& access) override;
  /// The instance has no Node properties: what else scripts read or write is a plain property.
  EsGetResult GetByAtom(DomAtom, EsExportedValue*, const EsHostAccess&) override { return EsGetResult::NotFound; }
  EsPutResult PutByAtom(DomAtom, EsExportedValue&, const EsHostAccess&) override { return EsPutResult::NotHandled; }
  void Trace(EsHeap& heap, bool from_tree) override;
  /// The listeners are those of the corresponding element: what listens there hears the events at its copies.
  DomEventTarget* GetEventTarget() override;
  Status CreateEventTarget() override;

  /// The node object of the element that the instance copies; null when it cannot be made.
  DomNode* GetCorrespondingNode();

  // The methods of the SVGElementInstance prototype, which the corresponding element's node answers.
  DomResult<EsExportedValue> dispatchEvent(const DomCall& call);
  DomResult<EsExportedValue> addEventListener(const DomCall& call);
  DomResult<EsExportedValue> removeEventListener(const DomCall& call);

 private:
  explicit DomSVGElementInstance(DomDocument* owner) : DomNode(DomNodeType::SvgElementInstance, owner) {}

  /// Kept once made: the instance keeps it alive.
  DomNode* corresponding_ = nullptr;
};

DomPrototypeMethods DomSvgElementInstancePrototypeMethods();

}  // namespace torvi
