#include "dom/events/message_event.h"

#include "browsing/frames_document.h"
#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/events/event_thread.h"
#include "dom/nodes/dom_document.h"
#include "script/heap/es_heap.h"
#include "script/objects/es_object.h"

namespace torvi {
namespace {

WideView TextOf(const EsExportedValue& value) {
  const WideString* text = std::get_if<WideString>(&value);
  return text ? WideView(*text) : WideView();
}

bool BooleanOf(const EsExportedValue& value) {
  const bool* on = std::get_if<bool>(&value);
  return on && *on;
}

}  // namespace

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

EsCallResult DomCrossDocumentMessageEvent::InitCrossDocumentMessageEvent(const DomCall& call, EsExportedValue& result) {
  if (auto answer = DomCheckThis(call, kKind, result)) return *answer;
  if (auto answer = DomCheckArguments(call, "sbbssso", result)) return *answer;
  DomObject* source = DomObject::FromEngineObject(std::get<EsObject*>(call.Argument(6)));
  if (!source || !source->Is(DomKind::Document))
    return call.This()->CallThrowInternalException(InternalExceptionIndex::WrongArguments, result);
  static_cast<DomCrossDocumentMessageEvent*>(call.This())
      ->Init(TextOf(call.Argument(0)),
             {.bubbles = BooleanOf(call.Argument(1)), .cancelable = BooleanOf(call.Argument(2))},
             TextOf(call.Argument(3)), TextOf(call.Argument(4)), TextOf(call.Argument(5)), source);
  return EsCallResult::Value;
}

EsCallResult DomCrossDocumentMessageEvent::PostMessage(const DomCall& call, EsExportedValue& result) {
  if (auto answer = DomCheckThis(call, DomKind::Document, result)) return *answer;
  if (auto answer = DomCheckArguments(call, "s", result)) return *answer;
  auto& document = static_cast<DomDocument&>(*call.This());
  if (!document.IsEnvironmentDocument()) return document.CallThrowDomException(DomExceptionCode::NotSupported, result);
  DomEnvironment& environment = *document.GetEnvironment();
  DomRuntime* caller = call.Caller();
  DomEnvironment* sender = caller ? caller->GetEnvironment() : nullptr;
  FramesDocument* sender_page = sender ? sender->GetFramesDocument() : nullptr;
  if (sender && RanOutOfMemory(sender->EnsureDocument())) return EsCallResult::NoMemory;
  DomObject* source = sender ? sender->GetDocument() : nullptr;
  const WideString address = sender_page ? sender_page->GetUrl().UniName() : WideString();

  DomCrossDocumentMessageEvent* event = Make(environment);
  if (!event) return EsCallResult::NoMemory;
  event->Init(u"message", {.bubbles = true, .cancelable = true}, TextOf(call.Argument(0)),
              caller ? caller->GetDomain() : WideView(), address, source);
  event->Set(DomEventFlag::Synthetic);
  event->SetTargetObject(&document);
  if (RanOutOfMemory(SendEvent(environment, *event, nullptr))) return EsCallResult::NoMemory;
  result = std::monostate();
  return EsCallResult::Value;
}

}  // namespace torvi
