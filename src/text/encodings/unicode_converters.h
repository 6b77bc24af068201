#pragma once

#include <optional>

#include "foundation/bytes.h"
#include "text/encodings/char_converter.h"

namespace torvi {

/// Decodes UTF-8. An overlong form, an encoded surrogate or a broken sequence gives one U+FFFD.
class Utf8Decoder final : public CharDecoder {
 public:
  Utf8Decoder() : CharDecoder("utf-8") {}
  ConvertResult Convert(std::string_view source, std::span<char16_t> destination) override;

 private:
  void DecodeByte(uint8_t byte) override;
  void ResetState() override { missing_ = 0; }
  bool HoldsPartialSequence() const override { return missing_ > 0; }

  int missing_ = 0;
  int length_ = 0;
  char32_t value_ = 0;
};

/// Encodes UTF-8. An unpaired surrogate becomes U+FFFD.
class Utf8Encoder final : public CharEncoder {
 public:
  Utf8Encoder() : CharEncoder("utf-8") {}

 private:
  bool EncodeCharacter(char32_t character) override;
  bool KeepsAscii() const override { return true; }
};

enum class UnitSize : size_t { Utf16 = 2, Utf32 = 4 };

/// Decodes UTF-16 or UTF-32. Without a byte order, it takes that of a mark, which it drops, or guesses one.
class WideUnitDecoder final : public CharDecoder {
 public:
  WideUnitDecoder(UnitSize size, std::optional<ByteOrder> order);
  ConvertResult Convert(std::string_view source, std::span<char16_t> destination) override;

 private:
  void DecodeByte(uint8_t byte) override;
  void ResetState() override;
  bool HoldsPartialSequence() const override { return !partial_unit_.empty(); }

  const size_t unit_size_;
  const std::optional<ByteOrder> declared_order_;
  std::optional<ByteOrder> order_;
  NarrowString partial_unit_;
  bool at_start_ = true;
};

/// Encodes UTF-16 or UTF-32, little-endian and after a byte-order mark.
class WideUnitEncoder final : public CharEncoder {
 public:
  explicit WideUnitEncoder(UnitSize size);

 private:
  bool EncodeCharacter(char32_t character) override;
  void EmitSubstitute() override { EncodeCharacter(kReplacementCharacter); }
  void ResetState() override { mark_written_ = false; }
  void EmitUnit(char32_t unit);

  const UnitSize size_;
  bool mark_written_ = false;
};

/// Decodes UTF-7 (RFC 2152).
class Utf7Decoder final : public CharDecoder {
 public:
  Utf7Decoder() : CharDecoder("utf-7") {}

 private:
  enum class State { Direct, AfterPlus, InRun };

  void DecodeByte(uint8_t byte) override;
  void ResetState() override { state_ = State::Direct; }
  void EndRun(uint8_t byte);

  State state_ = State::Direct;
  uint32_t bits_ = 0;
  int bit_count_ = 0;
};

/// Encodes UTF-7 (RFC 2152), always closing a run with "-".
class Utf7Encoder final : public CharEncoder {
 public:
  Utf7Encoder() : CharEncoder("utf-7") {}

 private:
  bool EncodeCharacter(char32_t character) override;
  void EndShiftSequence() override;
  void ResetState() override { in_run_ = false; }

  bool in_run_ = false;
  uint32_t bits_ = 0;
  int bit_count_ = 0;
};

}  // namespace torvi
