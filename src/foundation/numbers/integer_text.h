#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "foundation/strings/wide_string.h"

namespace torvi {

/// An integer read from the start of a text.
template <typename T>
struct ParsedInteger {
  T value = 0;        // the nearest limit after an overflow
  size_t length = 0;  // units used; 0 when there was no digit
  size_t end = 0;     // where reading stopped: after the digits, or after the white space, sign and prefix without any
  bool overflow = false;
};

// These skip white space and take a sign. Radix 16 allows "0x"; radix 0 goes by the prefix, as C does.
ParsedInteger<int32_t> UniStrToL(WideView text, int radix = 10);
ParsedInteger<uint32_t> UniStrToUL(WideView text, int radix = 10);
ParsedInteger<int32_t> StrToL(std::string_view text, int radix = 10);
ParsedInteger<uint32_t> StrToUL(std::string_view text, int radix = 10);
inline int32_t UniAtoi(WideView text) { return UniStrToL(text).value; }
inline int32_t Atoi(std::string_view text) { return StrToL(text).value; }

/// The unsigned decimal number after any white space; nothing when there is none or it is too large.
std::optional<int64_t> TextToInt64(std::string_view text);

/// The decimal digits that begin a text, read as a number that grows no larger than `cap` (not negative); 0 for none.
int64_t ReadLeadingDigits(WideView text, int64_t cap);

/// Digits above 9 are lower case; a radix outside 2 to 36 counts as 10.
WideString IntToUniStr(int64_t value, int radix = 10);
WideString UIntToUniStr(uint64_t value, int radix = 10);

}  // namespace torvi
