#include "dom/events/message_event.h"

#include "document/document_parts.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/events/event_thread.h"
#include "dom/nodes/dom_document.h"
#include "script/heap/es_heap.h"
#include "script/objects/es_object.h"

namespace torvi {

DomCrossDocumentMessageEvent* DomCrossDocumentMessageEvent::Make(DomEnvironment& environment) {
  return DomEvent::Make<DomCrossDocumentMessageEvent>(environment.GetRuntime(), DomPrototype::CrossDocumentMessageEvent,
                                                      "CrossDocumentMessageEvent");
}

void DomCrossDocumentMessageEvent::Init(WideView type, EventInitFlags flags, WideView data, WideView domain,
                                        WideView uri, DomObject* source) {
  data_ = data;
  domain_ = domain;
  uri_ = uri;
  source_ = source;
  InitByName(type, flags);
}

EsGetResult DomCrossDocumentMessageEvent::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  const auto set = [value](const WideString& text) {
    if (value) *value = text;
    return EsGetResult::Found;
  };
  switch (atom) {
    case DomAtom::Data: return set(data_);
    case DomAtom::Domain: return set(domain_);
    case DomAtom::Uri: return set(uri_);
    case DomAtom::Source: return DomEventSetObject(source_, value);
    default: return DomEvent::GetByAtom(atom, value, access);
  }
}

void DomCrossDocumentMessageEvent::GCTrace(EsHeap& heap) {
  DomEvent::GCTrace(heap);
  if (source_) heap.Mark(source_->GetEngineObject());
}

DomResult<void> DomCrossDocumentMessageEvent::initCrossDocumentMessageEvent(WideView type, bool bubbles,
                                                                            bool cancelable, WideView data,
                                                                            WideView domain, WideView uri,
                                                                            EsObject& source_object) {
  DomObject* source = DomObject::FromEngineObject(&source_object);
  if (!source || !source->Is(DomKind::Document)) return DomFailure::Internal(InternalExceptionIndex::WrongArguments);
  Init(type, {.bubbles = bubbles, .cancelable = cancelable}, data, domain, uri, source);
  return {};
}

DomResult<void> DomCrossDocumentMessageEvent::PostMessage(DomDocument& document, const DomCall& call,
                                                          WideView message) {
  if (!document.IsEnvironmentDocument()) return DomExceptionCode::NotSupported;
  DomEnvironment& environment = *document.GetEnvironment();
  DomRuntime* caller = call.Caller();
  DomEnvironment* sender = caller ? caller->GetEnvironment() : nullptr;
  const DocumentParts* sender_page = sender ? sender->GetDocumentParts() : nullptr;
  if (sender) DOM_RETURN_IF_FAILED(DomOnlyMemory(sender->EnsureDocument(), DomPassOver::Refinement));
  DomObject* source = sender ? sender->GetDocument() : nullptr;
  const WideString address = sender_page ? sender_page->GetUrl().UniName() : WideString();

  DomCrossDocumentMessageEvent* event = Make(environment);
  if (!event) return DomFailure::NoMemory();
  event->Init(u"message", {.bubbles = true, .cancelable = true}, message, caller ? caller->GetDomain() : WideView(),
              address, source);
  event->Set(DomEventFlag::Synthetic);
  event->SetTargetObject(&document);
  return DomOnlyMemory(SendEvent(environment, *event, nullptr), DomPassOver::Notification);
}

}  // namespace torvi
