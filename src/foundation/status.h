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
