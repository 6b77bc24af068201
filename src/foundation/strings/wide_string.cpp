#include "foundation/strings/wide_string.h"

#include <algorithm>
#include <cstring>

namespace torvi {
namespace {

/// Reads the sequence that starts with a non-ASCII byte. A byte that cannot continue it is left unread.
char32_t NextUtf8Sequence(std::string_view bytes, size_t& index) {
  const unsigned char lead = bytes[index++];
  if (lead < 0xC2 || lead > 0xF4) return kReplacementCharacter;
  const int trail_count = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
  char32_t code_point = lead & (0x3F >> trail_count);
  for (int i = 0; i < trail_count; ++i) {
    if (index == bytes.size() || (bytes[index] & 0xC0) != 0x80) return kReplacementCharacter;
    code_point = code_point << 6 | (bytes[index++] & 0x3F);
  }
  constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  const bool valid = code_point >= kSmallest[trail_count] && code_point <= kMaxCodePoint && !IsSurrogate(code_point);
  return valid ? code_point : kReplacementCharacter;
}

/// How many bytes at the end start a sequence that the text ends before it is complete. A decoder keeps such bytes
/// for the data that would follow, so at the end of a text they give nothing.
size_t UnfinishedTailLength(std::string_view bytes) {
  constexpr size_t kLongestTrail = 5;
  size_t trail = 0;
  while (trail < kLongestTrail && trail < bytes.size() && (bytes[bytes.size() - 1 - trail] & 0xC0) == 0x80) ++trail;
  if (trail == bytes.size()) return 0;
  const unsigned char lead = bytes[bytes.size() - 1 - trail];
  const size_t length = lead >= 0xFE   ? 0
                        : lead >= 0xFC ? 6
                        : lead >= 0xF8 ? 5
                        : lead >= 0xF0 ? 4
                        : lead >= 0xE0 ? 3
                        : lead >= 0xC0 ? 2
                                       : 0;
  return trail + 1 < length ? trail + 1 : 0;
}

}  // namespace

void AppendCodePoint(WideString& text, char32_t code_point) {
  if (code_point < 0x10000) return text.push_back(static_cast<char16_t>(code_point));
  text += static_cast<char16_t>(0xD800 + ((code_point - 0x10000) >> 10));
  text += static_cast<char16_t>(0xDC00 + (code_point & 0x3FF));
}

void AppendUtf8(NarrowString& text, char32_t code_point) {
  if (code_point < 0x80) return text.push_back(static_cast<char>(code_point));
  const int trail_count = code_point >= 0x10000 ? 3 : code_point >= 0x800 ? 2 : 1;
  text += static_cast<char>(0xFF80 >> trail_count | code_point >> 6 * trail_count);
  for (int i = trail_count - 1; i >= 0; --i) text += static_cast<char>(0x80 | (code_point >> 6 * i & 0x3F));
}

WideString FromUtf8(std::string_view bytes) {
  bytes.remove_suffix(UnfinishedTailLength(bytes));
  // No text is longer in units than in bytes: the room is made once, and trimmed to what was written.
  WideString text(bytes.size(), 0);
  char16_t* out = text.data();
  for (size_t index = 0; index < bytes.size();) {
    // Runs of ASCII are widened sixteen bytes at a time: most text is made of them.
    using Bytes = uint8_t __attribute__((vector_size(16)));
    using Units = char16_t __attribute__((vector_size(32)));
    for (Bytes chunk; index + sizeof chunk <= bytes.size(); index += sizeof chunk, out += sizeof chunk) {
      std::memcpy(&chunk, bytes.data() + index, sizeof chunk);
      uint64_t halves[2];
      std::memcpy(halves, &chunk, sizeof halves);
      if ((halves[0] | halves[1]) & 0x8080808080808080) break;
      const Units units = __builtin_convertvector(chunk, Units);
      std::memcpy(out, &units, sizeof units);
    }
    for (; index < bytes.size() && static_cast<unsigned char>(bytes[index]) < 0x80; ++index) *out++ = bytes[index];
    if (index == bytes.size()) break;
    // A code point past the BMP takes two units for its four bytes, any other sequence one.
    const char32_t code_point = NextUtf8Sequence(bytes, index);
    if (code_point < 0x10000) {
      *out++ = static_cast<char16_t>(code_point);
    } else {
      *out++ = static_cast<char16_t>(0xD800 + ((code_point - 0x10000) >> 10));
      *out++ = static_cast<char16_t>(0xDC00 + (code_point & 0x3FF));
    }
  }
  text.resize(static_cast<size_t>(out - text.data()));
  return text;
}

NarrowString ToUtf8(WideView text) {
  NarrowString bytes;
  bytes.reserve(text.size());
  for (size_t index = 0; index < text.size();) {
    const char32_t code_point = NextCodePoint(text, index);
    AppendUtf8(bytes, IsSurrogate(code_point) ? kReplacementCharacter : code_point);
  }
  return bytes;
}

WideString FromLatin1(std::string_view bytes) {
  WideString text(bytes.size(), 0);
  std::ranges::transform(bytes, text.begin(), [](unsigned char byte) { return byte; });
  return text;
}

NarrowString ToLatin1(WideView text) {
  NarrowString bytes(text.size(), 0);
  std::ranges::transform(text, bytes.begin(),
                         [](char16_t unit) { return static_cast<char>(unit > 0xFF ? '?' : unit); });
  return bytes;
}

namespace {

constexpr size_t kScratchBytes = 8192;

/// The scratch buffer behind the *Scratch conversions, seen as bytes or as UTF-16 units.
union ScratchBuffer {
  char bytes[kScratchBytes];
  char16_t units[kScratchBytes / sizeof(char16_t)];
};

ScratchBuffer& Scratch() {
  static ScratchBuffer buffer;
  return buffer;
}

/// The units of text up to its terminator, or up to length when that comes first (-1: no limit), and at most limit.
template <class Unit>
size_t MeasureUpTo(const Unit* text, int length, size_t limit) {
  const size_t most = length < 0 ? limit : std::min(static_cast<size_t>(length), limit);
  size_t count = 0;
  while (count < most && text[count] != 0) ++count;
  return count;
}

}  // namespace

const char* UniToLatin1Scratch(const char16_t* text, int length) {
  if (!text) return nullptr;
  char* out = Scratch().bytes;
  const size_t count = MeasureUpTo(text, length, kScratchBytes - 1);
  std::transform(text, text + count, out, [](char16_t unit) { return static_cast<char>(unit & 0xFF); });
  out[count] = 0;
  return out;
}

const char16_t* Latin1ToUniScratch(const char* text, int length) {
  if (!text) return nullptr;
  char16_t* out = Scratch().units;
  const size_t count = MeasureUpTo(text, length, std::size(Scratch().units) - 1);
  std::transform(text, text + count, out,
                 [](char byte) { return static_cast<char16_t>(static_cast<unsigned char>(byte)); });
  out[count] = 0;
  return out;
}

WideString ToWideString(long long number) { return FromLatin1(std::to_string(number)); }

}  // namespace torvi
