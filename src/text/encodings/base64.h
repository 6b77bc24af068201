#pragma once

#include <cstddef>
#include <string_view>

#include "foundation/strings/wide_string.h"

namespace torvi {

struct Base64Result {
  size_t consumed = 0;     ///< What follows is an unfinished group: present it again with the next piece.
  bool bad_input = false;  ///< Something other than base64 and line breaks was skipped.
};

/// Decodes the whole groups of `source` (RFC 2045 §6.8) and appends their bytes. With a `limit`, at most that many
/// bytes are appended: a group that does not fit stays unconsumed, for the caller to present again.
Base64Result Base64Decode(std::string_view source, NarrowString& bytes, size_t limit = 0);

/// The value of a letter of the base64 alphabet, or -1.
int Base64Value(char letter);
/// The letter for the low six bits of `value`.
char Base64Letter(unsigned value);

}  // namespace torvi
