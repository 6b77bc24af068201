/*
 * Decodes base64 that arrives in pieces, gathering six bits per letter and appending bytes when a
 * group of four places is full or its first padding comes. No state outlives a call, so the caller
 * carries an unfinished group over by means of consumed.
 */
#include "text/encodings/base64.h"

#include <array>
#include <cstdint>

namespace torvi {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr auto kValues = [] {
  std::array<int8_t, 256> values{};
  values.fill(-1);
  for (size_t value = 0; value < kAlphabet.size(); ++value) values[kAlphabet[value]] = static_cast<int8_t>(value);
  return values;
}();

/// Appends the whole bytes that `letters` letters spell.
void AppendGroup(uint32_t bits, int letters, NarrowString& bytes) {
  // Four letters give the shifts 16, 8 and 0, three give 10 and 2, two give 4, and one gives
  // nothing. "QUI=" thus yields "AB". Older bits above the byte fall away in the cast.
  for (int shift = letters * 6 - 8; shift >= 0; shift -= 8) bytes += static_cast<char>(bits >> shift);
}

}  // namespace

// char may be signed, and a negative value would index before the table.
int Base64Value(char letter) { return kValues[static_cast<uint8_t>(letter)]; }

char Base64Letter(unsigned value) { return kAlphabet[value & 0x3F]; }

Base64Result Base64Decode(std::string_view source, NarrowString& bytes, size_t limit) {
  Base64Result result;
  const size_t start = bytes.size();
  // Whether `count` more bytes fit within the limit.
  const auto fits = [&](size_t count) { return limit == 0 || bytes.size() - start + count <= limit; };
  uint32_t bits = 0;
  int filled = 0;  // The places of the current group that are taken, by letters or padding.
  bool padded = false;
  for (size_t i = 0; i < source.size(); ++i) {
    if (const int value = Base64Value(source[i]); value >= 0) {
      // The fourth letter needs room for all three bytes, so a group is never appended in part.
      if (!padded && (!fits(1) || (filled == 3 && !fits(3)))) break;
      result.bad_input |= padded;
      bits = bits << 6 | value;
      if (++filled == 4 && !padded) AppendGroup(bits, filled, bytes);
    } else if (source[i] == '=') {
      if (!padded && (!fits(1) || (filled == 3 && !fits(2)))) break;
      result.bad_input |= filled < 2;
      if (!padded) AppendGroup(bits, filled, bytes);
      padded = true;
      ++filled;
    } else if (source[i] != '\r' && source[i] != '\n') {
      result.bad_input = true;
    }
    if (filled == 4) filled = padded = false;
    if (filled == 0 || padded) result.consumed = i + 1;
  }
  return result;
}

}  // namespace torvi
