/*
 * Drives conversions that subclasses supply one byte or character at a time, and copes with
 * destinations that fill up in the middle of an output. Convert lets the subclass emit only while
 * the spill is empty, drains the spill, and counts the source unit as read once nothing is left in
 * it. Append and Encode repeat Convert until the source is used up; Finish, or the end of Encode,
 * settles what the input cut short.
 */
#include "text/encodings/char_converter.h"

#include <string>
#include <utility>

namespace torvi {
namespace {

constexpr int kMaxRecordedCharacters = 16;

/// Runs `converter` over all of `source` and appends what comes out.
template <typename Converter, typename View, typename String>
void ConvertAll(Converter& converter, View source, String& output) {
  constexpr size_t kSlack = 16;
  while (!source.empty()) {
    const size_t used = output.size();
    // A guess that may be too small, since one unit can yield several; the loop then goes round
    // again with what is left. The second resize cuts off the unused rest.
    output.resize(used + source.size() + kSlack);
    const ConvertResult result = converter.Convert(source, std::span(output).subspan(used));
    output.resize(used + result.written);
    source.remove_prefix(result.read);
  }
}

}  // namespace

ConvertResult CharDecoder::Convert(std::string_view source, std::span<char16_t> destination) {
  ConvertResult result;
  while (result.read < source.size() && result.written < destination.size()) {
    // Output still in the spill belongs to this same byte, presented again. Decoding it twice
    // would repeat its output and upset the state of the subclass.
    if (spill_.Empty()) DecodeByte(static_cast<uint8_t>(source[result.read]));
    result.written += spill_.DrainInto(destination.subspan(result.written));
    if (spill_.Empty()) ++result.read;
  }
  return result;
}

void CharDecoder::Append(std::string_view source, WideString& text) { ConvertAll(*this, source, text); }

WideString CharDecoder::Finish() {
  if (HoldsPartialSequence()) EmitInvalid();
  ResetState();
  WideString text;
  for (char16_t unit; spill_.DrainInto({&unit, 1}) != 0;) text += unit;
  return text;
}

WideString CharDecoder::Decode(std::string_view source) {
  WideString text;
  Append(source, text);
  return text + Finish();
}

void CharDecoder::Reset() {
  invalid_count_ = 0;
  spill_.Clear();
  ResetState();
}

void CharDecoder::Emit(char32_t character) {
  if (character > 0xFFFF) {
    // U+1F600 becomes D83D and DE00: 0xF600 >> 10 is 0x3D, and the low ten bits are 0x200.
    spill_.Put(static_cast<char16_t>(0xD800 + ((character - 0x10000) >> 10)));
    character = 0xDC00 + (character & 0x3FF);
  }
  spill_.Put(static_cast<char16_t>(character));
}

void CharDecoder::EmitInvalid() {
  ++invalid_count_;
  Emit(invalid_marker_);
}

void CharDecoder::EmitMapped(char16_t value) {
  if (value == kReplacementCharacter) ++invalid_count_;
  Emit(value);
}

ConvertResult CharEncoder::Convert(WideView source, std::span<char> destination) {
  ConvertResult result;
  const bool keeps_ascii = KeepsAscii();
  while (result.read < source.size() && result.written < destination.size()) {
    // A pending surrogate or undelivered output belongs before this character, so copying waits
    // for both.
    if (keeps_ascii && spill_.Empty() && !high_surrogate_ && source[result.read] < 0x80) {
      do {
        destination[result.written++] = static_cast<char>(source[result.read++]);
      } while (result.read < source.size() && result.written < destination.size() && source[result.read] < 0x80);
      continue;
    }
    if (spill_.Empty()) {
      EncodeUnit(source[result.read]);
      if (result.read + 1 == source.size()) EndShiftSequence();
    }
    result.written += spill_.DrainInto(destination.subspan(result.written));
    if (spill_.Empty()) ++result.read;
  }
  return result;
}

NarrowString CharEncoder::Encode(WideView source) {
  NarrowString bytes;
  ConvertAll(*this, source, bytes);
  // Convert holds a trailing high surrogate for a next call, which does not come here. Emitting it
  // may change the shift state, so the sequence is ended once more.
  if (high_surrogate_) {
    EncodeOrReplace(std::exchange(high_surrogate_, 0));
    EndShiftSequence();
    for (char byte; spill_.DrainInto({&byte, 1}) != 0;) bytes += byte;
  }
  return bytes;
}

void CharEncoder::Reset() {
  invalid_count_ = 0;
  spill_.Clear();
  high_surrogate_ = 0;
  unencodable_.clear();
  ResetState();
}

void CharEncoder::Emit(std::string_view bytes) {
  for (const char byte : bytes) spill_.Put(byte);
}

void CharEncoder::EmitPair(uint32_t code) {
  Emit(code >> 8);
  Emit(code);
}

void CharEncoder::EncodeUnit(char16_t unit) {
  if (const char16_t high = std::exchange(high_surrogate_, 0)) {
    if (IsLowSurrogate(unit)) return EncodeOrReplace(CombineSurrogates(high, unit));
    EncodeOrReplace(high);
  }
  if (IsHighSurrogate(unit))
    high_surrogate_ = unit;
  else
    EncodeOrReplace(unit);
}

void CharEncoder::EncodeOrReplace(char32_t character) {
  // EncodeCharacter must emit nothing before it returns false, or that output would precede the
  // replacement.
  if (EncodeCharacter(character)) return;
  if (entity_mode_ && !IsSurrogate(character)) {
    // Goes through EncodeCharacter rather than Emit, so that the charset's own codes and shift
    // state apply to the entity.
    for (const char c : "&#" + std::to_string(static_cast<uint32_t>(character)) + ";") EncodeCharacter(c);
    return;
  }
  if (invalid_count_ < kMaxRecordedCharacters) AppendCodePoint(unencodable_, character);
  ++invalid_count_;
  EmitSubstitute();
}

}  // namespace torvi
