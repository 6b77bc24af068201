/*
 * Builds the error objects that scripts catch when a DOM operation fails. Each DomThrow function
 * turns its code into a name, picks the prototype for its class and passes both through
 * MakeWithMessage to DomMakeException, which binds a new host object and stores "message" and
 * "code" on it. Despite their names these functions only build: the object comes back in `value`
 * next to a Status, and the caller has to report it to the engine as an exception.
 */
#include "dom/core/dom_exception.h"

#include <array>

#include "dom/core/dom_object.h"
#include "dom/core/dom_runtime.h"
#include "script/es_runtime.h"

namespace torvi {
namespace {

// Indexed by the code itself, so the order must follow DomExceptionCode: code 8, NotFound, reads
// "NOT_FOUND_ERR". The empty entry at 0 keeps the codes aligned, since they start at 1.
constexpr std::array<std::string_view, 18> kDomExceptionNames = {
    "",
    "INDEX_SIZE_ERR",
    "DOMSTRING_SIZE_ERR",
    "HIERARCHY_REQUEST_ERR",
    "WRONG_DOCUMENT_ERR",
    "INVALID_CHARACTER_ERR",
    "NO_DATA_ALLOWED_ERR",
    "NO_MODIFICATION_ALLOWED_ERR",
    "NOT_FOUND_ERR",
    "NOT_SUPPORTED_ERR",
    "INUSE_ATTRIBUTE_ERR",
    "INVALID_STATE_ERR",
    "SYNTAX_ERR",
    "INVALID_MODIFICATION_ERR",
    "NAMESPACE_ERR",
    "INVALID_ACCESS_ERR",
    "VALIDATION_ERR",
    "TYPE_MISMATCH_ERR",
};

// Indexed by InternalExceptionIndex, so index 7, WrongThis, reads "WRONG_THIS_ERR"; None maps to
// the empty name.
constexpr std::array<std::string_view, 8> kInternalExceptionNames = {
    "",
    "UNEXPECTED_MUTATION_ERR",
    "RESOURCE_BUSY_ERR",
    "RESOURCE_UNAVAILABLE_ERR",
    "XSLT_PARSING_FAILED_ERR",
    "XSLT_PROCESSING_FAILED_ERR",
    "WRONG_ARGUMENTS_ERR",
    "WRONG_THIS_ERR",
};

/// The object of an exception: it has only the properties that its maker stores.
class DomExceptionObject final : public DomObject {};

/// The name, and ": " and the detail when there is one; none for an empty name.
std::optional<WideString> Message(std::string_view name, std::optional<WideView> detail = {}) {
  // An empty name drops the detail as well, and the object then gets no "message" property.
  // Otherwise "TYPE_ERR" with the detail "x" gives "TYPE_ERR: x"; a detail that is present but
  // empty still adds the colon and space.
  if (name.empty()) return std::nullopt;
  WideString message(name.begin(), name.end());
  if (detail) message.append(u": ").append(*detail);
  return message;
}

Status MakeWithMessage(DomRuntime& runtime, std::string_view class_name, const std::optional<WideString>& message,
                       int code, EsObject* prototype, EsExportedValue& value) {
  // The view borrows from `message`, which the caller's temporary keeps alive until the call
  // returns; DomMakeException copies the text before storing it.
  const std::optional<WideView> text = message ? std::optional<WideView>(*message) : std::nullopt;
  return DomMakeException(runtime, class_name, text, code, prototype, value);
}

// In the order of DomExceptionClass, whose value is used as the index without a range check; a new
// class needs its name here at the same position.
constexpr std::array<std::string_view, kDomExceptionClassCount> kExceptionClassNames = {
    "EventException", "XPathException", "SVGException", "LSException", "InternalException"};

}  // namespace

std::string_view DomExceptionClassName(DomExceptionClass exception_class) {
  return kExceptionClassNames[static_cast<size_t>(exception_class)];
}

std::string_view DomExceptionName(DomExceptionCode code) {
  const size_t number = static_cast<size_t>(code);
  return number >= 1 && number < kDomExceptionNames.size() ? kDomExceptionNames[number] : "";
}

Status DomMakeException(DomRuntime& runtime, std::string_view class_name, std::optional<WideView> message, int code,
                        EsObject* prototype, EsExportedValue& value) {
  // Callers pass the result of a prototype lookup unchecked, so a prototype that could not be had
  // ends here and is reported as lack of memory.
  if (!prototype) return STATUS_NO_MEMORY;
  DomExceptionObject* exception =
      DomObject::Bind(std::make_unique<DomExceptionObject>(), runtime, prototype, class_name);
  if (!exception) return STATUS_NO_MEMORY;
  EsObject& object = *exception->GetEngineObject();
  if (message) RETURN_IF_ERROR(object.PutName(u"message", WideString(*message)));
  RETURN_IF_ERROR(object.PutName(u"code", static_cast<double>(code)));
  // Set only after both properties are stored, so a failure on the way leaves the caller's `value`
  // as it was.
  value = &object;
  return STATUS_OK;
}

Status DomThrowDomException(DomRuntime& runtime, DomExceptionCode code, EsExportedValue& value) {
  return MakeWithMessage(runtime, "DOMException", Message(DomExceptionName(code)), static_cast<int>(code),
                         runtime.GetPrototype(DomPrototype::DomException), value);
}

Status DomThrowEventException(DomRuntime& runtime, EventExceptionCode code, EsExportedValue& value) {
  return MakeWithMessage(runtime, "EventException", Message("UNSPECIFIED_EVENT_TYPE_ERR"), static_cast<int>(code),
                         runtime.GetExceptionPrototype(DomExceptionClass::Event), value);
}

Status DomThrowXPathException(DomRuntime& runtime, XPathExceptionCode code, EsExportedValue& value,
                              std::optional<WideView> detail) {
  const std::string_view name = code == XPathExceptionCode::InvalidExpression ? "INVALID_EXPRESSION_ERR" : "TYPE_ERR";
  return MakeWithMessage(runtime, "XPathException", Message(name, detail), static_cast<int>(code),
                         runtime.GetExceptionPrototype(DomExceptionClass::XPath), value);
}

Status DomThrowSvgException(DomRuntime& runtime, SvgExceptionCode code, EsExportedValue& value) {
  const std::string_view name = code == SvgExceptionCode::WrongType      ? "SVG_WRONG_TYPE_ERR"
                                : code == SvgExceptionCode::InvalidValue ? "SVG_INVALID_VALUE_ERR"
                                                                         : "SVG_MATRIX_NOT_INVERTABLE";
  return MakeWithMessage(runtime, "SVGException", Message(name), static_cast<int>(code),
                         runtime.GetExceptionPrototype(DomExceptionClass::Svg), value);
}

Status DomThrowInternalException(DomRuntime& runtime, InternalExceptionIndex index, EsExportedValue& value,
                                 std::optional<WideView> detail) {
  const size_t number = static_cast<size_t>(index);
  // An index past the table gets the empty name, as None does: the object then carries its code
  // but no message, even when a detail was given.
  const std::string_view name = number < kInternalExceptionNames.size() ? kInternalExceptionNames[number] : "";
  return MakeWithMessage(runtime, "InternalException", Message(name, detail), static_cast<int>(index),
                         runtime.GetExceptionPrototype(DomExceptionClass::Internal), value);
}

}  // namespace torvi
