/*
 * Makes the script objects around a parse: the error and its locator, the load and progress
 * events, the exception, and the global objects that carry their constants. Errors and locators
 * are plain objects whose state is script properties, while the events keep script objects in
 * private slots and answer for them in GetByAtom. LsFilter takes in a script's filter together
 * with the mask that says which nodes it wants to see. Failures travel as a status, a null pointer
 * or a NoMemory answer, depending on the caller's needs.
 */
#include "dom/ls/ls_objects.h"

#include "dom/core/dom_exception.h"
#include "dom/core/dom_native.h"
#include "dom/ls/dom_configuration.h"
#include "dom/nodes/node_values.h"
#include "foundation/numbers/double_conversion.h"

namespace torvi {
namespace {

/// The plain object behind a DOMError, a DOMLocator or a global of constants, named by its class.
class DomPlainObject final : public DomObject {};

// Gives the object the standard Object prototype, so that scripts see an ordinary object; only the
// class name tells the kinds apart. `out` is untouched on failure.
Status MakePlain(DomRuntime& runtime, std::string_view class_name, EsObject*& out) {
  DomPlainObject* object =
      DomObject::Bind(std::make_unique<DomPlainObject>(), runtime,
                      runtime.GetEngineRuntime().GetPrototype(EsStandardClass::Object), class_name);
  if (!object) return STATUS_NO_MEMORY;
  out = object->GetEngineObject();
  return STATUS_OK;
}

// Turns a missing object into script null, so that the property or slot exists and reads as null.
EsExportedValue ObjectOrNull(EsObject* object) { return object ? EsExportedValue(object) : EsExportedValue(nullptr); }

}  // namespace

Status DomDOMError::Make(EsObject*& out, DomRuntime& runtime, DomErrorSeverity severity, WideView message,
                         WideView type, EsObject* related_exception, EsObject* related_data, EsObject* location) {
  RETURN_IF_ERROR(MakePlain(runtime, "DOMError", out));
  // The severity is stored as a script number, so FatalError reads as 3.
  RETURN_IF_ERROR(out->PutName(u"severity", static_cast<double>(severity)));
  RETURN_IF_ERROR(out->PutName(u"message", WideString(message)));
  RETURN_IF_ERROR(out->PutName(u"type", WideString(type)));
  // Left out altogether when there is none, unlike relatedData and location, which are then
  // present as null.
  if (related_exception) RETURN_IF_ERROR(out->PutName(u"relatedException", related_exception));
  RETURN_IF_ERROR(out->PutName(u"relatedData", ObjectOrNull(related_data)));
  return out->PutName(u"location", ObjectOrNull(location));
}

Status DomDOMLocator::Make(EsObject*& out, DomRuntime& runtime, int line, int column, int byte_offset, int utf16_offset,
                           EsObject* related_node, WideView uri) {
  RETURN_IF_ERROR(MakePlain(runtime, "DOMLocator", out));
  // Applied to every property below, so that a script cannot alter the reported position.
  constexpr EsPropertyAttributes kReadOnly = EsPropertyAttribute::ReadOnly;
  RETURN_IF_ERROR(out->PutName(u"lineNumber", static_cast<double>(line), kReadOnly));
  RETURN_IF_ERROR(out->PutName(u"columnNumber", static_cast<double>(column), kReadOnly));
  RETURN_IF_ERROR(out->PutName(u"byteOffset", static_cast<double>(byte_offset), kReadOnly));
  RETURN_IF_ERROR(out->PutName(u"utf16Offset", static_cast<double>(utf16_offset), kReadOnly));
  RETURN_IF_ERROR(out->PutName(u"relatedNode", ObjectOrNull(related_node), kReadOnly));
  return out->PutName(u"uri", WideString(uri), kReadOnly);
}

// Also null when the parser no longer has a runtime to make the event in.
DomLSLoadEvent* DomLSLoadEvent::Make(DomObject& parser, EsObject* new_document, EsObject* input) {
  DomRuntime* runtime = parser.GetDomRuntime();
  DomLSLoadEvent* event =
      runtime ? DomEvent::Make<DomLSLoadEvent>(*runtime, DomPrototype::Event, "LSLoadEvent") : nullptr;
  if (!event) return nullptr;
  event->InitType(DomEventType::Load, &parser);
  // The slots hold the objects for GetByAtom, which reads them back when a script asks for
  // newDocument or input.
  event->PutPrivate(DomPrivateSlot::NewDocument, ObjectOrNull(new_document));
  event->PutPrivate(DomPrivateSlot::Input, ObjectOrNull(input));
  return event;
}

EsGetResult DomLSLoadEvent::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::Input: return GetPrivateAsGetResult(DomPrivateSlot::Input, value);
    case DomAtom::NewDocument: return GetPrivateAsGetResult(DomPrivateSlot::NewDocument, value);
    default: return DomEvent::GetByAtom(atom, value, access);
  }
}

DomLSProgressEvent* DomLSProgressEvent::Make(DomObject& parser, EsObject* input, uint32_t position, uint32_t total) {
  DomRuntime* runtime = parser.GetDomRuntime();
  DomLSProgressEvent* event =
      runtime ? DomEvent::Make<DomLSProgressEvent>(*runtime, DomPrototype::Event, "LSProgressEvent") : nullptr;
  if (!event) return nullptr;
  // The event type table has no entry for this event, so it takes the Custom type and carries its
  // name as text; listeners must be matched by that name.
  event->InitType(DomEventType::Custom, &parser);
  event->SetCustomName(u"progress");
  event->position_ = position;
  event->total_ = total;
  event->PutPrivate(DomPrivateSlot::Input, ObjectOrNull(input));
  return event;
}

EsGetResult DomLSProgressEvent::GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) {
  switch (atom) {
    case DomAtom::Input: return GetPrivateAsGetResult(DomPrivateSlot::Input, value);
    // The counts are plain members rather than private slots, as they refer to no script object.
    case DomAtom::Position: return FoundNumber(value, position_);
    case DomAtom::Total: return FoundNumber(value, total_);
    default: return DomEvent::GetByAtom(atom, value, access);
  }
}

// The answer is Exception only when `value` really holds the new exception: a parse failure gives
// one with code 81. If it cannot be made, the answer is NoMemory and `value` should not be used.
EsCallResult DomLSException::Throw(const DomObject& object, LsExceptionCode code, EsExportedValue& value) {
  DomRuntime* runtime = object.GetDomRuntime();
  if (!runtime) return EsCallResult::NoMemory;
  const Status status = DomMakeException(*runtime, "LSException", std::nullopt, static_cast<int>(code),
                                         runtime->GetExceptionPrototype(DomExceptionClass::Ls), value);
  return status == STATUS_OK ? EsCallResult::Exception : EsCallResult::NoMemory;
}

// Wraps the answer of Throw, so running out of memory while making the exception is passed on as
// such and not as an LSException.
DomFailure DomLSException::Failure(const DomObject& object, LsExceptionCode code) {
  EsExportedValue thrown;
  const EsCallResult answer = Throw(object, code, thrown);
  return DomFailure::FromAnswer(answer, std::move(thrown));
}

void DomInstallLoadAndSaveGlobals(DomObject& window) {
  DomAddConstructor(window, "DOMException", DomPrototype::DomException);
  auto error = std::make_unique<DomPlainObject>();
  // Taken before the move: ownership passes to the window, but the object stays where it is, so
  // the reference can still receive the constants.
  DomPlainObject& error_object = *error;
  DomAddObject(window, "DOMError", std::move(error), "DOMError", false, kEsHidden);
  DomAddIntegerConstant(error_object, "SEVERITY_WARNING", static_cast<int>(DomErrorSeverity::Warning));
  DomAddIntegerConstant(error_object, "SEVERITY_ERROR", static_cast<int>(DomErrorSeverity::Error));
  DomAddIntegerConstant(error_object, "SEVERITY_FATAL_ERROR", static_cast<int>(DomErrorSeverity::FatalError));
  static constexpr DomIntegerConstant kExceptionCodes[] = {
      {"PARSE_ERR", static_cast<int>(LsExceptionCode::Parse)},
      {"SERIALIZE_ERR", static_cast<int>(LsExceptionCode::Serialize)}};
  DomAddExceptionConstructor(window, DomExceptionClass::Ls, kExceptionCodes);
}

// Reads whatToShow once, at the moment of assignment. A script that changes the mask on its filter
// later must assign the filter again for the change to count.
EsPutResult LsFilter::Put(const DomObject& owner, EsExportedValue& value) {
  if (IsNullOrUndefined(value)) {
    *this = {};
    return EsPutResult::Done;
  }
  EsObject* filter = AsObject(value);
  // Returns before anything is stored, so a refused value leaves the previous filter and mask in
  // force.
  if (!filter) return owner.PutThrowDomException(DomExceptionCode::TypeMismatch, value);
  object = filter;
  const std::optional<EsExportedValue> shown = filter->GetName(u"whatToShow");
  const double* mask = shown ? std::get_if<double>(&*shown) : nullptr;
  // A missing mask, or one that is not a number, such as the string "1", shows everything.
  what_to_show = mask ? DoubleToUint32(*mask) : kShowAll;
  return EsPutResult::Done;
}

}  // namespace torvi
