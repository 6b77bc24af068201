// The error and locator objects that an error handler receives, the load and progress events of a parser, and the
// code constants of the load-and-save exceptions.
#pragma once

#include <cstdint>
#include <optional>

#include "dom/core/dom_binding.h"
#include "dom/core/dom_object.h"
#include "dom/events/dom_event.h"

namespace torvi {

/// DOMError's severities.
enum class DomErrorSeverity : uint8_t { Warning = 1, Error = 2, FatalError = 3 };

/// LSException's codes.
enum class LsExceptionCode : uint8_t { Parse = 81, Serialize = 82 };

/// A plain object whose state is script properties; DOMError's are writable, DOMLocator's read-only.
class DomDOMError final {
 public:
  /// STATUS_NO_MEMORY when it could not be made.
  static Status Make(EsObject*& out, DomRuntime& runtime, DomErrorSeverity severity, WideView message, WideView type,
                     EsObject* related_exception, EsObject* related_data, EsObject* location);
};

class DomDOMLocator final {
 public:
  static Status Make(EsObject*& out, DomRuntime& runtime, int line, int column, int byte_offset, int utf16_offset,
                     EsObject* related_node, WideView uri);
};

/// The "load" event of an asynchronous parse, with the input it parsed and the document it made.
class DomLSLoadEvent final : public DomEvent {
 public:
  /// Null when memory runs out.
  static DomLSLoadEvent* Make(DomObject& parser, EsObject* new_document, EsObject* input);
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;
};

/// The "progress" event of a parse, a type outside the table, with how far it has read.
class DomLSProgressEvent final : public DomEvent {
 public:
  static DomLSProgressEvent* Make(DomObject& parser, EsObject* input, uint32_t position, uint32_t total);
  EsGetResult GetByAtom(DomAtom atom, EsExportedValue* value, const EsHostAccess& access) override;

 private:
  uint32_t position_ = 0;
  uint32_t total_ = 0;
};

class DomLSException final {
 public:
  /// Leaves an "LSException" with the code and no message in `value`.
  static EsCallResult Throw(const DomObject& object, LsExceptionCode code, EsExportedValue& value);
  /// The same as a method's failure.
  static DomFailure Failure(const DomObject& object, LsExceptionCode code);
};

/// The filter that a parser or serializer keeps, and what it asks to see.
struct LsFilter {
  static constexpr uint32_t kShowAll = 0xFFFFFFFF;

  EsObject* object = nullptr;
  uint32_t what_to_show = kShowAll;

  /// A script's write of "filter" on `owner`: null and undefined take the filter away; anything but an object throws
  /// TYPE_MISMATCH_ERR.
  EsPutResult Put(const DomObject& owner, EsExportedValue& value);
};

/// Adds the global objects "DOMException", "DOMError" and "LSException", with their code constants, to a window.
/// May raise.
void DomInstallLoadAndSaveGlobals(DomObject& window);

}  // namespace torvi
