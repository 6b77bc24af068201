#include "dom/svg/dom_svg_element_instance.h"

#include <functional>
#include <memory>
#include <new>

#include "document/html_element.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_runtime.h"
#include "dom/events/event_natives.h"
#include "dom/nodes/node_values.h"
#include "svg/render/svg_use_instance.h"
#include "svg/svg_engine.h"

namespace torvi {

namespace {

constexpr DomMethod kInstanceMethods[] = {{DomSVGElementInstance::dispatchEvent, "dispatchEvent", {}}};
constexpr DomSelectorMethod kInstanceSelectorMethods[] = {
    DomSelect<DomSVGElementInstance::AddOrRemoveListener>(DomListenerChange::Add, "addEventListener", "s-b-"),
    DomSelect<DomSVGElementInstance::AddOrRemoveListener>(DomListenerChange::Remove, "removeEventListener", "s-b-"),
};

/// Runs a Node native as if the script had called it on the instance's corresponding element.
EsCallResult OnCorresponding(const DomCall& call, EsExportedValue& result,
                             const std::function<EsCallResult(const DomCall&)>& native) {
  if (auto refused = DomCheckThis(call, DomKind::NodeLike, result)) return *refused;
  auto* instance = static_cast<DomSVGElementInstance*>(call.This());
  DomNode* corresponding = instance->GetCorrespondingNode();
  if (!corresponding) {
    result = std::monostate{};
    return EsCallResult::Value;
  }
  const EsHostCall& host = call.host_call();
  const EsHostCall forwarded{host.caller, *corresponding->GetEngineObject(), host.arguments, host.restart};
  return native(DomCall(corresponding, forwarded));
}

}  // namespace

DomPrototypeMethods DomSvgElementInstancePrototypeMethods() { return {kInstanceMethods, kInstanceSelectorMethods, {}}; }

Status DomSVGElementInstance::Make(HtmlElement& element, DomDocument* owner, DomRuntime& runtime, DomNode*& node) {
  EsObject* prototype = runtime.GetPrototype(DomPrototype::SvgElementInstance);
  std::unique_ptr<DomSVGElementInstance> made(new (std::nothrow) DomSVGElementInstance(owner));
  if (!made) return STATUS_NO_MEMORY;
  auto* bound = DomObject::Bind(std::move(made), runtime, prototype, "SVGElementInstance");
  if (!bound) return STATUS_NO_MEMORY;
  bound->SetTreeElement(&element);
  node = bound;
  return STATUS_OK;
}

DomNode* DomSVGElementInstance::GetCorrespondingNode() {
  if (corresponding_) return corresponding_;
  HtmlElement* element = GetTreeElement();
  if (!element) return nullptr;
  HtmlElement& source = SvgEngine::Get().ResolveInstance(*element);
  if (&source == element || IsError(NodeForElement(source, corresponding_))) corresponding_ = nullptr;
  return corresponding_;
}

EsGetResult DomSVGElementInstance::GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) {
  HtmlElement* element = GetTreeElement();
  if (name == u"correspondingElement") {
    if (!value) return EsGetResult::Found;
    DomNode* corresponding = GetCorrespondingNode();
    return FoundObject(value, corresponding ? corresponding->GetEngineObject() : nullptr);
  }
  if (name == u"correspondingUseElement") {
    if (!value) return EsGetResult::Found;
    HtmlElement* use = element ? SvgGetCorrespondingUseElement(*element) : nullptr;
    return RanOutOfMemory(ObjectForElement(use, *value)) ? EsGetResult::NoMemory : EsGetResult::Found;
  }
  return DomNode::GetName(name, value, access);
}

EsPutResult DomSVGElementInstance::PutName(WideView name, EsExportedValue& value, const EsHostAccess& access) {
  if (name == u"correspondingElement" || name == u"correspondingUseElement")
    return PutThrowDomException(DomExceptionCode::NoModificationAllowed, value);
  return DomNode::PutName(name, value, access);
}

DomEventTarget* DomSVGElementInstance::GetEventTarget() {
  DomNode* corresponding = GetCorrespondingNode();
  return corresponding ? corresponding->GetEventTarget() : nullptr;
}

Status DomSVGElementInstance::CreateEventTarget() {
  DomNode* corresponding = GetCorrespondingNode();
  return corresponding ? corresponding->CreateEventTarget() : STATUS_ERROR;
}

void DomSVGElementInstance::Trace(EsHeap& heap, bool from_tree) {
  DomNode::Trace(heap, from_tree);
  if (corresponding_) heap.Mark(corresponding_->GetEngineObject());
}

EsCallResult DomSVGElementInstance::dispatchEvent(const DomCall& call, EsExportedValue& result) {
  return OnCorresponding(call, result, [&result](const DomCall& inner) { return DomEventDispatch(inner, result); });
}

EsCallResult DomSVGElementInstance::AddOrRemoveListener(const DomCall& call, EsExportedValue& result,
                                                        DomListenerChange change) {
  return OnCorresponding(call, result, [&result, change](const DomCall& inner) {
    return DomEventAddOrRemoveListener(inner, result, change);
  });
}

}  // namespace torvi
