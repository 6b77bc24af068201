#include "dom/window/dom_location.h"

#include "browsing/document_manager.h"
#include "browsing/frames_document.h"
#include "dom/core/dom_native.h"
#include "dom/core/dom_runtime.h"
#include "dom/dom_environment.h"
#include "dom/window/dom_window.h"
#include "foundation/numbers/integer_text.h"
#include "script/heap/es_heap.h"
#include "url/url_api.h"

namespace torvi {
namespace {

Url DocumentUrl(const DomLocation& location) {
  const FramesDocument* document = location.GetWindow().GetDomEnvironment().GetFramesDocument();
  return document ? document->GetUrl() : Url();
}

EsCallResult AssignOrReplace(const DomCall& call, EsExportedValue& result, int replace) {
  auto* location = dynamic_cast<DomLocation*>(call.This());
  if (!location) return DomCheckThis(call, DomKind::Object, result).value_or(EsCallResult::Error);
  if (const auto refused = DomCheckArguments(call, "s", result)) return *refused;
  const Status status = location->Navigate(std::get<WideString>(call.Argument(0)), call.Caller(), replace != 0);
  if (status == STATUS_NO_MEMORY) return EsCallResult::NoMemory;
  result = std::monostate();
  return EsCallResult::Value;
}

EsCallResult Reload(const DomCall& call, EsExportedValue& result) {
  auto* location = dynamic_cast<DomLocation*>(call.This());
  if (!location || !DomObject::CheckRuntimeAccess(*location, call.Caller())) return EsCallResult::Error;
  if (FramesDocument* document = location->GetWindow().GetDomEnvironment().GetFramesDocument())
    document->GetDocManager()->Reload(false, true, false);
  result = std::monostate();
  return EsCallResult::Value;
}

EsCallResult ToText(const DomCall& call, EsExportedValue& result) {
  auto* location = dynamic_cast<DomLocation*>(call.This());
  if (!location || !DomObject::CheckRuntimeAccess(*location, call.Caller())) return EsCallResult::Error;
  result = DocumentUrl(*location).UniNameWithRelative();
  return EsCallResult::Value;
}

}  // namespace

void DomLocation::Initialize(EsHostRuntime&) {
  DomAddFunctionWithData(*this, AssignOrReplace, 0, "assign", "s");
  DomAddFunctionWithData(*this, AssignOrReplace, 1, "replace", "s");
  DomAddFunction(*this, Reload, "reload");
  DomAddFunction(*this, ToText, "toString");
}

void DomLocation::GCTrace(EsHeap& heap) {
  if (EsObject* window = window_.GetEngineObject()) heap.Mark(window);
}

bool DomLocation::CheckPropertyAccess(DomAtom atom, const EsExportedValue* value, DomRuntime* caller) {
  if (value && atom == DomAtom::Href) return true;
  return CheckRuntimeAccess(*this, caller);
}

EsGetResult DomLocation::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  const Url url = DocumentUrl(*this);
  WideString text;
  switch (atom) {
    case DomAtom::Href: text = url.UniNameWithRelative(); break;
    case DomAtom::Protocol: text = FromUtf8(url.SchemeName()) + u":"; break;
    case DomAtom::Hostname: text = WideString(url.UniHostName()); break;
    case DomAtom::Host:
      text = WideString(url.UniHostName());
      if (url.ExplicitPort()) text += u":" + IntToUniStr(url.ExplicitPort());
      break;
    case DomAtom::Port: text = url.ExplicitPort() ? IntToUniStr(url.ExplicitPort()) : WideString(); break;
    case DomAtom::Pathname: text = FromUtf8(url.Path()); break;
    case DomAtom::Search: text = url.Query().empty() ? WideString() : u"?" + FromUtf8(url.Query()); break;
    case DomAtom::Hash:
      text =
          url.HasRelativeName() && !url.RelativeName().empty() ? u"#" + WideString(url.RelativeName()) : WideString();
      break;
    default: return DomObject::GetByAtom(atom, value, access);
  }
  if (value) *value = std::move(text);
  return EsGetResult::Found;
}

EsPutResult DomLocation::PutByAtom(DomAtom atom, EsExportedValue& value, const EsHostAccess& access) {
  if (atom != DomAtom::Href) return DomObject::PutByAtom(atom, value, access);
  const WideString* text = std::get_if<WideString>(&value);
  if (!text) return EsPutResult::NeedString;
  return Navigate(*text, DomCallerOf(access), false) == STATUS_NO_MEMORY ? EsPutResult::NoMemory : EsPutResult::Done;
}

Status DomLocation::Navigate(WideView text, DomRuntime* caller, bool replace) {
  FramesDocument* document = window_.GetDomEnvironment().GetFramesDocument();
  if (!document) return STATUS_OK;
  const FramesDocument* caller_document = caller ? caller->GetFramesDocument() : nullptr;
  const Url base = caller_document ? caller_document->GetUrl() : document->GetUrl();
  const Url url = UrlApi::GetRelativeUrl(base, text);
  if (url.IsEmpty()) return STATUS_OK;
  // Another page may send the window elsewhere, but may not run its script in it.
  if (url.GetScheme() == SchemeType::Javascript && !CheckRuntimeAccess(*this, caller)) return STATUS_OK;
  EsThread* thread = caller ? caller->GetCurrentThread() : nullptr;
  document->GetDocManager()->SetReplaceCurrent(replace);
  document->FollowUrl(url, base, NavigationOptions{}, thread);
  return STATUS_OK;
}

DomLocation* DomLocationOf(DomWindow& window) {
  const std::optional<EsExportedValue> slot = window.GetPrivate(static_cast<int>(DomWindowSlot::Location));
  EsObject* const* object = slot ? std::get_if<EsObject*>(&*slot) : nullptr;
  return object ? dynamic_cast<DomLocation*>(DomObject::FromEngineObject(*object)) : nullptr;
}

}  // namespace torvi
