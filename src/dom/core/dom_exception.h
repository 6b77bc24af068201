// The exception objects that DOM code throws to scripts.
#pragma once

#include <optional>
#include <string_view>

#include "foundation/status.h"
#include "foundation/strings/wide_string.h"
#include "script/es_exported_value.h"

namespace torvi {

class DomRuntime;
class EsObject;

/// The codes of DOM Level 3 Core; scripts read them as numbers.
enum class DomExceptionCode : uint8_t {
  IndexSize = 1,
  DomstringSize = 2,
  HierarchyRequest = 3,
  WrongDocument = 4,
  InvalidCharacter = 5,
  NoDataAllowed = 6,
  NoModificationAllowed = 7,
  NotFound = 8,
  NotSupported = 9,
  InuseAttribute = 10,
  InvalidState = 11,
  Syntax = 12,
  InvalidModification = 13,
  Namespace = 14,
  InvalidAccess = 15,
  Validation = 16,
  TypeMismatch = 17,
};

enum class EventExceptionCode : uint8_t { UnspecifiedEventType = 0, DispatchRequest = 1 };
enum class XPathExceptionCode : uint8_t { InvalidExpression = 51, Type = 52 };
enum class SvgExceptionCode : uint8_t { WrongType = 0, InvalidValue = 1, MatrixNotInvertable = 2 };

/// The exception classes whose objects inherit from Error.prototype through a prototype of their own, which names
/// the class; scripts see each but InternalException as a constructor that holds the codes.
enum class DomExceptionClass : uint8_t { Event, XPath, Svg, Ls, Internal };
inline constexpr size_t kDomExceptionClassCount = 5;

std::string_view DomExceptionClassName(DomExceptionClass exception_class);

/// The browser's own exceptions, by the index that is also their code.
enum class InternalExceptionIndex : uint8_t {
  None = 0,
  UnexpectedMutation = 1,
  ResourceBusy = 2,
  ResourceUnavailable = 3,
  XsltParsingFailed = 4,
  XsltProcessingFailed = 5,
  WrongArguments = 6,
  WrongThis = 7,
};

/// Every DOMException code, in order.
inline constexpr DomExceptionCode kDomExceptionCodes[] = {
    DomExceptionCode::IndexSize,
    DomExceptionCode::DomstringSize,
    DomExceptionCode::HierarchyRequest,
    DomExceptionCode::WrongDocument,
    DomExceptionCode::InvalidCharacter,
    DomExceptionCode::NoDataAllowed,
    DomExceptionCode::NoModificationAllowed,
    DomExceptionCode::NotFound,
    DomExceptionCode::NotSupported,
    DomExceptionCode::InuseAttribute,
    DomExceptionCode::InvalidState,
    DomExceptionCode::Syntax,
    DomExceptionCode::InvalidModification,
    DomExceptionCode::Namespace,
    DomExceptionCode::InvalidAccess,
    DomExceptionCode::Validation,
    DomExceptionCode::TypeMismatch,
};

/// The message of a DOMException code, such as "SYNTAX_ERR"; empty for a code outside 1-17.
std::string_view DomExceptionName(DomExceptionCode code);

// Each makes its object in `runtime`, leaves it in `value` and gives STATUS_NO_MEMORY when it could not be made.
/// A DomObject with the prototype and class name, "message" when there is one, and "code".
Status DomMakeException(DomRuntime& runtime, std::string_view class_name, std::optional<WideView> message, int code,
                        EsObject* prototype, EsExportedValue& value);
Status DomThrowDomException(DomRuntime& runtime, DomExceptionCode code, EsExportedValue& value);
Status DomThrowEventException(DomRuntime& runtime, EventExceptionCode code, EsExportedValue& value);
/// With a detail the message is the name, ": " and the detail.
Status DomThrowXPathException(DomRuntime& runtime, XPathExceptionCode code, EsExportedValue& value,
                              std::optional<WideView> detail = {});
Status DomThrowSvgException(DomRuntime& runtime, SvgExceptionCode code, EsExportedValue& value);
Status DomThrowInternalException(DomRuntime& runtime, InternalExceptionIndex index, EsExportedValue& value,
                                 std::optional<WideView> detail = {});

}  // namespace torvi
