#pragma once

#include <new>
#include <stdexcept>
#include <type_traits>

#include "platform/status_codes.h"

namespace torvi {

/// A status on its way to the innermost TrapFrame.
struct RaisedStatus {
  Status status;
};

/// Unwinds to the innermost TrapFrame. STATUS_OK arrives there as STATUS_ERROR.
[[noreturn]] inline void RaiseError(Status status) { throw RaisedStatus{status == STATUS_OK ? STATUS_ERROR : status}; }

[[noreturn]] inline void RaiseOutOfMemory() { RaiseError(STATUS_NO_MEMORY); }

inline void RaiseIfError(Status status) {
  if (IsError(status)) RaiseError(status);
}

/// Whether memory ran out. A caller that asks only this goes on past any other failure of the step on purpose: the
/// step is one that may fail without harm to it, such as a part that is made only when it can be, or an event that
/// nobody need hear of.
///
///   if (RanOutOfMemory(element.GetParentNode(parent))) return EsCallResult::NoMemory;
constexpr bool RanOutOfMemory(Status status) { return status == STATUS_NO_MEMORY; }

/// The same for a caller that passes the status on: running out of memory comes back, any other failure is dropped.
///
///   RETURN_IF_ERROR(OnlyMemoryMatters(FireInsertEvents(node, thread)));
constexpr Status OnlyMemoryMatters(Status status) { return RanOutOfMemory(status) ? STATUS_NO_MEMORY : STATUS_OK; }

/// Turns what is raised back into a return value.
class TrapFrame {
 public:
  /// Gives the raised status, else the body's own if it returns one, else STATUS_OK. A refused `new`, or a
  /// container asked for an impossible size, arrives as STATUS_NO_MEMORY.
  template <class Body>
  static Status Run(Body&& body) {
    try {
      if constexpr (std::is_void_v<std::invoke_result_t<Body>>) {
        body();
        return STATUS_OK;
      } else {
        return body();
      }
    } catch (const RaisedStatus& raised) {
      return raised.status;
    } catch (const std::bad_alloc&) {
      return STATUS_NO_MEMORY;
    } catch (const std::length_error&) {
      return STATUS_NO_MEMORY;
    }
  }
};

}  // namespace torvi
