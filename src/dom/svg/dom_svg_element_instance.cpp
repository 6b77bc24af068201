#include "dom/svg/dom_svg_element_instance.h"

#include <functional>
#include <memory>
#include <new>

#include "document/html_element.h"
#include "dom/core/dom_binding.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_runtime.h"
#include "dom/events/event_natives.h"
#include "dom/nodes/node_values.h"
#include "svg/render/svg_use_instance.h"
#include "svg/svg_engine.h"

namespace torvi {

namespace {

// The corresponding element's node makes the checks of its own methods.
constexpr DomMethod kInstanceMethods[] = {
    DomBind<&DomSVGElementInstance::dispatchEvent, "", "", DomOrigin::Unchecked>("dispatchEvent"),
    DomBind<&DomSVGElementInstance::addEventListener, "s-b-", "", DomOrigin::Unchecked>("addEventListener"),
    DomBind<&DomSVGElementInstance::removeEventListener, "s-b-", "", DomOrigin::Unchecked>("removeEventListener"),
};

/// Runs a Node native as if the script had called it on the instance's corresponding element.
template <class Native>
DomResult<EsExportedValue> OnCorresponding(DomSVGElementInstance& instance, const DomCall& call, Native native) {
  // With no corresponding node the script's call succeeds with an empty value and throws nothing.
  DomNode* corresponding = instance.GetCorrespondingNode();
  if (!corresponding) return EsExportedValue();
  const EsHostCall& host = call.host_call();
  // Only the receiver changes. The caller, the arguments and the restart state are the script's
  // own, so the native sees them as in a direct call.
  const EsHostCall forwarded{host.caller, *corresponding->GetEngineObject(), host.arguments, host.restart};
  EsExportedValue value;
  const EsCallResult answer = native(DomCall(corresponding, forwarded), value);
  // The value goes along with a failed answer because a native puts a thrown exception into the
  // same slot as a result.
  DOM_RETURN_IF_FAILED(DomFromAnswer(answer, value));
  return value;
}

}  // namespace

DomPrototypeMethods DomSvgElementInstancePrototypeMethods() { return {kInstanceMethods, {}, {}}; }

Status DomSVGElementInstance::Make(HtmlElement& element, DomDocument* owner, DomRuntime& runtime, DomNode*& node) {
  EsObject* prototype = runtime.GetPrototype(DomPrototype::SvgElementInstance);
  // The unique_ptr owns the object until Bind takes it over. The out parameter is written last, so
  // it stays untouched on failure.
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
  // An element that resolves to itself copies nothing. That case and a failed node creation both
  // leave the cache null, so a later call tries again; only a found node is kept.
  HtmlElement& source = SvgEngine::Get().ResolveInstance(*element);
  if (&source == element || IsError(NodeForElement(source, corresponding_))) corresponding_ = nullptr;
  return corresponding_;
}

EsGetResult DomSVGElementInstance::GetName(WideView name, EsExportedValue* value, const EsHostAccess& access) {
  HtmlElement* element = GetTreeElement();
  if (name == u"correspondingElement") {
    // A null value only asks whether the name exists, so the answer comes without looking up or
    // making a node.
    if (!value) return EsGetResult::Found;
    DomNode* corresponding = GetCorrespondingNode();
    return FoundObject(value, corresponding ? corresponding->GetEngineObject() : nullptr);
  }
  if (name == u"correspondingUseElement") {
    if (!value) return EsGetResult::Found;
    HtmlElement* use = element ? SvgGetCorrespondingUseElement(*element) : nullptr;
    // The name counts as found even when there is no use element. The one failure reported from
    // here is lack of memory.
    return DomOnlyMemory(ObjectForElement(use, *value), DomPassOver::NothingToDo).ok() ? EsGetResult::Found
                                                                                       : EsGetResult::NoMemory;
  }
  return DomNode::GetName(name, value, access);
}

EsPutResult DomSVGElementInstance::PutName(WideView name, EsExportedValue& value, const EsHostAccess& access) {
  // Both links are read-only, and an assignment raises an exception instead of being ignored.
  if (name == u"correspondingElement" || name == u"correspondingUseElement")
    return PutThrowDomException(DomExceptionCode::NoModificationAllowed, value);
  return DomNode::PutName(name, value, access);
}

DomEventTarget* DomSVGElementInstance::GetEventTarget() {
  DomNode* corresponding = GetCorrespondingNode();
  return corresponding ? corresponding->GetEventTarget() : nullptr;
}

// Listeners have no place of their own on the instance, so without a corresponding node this has
// to fail.
Status DomSVGElementInstance::CreateEventTarget() {
  DomNode* corresponding = GetCorrespondingNode();
  return corresponding ? corresponding->CreateEventTarget() : STATUS_ERROR;
}

void DomSVGElementInstance::Trace(EsHeap& heap, bool from_tree) {
  DomNode::Trace(heap, from_tree);
  // corresponding_ is a plain pointer, so this mark is what stops the collector from freeing the
  // node while it is cached here.
  if (corresponding_) heap.Mark(corresponding_->GetEngineObject());
}

DomResult<EsExportedValue> DomSVGElementInstance::dispatchEvent(const DomCall& call) {
  return OnCorresponding(*this, call, DomEventDispatch);
}

DomResult<EsExportedValue> DomSVGElementInstance::addEventListener(const DomCall& call) {
  // The lambda fixes the third argument, Add or Remove, to get the two-argument form that
  // OnCorresponding calls.
  return OnCorresponding(*this, call, [](const DomCall& inner, EsExportedValue& result) {
    return DomEventAddOrRemoveListener(inner, result, DomListenerChange::Add);
  });
}

DomResult<EsExportedValue> DomSVGElementInstance::removeEventListener(const DomCall& call) {
  return OnCorresponding(*this, call, [](const DomCall& inner, EsExportedValue& result) {
    return DomEventAddOrRemoveListener(inner, result, DomListenerChange::Remove);
  });
}

}  // namespace torvi
