#pragma once

namespace torvi {

/// The outcome of an operation. Zero and positive values are successes; folders define their own codes below -9.
// clang-format off
enum [[nodiscard]] Status : int {
  STATUS_OK = 0,
  STATUS_ERROR = -1,
  STATUS_NO_MEMORY = -2,
  STATUS_NULL_POINTER = -3,
  STATUS_BAD_ARGUMENT = -4,
  STATUS_ACCESS_DENIED = -5,
  STATUS_NOT_FOUND = -7,
  STATUS_DISK_FULL = -8,
  STATUS_NOT_SUPPORTED = -9,
  STATUS_SOFT_NO_MEMORY = -4097,  ///< Memory ran short, but the operation gave up gracefully.
};
// clang-format on

constexpr bool IsError(Status status) { return status < 0; }
constexpr bool IsOk(Status status) { return status >= 0; }

/// Says that a failure here changes nothing for the caller.
constexpr void IgnoreStatus(Status) {}

}  // namespace torvi

#define RETURN_IF_ERROR(expression)                                                                 \
  do {                                                                                              \
    if (const ::torvi::Status failure_ = (expression); ::torvi::IsError(failure_)) return failure_; \
  } while (false)
