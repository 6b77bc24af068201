/*
 * Converts host names between Unicode text and ASCII labels. CanonicalHostName takes one of three
 * ways: a bracketed address is parsed and written anew, a plain ASCII host is only put in lower
 * case, and the rest goes through Prepare and then label by label through EncodeLabel. Prepare has
 * to come before the split, because it can create new dots. IdnaToUnicode goes the other way, but
 * DecodeLabel sends what it decoded through Prepare and EncodeLabel again, so both directions obey
 * the same rules.
 */
#include "network/names/idna.h"

#include <algorithm>
#include <string>

#include "foundation/strings/ascii.h"
#include "network/names/unicode_normalize.h"
#include "platform/net/socket.h"

namespace torvi {
namespace {

constexpr std::string_view kAcePrefix = "xn--";
constexpr size_t kMaxLabelLength = 63;
constexpr size_t kMaxHostLength = 255;

// RFC 3492 §5.
constexpr uint32_t kBase = 36, kMinThreshold = 1, kMaxThreshold = 26, kSkew = 38, kDamp = 700, kInitialBias = 72;
constexpr char32_t kFirstNonAscii = 0x80;
constexpr std::string_view kDigits = "abcdefghijklmnopqrstuvwxyz0123456789";

// The size of the delta just coded sets where the thresholds rise for the next one, which keeps
// the numbers short. The first delta is cut harder, by kDamp, since it also carries the jump from
// ASCII to the script in use. `points` includes the new code point, so it is not zero.
uint32_t AdaptBias(uint64_t delta, size_t points, bool first) {
  delta /= first ? kDamp : 2;
  delta += delta / points;
  uint32_t bias = 0;
  for (; delta > (kBase - kMinThreshold) * kMaxThreshold / 2; bias += kBase) delta /= kBase - kMinThreshold;
  return bias + static_cast<uint32_t>((kBase - kMinThreshold + 1) * delta / (delta + kSkew));
}

// Lies between 1 and 26, so base minus threshold stays at least 10. With bias 72, k = 36 and k =
// 72 give 1, and k = 108 gives 26.
uint32_t Threshold(uint32_t k, uint32_t bias) { return k <= bias ? kMinThreshold : std::min(k - bias, kMaxThreshold); }

// Writes the lowest digit first; a digit below its threshold ends the number, so no separator is
// needed. At bias 72 the delta 745 becomes the digits 10, 21 and 0, that is "kva".
void AppendDelta(NarrowString& output, uint64_t delta, uint32_t bias) {
  for (uint32_t k = kBase;; k += kBase) {
    const uint32_t threshold = Threshold(k, bias);
    if (delta < threshold) break;
    output += kDigits[threshold + (delta - threshold) % (kBase - threshold)];
    delta = (delta - threshold) / (kBase - threshold);
  }
  output += kDigits[delta];
}

NarrowString EncodePunycode(std::u32string_view label) {
  NarrowString output;
  for (char32_t code : label)
    if (code < kFirstNonAscii) output += static_cast<char>(code);
  const size_t ascii_count = output.size();
  if (ascii_count) output += '-';
  uint32_t bias = kInitialBias;
  uint64_t delta = 0;
  char32_t current = kFirstNonAscii;
  // Each pass handles the smallest code point not yet written. The delta counts the insertions
  // that the decoder has to pass over: in "bücher" the step from 0x80 to 0xFC, with five letters
  // written, gives 124 * 6 = 744, and the "b" before the "ü" makes it 745.
  for (size_t handled = ascii_count; handled < label.size(); ++delta, ++current) {
    char32_t next = kMaxCodePoint;
    for (char32_t code : label)
      if (code >= current) next = std::min(next, code);
    delta += uint64_t{next - current} * (handled + 1);
    current = next;
    for (char32_t code : label) {
      if (code < current) ++delta;
      if (code != current) continue;
      AppendDelta(output, delta, bias);
      bias = AdaptBias(delta, handled + 1, handled == ascii_count);
      delta = 0;
      ++handled;
    }
  }
  return output;
}

std::optional<WideString> DecodePunycode(std::string_view input) {
  std::u32string label;
  // The last dash is the divider, so the literal part may contain dashes itself. Without a dash
  // the whole input is digits.
  if (const size_t dash = input.rfind('-'); dash != input.npos) {
    for (char c : input.substr(0, dash)) label += CodeUnit(c);
    input.remove_prefix(dash + 1);
  }
  uint32_t bias = kInitialBias;
  uint64_t code = kFirstNonAscii;
  for (uint64_t index = 0; !input.empty(); ++index) {
    const uint64_t start = index;
    for (uint64_t k = kBase, weight = 1;; k += kBase) {
      const size_t digit = input.empty() ? kDigits.npos : kDigits.find(input.front());
      // Fails when the input ends within a number or has a character that is no digit, upper-case
      // letters included. The cap on the weight keeps the 64-bit sum from wrapping.
      if (digit == kDigits.npos || weight > UINT32_MAX) return {};
      input.remove_prefix(1);
      index += digit * weight;
      const uint32_t threshold = Threshold(static_cast<uint32_t>(k), bias);
      if (digit < threshold) break;
      weight *= kBase - threshold;
    }
    bias = AdaptBias(index - start, label.size() + 1, start == 0);
    // The quotient advances the code point and the remainder is the place: 745 with five letters
    // present gives 0x80 + 124 = 0xFC at place 1.
    code += index / (label.size() + 1);
    index %= label.size() + 1;
    if (code > kMaxCodePoint) return {};
    label.insert(index, 1, static_cast<char32_t>(code));
  }
  WideString text;
  for (char32_t c : label) AppendCodePoint(text, c);
  return text;
}

/// RFC 3454 table B.1.
bool IsMappedToNothing(char16_t c) {
  return c == 0xAD || c == 0x34F || c == 0x1806 || (c >= 0x180B && c <= 0x180D) || (c >= 0x200B && c <= 0x200D) ||
         c == 0x2060 || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF;
}

/// RFC 3454 appendix C, and the characters that pass for a slash.
bool IsProhibited(char32_t c) {
  // The dot is prohibited too, as labels arrive here already split; whoever tests a whole host
  // must allow it separately.
  if (c < kFirstNonAscii) return !IsAsciiAlphanumeric(c) && c != '-' && c != '_';
  static constexpr std::pair<char32_t, char32_t> kRanges[] = {
      {0x80, 0xA0},     {0x337, 0x338},   {0x340, 0x341},     {0x6DD, 0x6DD},          {0x70F, 0x70F},
      {0x1680, 0x1680}, {0x180E, 0x180E}, {0x2000, 0x200F},   {0x2028, 0x202F},        {0x2044, 0x2044},
      {0x205F, 0x206F}, {0x2215, 0x2215}, {0x2FF0, 0x2FFB},   {0x3000, 0x3000},        {0xD800, 0xF8FF},
      {0xFDD0, 0xFDEF}, {0xFFF9, 0xFFFF}, {0x1D173, 0x1D17A}, {0xE0000, kMaxCodePoint}};
  return std::ranges::any_of(kRanges, [c](auto range) { return c >= range.first && c <= range.second; });
}

WideString Prepare(WideString host) {
  constexpr char16_t kIdeographicFullStop = 0x3002;
  std::erase_if(host, IsMappedToNothing);
  // Folding can leave text that is no longer normalized, hence the second pass. The full stop is
  // replaced only afterwards, when the halfwidth U+FF61 has become U+3002 as well.
  host = UnicodeNormalize(FoldCaseFully(UnicodeNormalize(host, NormalForm::Nfkc)), NormalForm::Nfkc);
  std::ranges::replace(host, kIdeographicFullStop, u'.');
  return host;
}

std::optional<NarrowString> EncodeLabel(WideView label) {
  std::u32string codes;
  for (size_t index = 0; index < label.size();) codes += NextCodePoint(label, index);
  if (codes.size() > kMaxLabelLength || std::ranges::any_of(codes, IsProhibited)) return {};
  if (std::ranges::all_of(codes, [](char32_t c) { return c < kFirstNonAscii; })) return ToLatin1(label);
  NarrowString encoded = NarrowString(kAcePrefix) + EncodePunycode(codes);
  if (encoded.size() > kMaxLabelLength) return {};
  return encoded;
}

WideString DecodeLabel(std::string_view label) {
  const NarrowString lower = ToLowerAscii(label);
  if (lower.starts_with(kAcePrefix) && lower.size() <= kMaxLabelLength) {
    const auto decoded = DecodePunycode(std::string_view(lower).substr(kAcePrefix.size()));
    // "xn--abc-" decodes to "abc", which encodes as plain "abc", so the label is shown undecoded.
    if (decoded && EncodeLabel(Prepare(*decoded)) == lower) return *decoded;
  }
  return FromLatin1(label);
}

}  // namespace

std::optional<NarrowString> CanonicalHostName(std::string_view utf8_host) {
  if (utf8_host.size() > 4 * kMaxHostLength) return {};
  if (utf8_host.starts_with('[')) {
    const auto address = platform::SocketAddress::FromText(utf8_host, 0);
    if (!address || !address->is_ipv6) return {};
    return "[" + address->ToText() + "]";
  }
  // A host such as "a b" is not plain and takes the longer branch, where EncodeLabel refuses the
  // blank.
  const auto is_plain = [](char c) { return c == '.' || (c > 0 && !IsProhibited(c)); };
  NarrowString host;
  if (std::ranges::all_of(utf8_host, is_plain)) {
    host = ToLowerAscii(utf8_host);
  } else {
    const WideString prepared = Prepare(FromUtf8(utf8_host));
    for (WideView label : Split(prepared, '.')) {
      const auto encoded = EncodeLabel(label);
      if (!encoded) return {};
      host += *encoded + '.';
    }
    host.pop_back();
  }
  // EncodeLabel accepts an empty label, so empty labels at the start or in the middle are caught
  // here. One dot at the end is allowed.
  if (host.empty() || host.size() > kMaxHostLength || host[0] == '.' || host.find("..") != host.npos) return {};
  return host;
}

WideString IdnaToUnicode(std::string_view host) {
  WideString text;
  for (size_t end; (end = host.find_first_of(".@")) != host.npos; host.remove_prefix(end + 1))
    text += DecodeLabel(host.substr(0, end)) + static_cast<char16_t>(host[end]);
  return text + DecodeLabel(host);
}

}  // namespace torvi
