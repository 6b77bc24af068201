#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "foundation/strings/wide_string.h"

namespace torvi {

/// How much of its source a conversion took and how much it produced, each in the units of that side.
struct ConvertResult {
  size_t read = 0;
  size_t written = 0;
};

/// Converts a stream of text between UTF-16 and one charset. The source may be split anywhere and the destination
/// may have any size: present again what was not read. Conversion never fails; what is wrong is replaced and counted.
class CharConverter {
 public:
  CharConverter(const CharConverter&) = delete;
  CharConverter& operator=(const CharConverter&) = delete;
  virtual ~CharConverter() = default;

  /// The canonical name of the charset on the byte side.
  std::string_view GetCharacterSet() const { return charset_; }
  /// Invalid sequences, or characters that could not be encoded, since the last Reset.
  int GetInvalidCount() const { return invalid_count_; }
  /// Prepares for another stream.
  virtual void Reset() = 0;

 protected:
  explicit CharConverter(std::string_view charset) : charset_(charset) {}

  /// The output of one source unit. That unit counts as read only when all of this has been delivered.
  template <typename Unit>
  class Spill {
   public:
    bool Empty() const { return next_ == size_; }
    void Clear() { next_ = size_ = 0; }
    void Put(Unit unit) { units_[size_++] = unit; }

    size_t DrainInto(std::span<Unit> destination) {
      size_t count = 0;
      while (count < destination.size() && !Empty()) destination[count++] = units_[next_++];
      if (Empty()) Clear();
      return count;
    }

   private:
    std::array<Unit, 64> units_;
    size_t next_ = 0;
    size_t size_ = 0;
  };

  int invalid_count_ = 0;

 private:
  NarrowString charset_;
};

/// Turns bytes into UTF-16. Invalid input becomes U+FFFD.
class CharDecoder : public CharConverter {
 public:
  virtual ConvertResult Convert(std::string_view source, std::span<char16_t> destination);
  /// Converts all of `source` and appends the text.
  void Append(std::string_view source, WideString& text);
  /// Ends the stream: a sequence that the input cut short becomes U+FFFD. Returns what that adds; the next stream
  /// starts in the initial state.
  WideString Finish();
  /// Converts a complete text.
  WideString Decode(std::string_view source);
  void Reset() final;
  /// What a broken sequence becomes: U+FFFD, unless a reader that must notice it asks for another character.
  void SetInvalidMarker(char16_t marker) { invalid_marker_ = marker; }

 protected:
  using CharConverter::CharConverter;

  /// Takes one byte and emits what it completes.
  virtual void DecodeByte(uint8_t byte) = 0;
  virtual void ResetState() {}
  /// Whether bytes of a sequence that is not complete yet are held.
  virtual bool HoldsPartialSequence() const { return false; }

  void Emit(char32_t character);
  void EmitInvalid();
  /// Emits the value of a table, in which U+FFFD marks a gap.
  void EmitMapped(char16_t value);
  bool HasUndeliveredOutput() const { return !spill_.Empty(); }

 private:
  Spill<char16_t> spill_;
  char16_t invalid_marker_ = kReplacementCharacter;
};

/// Turns UTF-16 into bytes. A call that takes its whole source leaves the output in its initial shift state.
class CharEncoder : public CharConverter {
 public:
  ConvertResult Convert(WideView source, std::span<char> destination);
  /// Converts a complete text; a high surrogate at its end counts as unpaired.
  NarrowString Encode(WideView source);
  void Reset() final;

  /// In entity mode a character that the charset lacks is written as "&#8364;" instead of "?", and is not counted.
  void SetEntityMode(bool on) { entity_mode_ = on; }
  /// The first 16 characters that could not be encoded.
  const WideString& GetUnencodableCharacters() const { return unencodable_; }

 protected:
  using CharConverter::CharConverter;

  /// Emits a character; false when the charset lacks it. A surrogate here is an unpaired one.
  virtual bool EncodeCharacter(char32_t character) = 0;
  /// Emits what returns the output to its initial shift state.
  virtual void EndShiftSequence() {}
  /// Emits what stands for a character that the charset lacks.
  virtual void EmitSubstitute() { EncodeCharacter(U'?'); }
  /// Writes each ASCII character as that one byte, and has no shift state, so runs of ASCII are copied.
  virtual bool KeepsAscii() const { return false; }
  virtual void ResetState() {}

  void Emit(uint32_t byte) { spill_.Put(static_cast<char>(byte)); }
  void Emit(std::string_view bytes);
  /// Emits the high byte of `code` and then the low one.
  void EmitPair(uint32_t code);

 private:
  void EncodeUnit(char16_t unit);
  void EncodeOrReplace(char32_t character);

  Spill<char> spill_;
  char16_t high_surrogate_ = 0;
  bool entity_mode_ = false;
  WideString unencodable_;
};

/// Null for a label that is unknown or whose charset has no converter.
std::unique_ptr<CharDecoder> CreateCharsetDecoder(std::string_view label);
/// By IANA MIB number, as WBXML names its charset.
std::unique_ptr<CharDecoder> CreateCharsetDecoderByMib(int mib);
/// The labels of UTF-16 and UTF-32 give a UTF-8 encoder unless `allow_utf16` is set.
std::unique_ptr<CharEncoder> CreateCharsetEncoder(std::string_view label, bool allow_utf16 = false);

}  // namespace torvi
