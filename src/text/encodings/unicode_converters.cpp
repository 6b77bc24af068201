/*
 * Converts UTF-8, UTF-16, UTF-32 and UTF-7 to and from UTF-16 text. UTF-8 decoding alternates
 * between a fast loop for common valid sequences and a byte-wise state machine that handles
 * errors, long sequences and the ends of buffers. The UTF-16 and UTF-32 decoder settles its byte
 * order before its first complete unit and keeps it until reset. UTF-7 moves 16-bit units through
 * a bit buffer in groups of six.
 */
#include "text/encodings/unicode_converters.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "text/encodings/base64.h"

namespace torvi {
namespace {

constexpr char32_t kByteOrderMark = 0xFEFF;

constexpr bool IsContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

/// Widens eight bytes if all of them are ASCII.
bool WidenAsciiWord(const uint8_t* source, char16_t* destination) {
  uint64_t word;
  std::memcpy(&word, source, sizeof word);
  // The mask tests the top bit of all eight bytes at once, so the machine's byte order does not
  // matter.
  if (word & 0x8080808080808080) return false;
  for (size_t i = 0; i < sizeof word; ++i) destination[i] = source[i];
  return true;
}

/// Decodes valid sequences of up to three bytes, and stops at anything else or shortly before either end.
ConvertResult DecodeCommonUtf8(ByteView source, std::span<char16_t> destination) {
  constexpr size_t kWord = 8;
  const size_t limit = std::min(source.size(), destination.size());
  if (limit < kWord) return {};
  const uint8_t* in = source.data();
  char16_t* out = destination.data();
  // No step writes more units than it reads bytes, so bounding the input by the smaller size also
  // bounds the output. At each turn eight bytes can be read and eight units written.
  for (const uint8_t* const last = in + limit - kWord; in <= last;) {
    const uint8_t lead = in[0];
    if (lead < 0x80) {
      *out = lead;
      const size_t count = WidenAsciiWord(in, out) ? kWord : 1;
      in += count;
      out += count;
    } else if (lead >= 0xC2 && lead < 0xE0 && IsContinuation(in[1])) {
      *out++ = static_cast<char16_t>((lead & 0x1F) << 6 | (in[1] & 0x3F));
      in += 2;
    } else if ((lead & 0xF0) == 0xE0 && IsContinuation(in[1]) && IsContinuation(in[2])) {
      // The cast drops the lead's marker bits: 0xE3 0x81 0x82 gives 0x3000 | 0x40 | 0x02 = U+3042.
      const auto unit = static_cast<char16_t>(lead << 12 | (in[1] & 0x3F) << 6 | (in[2] & 0x3F));
      if (unit < 0x800 || IsSurrogate(unit)) break;
      *out++ = unit;
      in += 3;
    } else {
      break;
    }
  }
  return {static_cast<size_t>(in - source.data()), static_cast<size_t>(out - destination.data())};
}

/// UTF-16 without a mark is little-endian only when it begins with ASCII in that order.
bool LooksLikeUtf16Le(ByteView sample) {
  for (; sample.size() >= 2; sample = sample.subspan(2)) {
    if (sample[0] >= 0x80 || sample[1] != 0) return false;
  }
  return true;
}

bool LooksLikeUtf32Le(ByteView sample) {
  // Gives a point for a value within Unicode and another for one below 0xFFFE. The bytes 41 00 00
  // 00 score 2 as little-endian and 0 as big-endian; a tie goes to big-endian.
  const auto score = [](uint64_t value) { return (value <= kMaxCodePoint) + (value < 0xFFFE); };
  int balance = 0;
  for (; sample.size() >= 4; sample = sample.subspan(4))
    balance += score(DecodeInteger(sample.first(4), ByteOrder::LittleEndian)) - score(DecodeInteger(sample.first(4)));
  return balance > 0;
}

// The sample must hold at least one unit. A mark in either order settles the matter before any
// guess.
ByteOrder GuessByteOrder(ByteView sample, size_t unit_size) {
  for (const ByteOrder order : {ByteOrder::BigEndian, ByteOrder::LittleEndian}) {
    if (DecodeInteger(sample.first(unit_size), order) == kByteOrderMark) return order;
  }
  const bool little = unit_size == 2 ? LooksLikeUtf16Le(sample) : LooksLikeUtf32Le(sample);
  return little ? ByteOrder::LittleEndian : ByteOrder::BigEndian;
}

WideString ToUtf16(char32_t character) {
  if (character <= 0xFFFF) return {static_cast<char16_t>(character)};
  WideString units;
  AppendCodePoint(units, character);
  return units;
}

}  // namespace

ConvertResult Utf8Decoder::Convert(std::string_view source, std::span<char16_t> destination) {
  ConvertResult total;
  const auto add = [&](ConvertResult step) { total = {total.read + step.read, total.written + step.written}; };
  while (total.read < source.size() && total.written < destination.size()) {
    // The fast loop knows nothing of a sequence begun earlier or of output still waiting, so it
    // runs only when there is neither; otherwise characters would be lost or out of order.
    if (missing_ == 0 && !HasUndeliveredOutput())
      add(DecodeCommonUtf8(AsBytes(source.substr(total.read)), destination.subspan(total.written)));
    add(CharDecoder::Convert(source.substr(total.read, 1), destination.subspan(total.written)));
  }
  return total;
}

void Utf8Decoder::DecodeByte(uint8_t byte) {
  // Indexed by sequence length, to catch overlong forms: 0xC0 0x80 has length 2 but value 0, below
  // 0x80. Forms of five and six bytes are read to their end and then rejected as one error.
  static constexpr char32_t kSmallestOfLength[] = {0, 0, 0x80, 0x800, 0x10000, 0x200000, 0x4000000};
  if (missing_ > 0 && IsContinuation(byte)) {
    value_ = value_ << 6 | (byte & 0x3F);
    if (--missing_ > 0) return;
    const bool valid = value_ >= kSmallestOfLength[length_] && value_ <= kMaxCodePoint && !IsSurrogate(value_);
    return valid ? Emit(value_) : EmitInvalid();
  }
  // A byte that breaks a sequence is then treated as a new start, so 0xE3 0x41 gives U+FFFD and
  // "A".
  if (std::exchange(missing_, 0) > 0) EmitInvalid();

  length_ = std::countl_one(byte);
  if (length_ == 0) return Emit(byte);
  // A length of 1 is a continuation byte without a lead; above 6 are 0xFE and 0xFF.
  if (length_ == 1 || length_ > 6) return EmitInvalid();
  missing_ = length_ - 1;
  value_ = byte & (0x7F >> length_);
}

bool Utf8Encoder::EncodeCharacter(char32_t character) {
  NarrowString bytes;
  AppendUtf8(bytes, IsSurrogate(character) ? kReplacementCharacter : character);
  Emit(bytes);
  return true;
}

WideUnitDecoder::WideUnitDecoder(UnitSize size, std::optional<ByteOrder> order)
    : CharDecoder(size == UnitSize::Utf16 ? "utf-16" : "utf-32"),
      unit_size_(static_cast<size_t>(size)),
      declared_order_(order),
      order_(order) {}

ConvertResult WideUnitDecoder::Convert(std::string_view source, std::span<char16_t> destination) {
  constexpr size_t kSampleUnits = 10;
  if (!order_) {
    // Bytes kept from earlier calls count towards the sample, so input arriving one byte at a time
    // is judged once its first unit is complete. DecodeByte relies on this when it dereferences
    // order_.
    const NarrowString sample = partial_unit_ + NarrowString(source.substr(0, kSampleUnits * unit_size_));
    if (sample.size() >= unit_size_) order_ = GuessByteOrder(AsBytes(sample), unit_size_);
  }
  return CharDecoder::Convert(source, destination);
}

void WideUnitDecoder::DecodeByte(uint8_t byte) {
  partial_unit_ += static_cast<char>(byte);
  if (partial_unit_.size() < unit_size_) return;
  const auto value = static_cast<char32_t>(DecodeInteger(AsBytes(partial_unit_), *order_));
  partial_unit_.clear();

  // at_start_ must be cleared by the first unit whatever it is, so that a later U+FEFF stays in
  // the text. With a declared order even a leading one is kept.
  if (std::exchange(at_start_, false) && !declared_order_ && value == kByteOrderMark) return;
  // UTF-16 surrogates pass through, as the output is UTF-16 too.
  if (unit_size_ > 2 && (value > kMaxCodePoint || IsSurrogate(value))) return EmitInvalid();
  Emit(value);
}

void WideUnitDecoder::ResetState() {
  order_ = declared_order_;
  partial_unit_.clear();
  at_start_ = true;
}

WideUnitEncoder::WideUnitEncoder(UnitSize size)
    : CharEncoder(size == UnitSize::Utf16 ? "utf-16" : "utf-32"), size_(size) {}

bool WideUnitEncoder::EncodeCharacter(char32_t character) {
  // The mark goes out with the first character, so empty text gets none.
  if (!std::exchange(mark_written_, true)) EmitUnit(kByteOrderMark);
  if (size_ == UnitSize::Utf16) {
    for (const char16_t unit : ToUtf16(character)) EmitUnit(unit);
    return true;
  }
  if (IsSurrogate(character)) return false;
  EmitUnit(character);
  return true;
}

void WideUnitEncoder::EmitUnit(char32_t unit) {
  for (size_t i = 0; i < static_cast<size_t>(size_); ++i) Emit(unit >> (8 * i));
}

void Utf7Decoder::DecodeByte(uint8_t byte) {
  if (byte >= 0x80) return EmitInvalid();
  if (state_ == State::Direct) {
    if (byte != '+') return Emit(byte);
    state_ = State::AfterPlus;
    bits_ = bit_count_ = 0;
    return;
  }

  const int value = Base64Value(static_cast<char>(byte));
  if (value < 0) return EndRun(byte);
  state_ = State::InRun;
  // In "+AGE-" the three letters bring 18 bits: the top 16 are U+0061 and the other two are
  // padding. Fewer than 16 bits remain between calls, so the buffer cannot overflow.
  bits_ = bits_ << 6 | value;
  bit_count_ += 6;
  if (bit_count_ < 16) return;
  bit_count_ -= 16;
  Emit(bits_ >> bit_count_);
  bits_ &= (1u << bit_count_) - 1;
}

// A closing "-" is swallowed, or becomes "+" if nothing came between; another byte ends the run
// and is itself text. Bits left over that are not zero mean a cut-off unit.
void Utf7Decoder::EndRun(uint8_t byte) {
  const bool empty = std::exchange(state_, State::Direct) == State::AfterPlus;
  if (byte != '-') {
    if (bits_ != 0) ++invalid_count_;
    Emit(byte);
  } else if (empty) {
    Emit('+');
  } else if (bits_ != 0) {
    EmitInvalid();
  }
}

bool Utf7Encoder::EncodeCharacter(char32_t character) {
  if (character == '+' && !in_run_) {
    Emit("+-");
  } else if (character < 0x80 && character != '+' && character != '\\' && character != '~') {
    EndShiftSequence();
    Emit(character);
  } else {
    if (!std::exchange(in_run_, true)) {
      Emit('+');
      bit_count_ = 0;
    }
    // U+3042 gives "M" and "E" and leaves four bits, which the next unit continues or
    // EndShiftSequence pads with zeros to "I", for "+MEI-".
    for (const char16_t unit : ToUtf16(character)) {
      bits_ = bits_ << 16 | unit;
      for (bit_count_ += 16; bit_count_ >= 6; bit_count_ -= 6) Emit(Base64Letter(bits_ >> (bit_count_ - 6)));
    }
  }
  return true;
}

void Utf7Encoder::EndShiftSequence() {
  // Outside a run this does nothing, so EncodeCharacter can call it before each direct character.
  if (!std::exchange(in_run_, false)) return;
  if (bit_count_ > 0) Emit(Base64Letter(bits_ << (6 - bit_count_)));
  Emit('-');
}

}  // namespace torvi
