#pragma once

#include <optional>
#include <string_view>

#include "foundation/strings/wide_string.h"

namespace torvi {

/// Content-Transfer-Encoding of a body part.
enum class TransferEncoding : uint8_t {
  SevenBit = 2,
  EightBit = 3,
  Binary = 4,
  QuotedPrintable = 5,
  Base64 = 6,
  Uuencode = 7,
};

/// Nothing for a name that no decoder knows.
std::optional<TransferEncoding> TransferEncodingFromName(std::string_view name);

/// Undoes one transfer encoding piece by piece: what cannot be decoded yet waits for the next piece.
class TransferDecoder {
 public:
  explicit TransferDecoder(TransferEncoding encoding = TransferEncoding::Binary) : encoding_(encoding) {}

  /// Appends what `input` decodes to. With `final`, an unfinished tail is decoded as well as it can be.
  void Decode(std::string_view input, bool final, NarrowString& output);
  /// The input was malformed somewhere; what could be decoded still was.
  bool HadError() const { return had_error_; }

 private:
  void DecodeQuotedPrintable(bool final, NarrowString& output);
  void DecodeBase64(bool final, NarrowString& output);
  void DecodeUuencode(bool final, NarrowString& output);
  void DecodeQuotedPrintableLine(std::string_view line, NarrowString& output);
  void DecodeUuencodedLine(std::string_view line, NarrowString& output);

  TransferEncoding encoding_;
  NarrowString pending_;
  bool had_error_ = false;
  bool uuencode_begun_ = false;
  bool uuencode_ended_ = false;
};

}  // namespace torvi
