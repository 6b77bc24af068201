#pragma once

#include "dom/core/dom_binding.h"
#include "dom/events/dom_event.h"

namespace torvi {

class DomDocument;

/// A message that a script of one document posts to another.
class DomCrossDocumentMessageEvent final : public DomEvent {
 public:
  static constexpr DomKind kKind = DomKind::CrossDocumentMessageEvent;

  /// An uninitialised event of the environment's runtime. Null when memory runs out.
  static DomCrossDocumentMessageEvent* Make(DomEnvironment& environment);

  bool IsA(DomKind kind) const override { return kind == kKind || DomEvent::IsA(kind); }
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
  void GCTrace(EsHeap& heap) override;
  /// A message has no default action.
  Status DefaultAction(bool) override { return STATUS_OK; }

  void Init(WideView type, EventInitFlags flags, WideView data, WideView domain, WideView uri, DomObject* source);

  /// initCrossDocumentMessageEvent: type, data, domain and uri as strings, the flags as booleans, and a document.
  DomResult<void> initCrossDocumentMessageEvent(WideView type, bool bubbles, bool cancelable, WideView data,
                                                WideView domain, WideView uri, EsObject& source);
  /// document.postMessage(data): a "message" event for the document, from the calling script's document, handled
  /// after the caller has gone on.
  static DomResult<void> PostMessage(DomDocument& document, const DomCall& call, WideView message);

 private:
  WideString data_;
  WideString domain_;
  WideString uri_;
  DomObject* source_ = nullptr;
};

}  // namespace torvi
