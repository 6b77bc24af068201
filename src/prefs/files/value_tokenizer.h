#pragma once

#include <cstdint>
#include <optional>

#include "foundation/strings/wide_string.h"

namespace torvi {

/// Reads exactly "#rrggbb" as 0x00BBGGRR.
std::optional<uint32_t> ColorFromText(WideView text);

/// Takes the comma-separated fields of an ini value one by one: tokens, quoted strings, integers and colours.
class ValueReader {
 public:
  /// A text that may be given as the id of a language string.
  struct Text {
    WideString text;
    int string_id = 0;
  };

  explicit ValueReader(WideView value) : rest_(value) {}

  bool AtEnd();
  bool NextIsQuoted();

  /// The next field as it stands, quotes included.
  WideView ReadToken();
  WideView ReadTokenNoDigits();
  /// The next field without its quotes.
  WideView ReadString();
  /// A decimal number, or "#rrggbb" as 0x00BBGGRR. Nothing at the end of the value.
  std::optional<int> ReadInteger();
  Text ReadText();

 private:
  void SkipWhiteSpace();
  WideView ScanTo(char16_t stop);

  WideView rest_;
};

/// Writes fields in the form that ValueReader reads. Empty fields at the end are dropped.
class ValueWriter {
 public:
  void WriteToken(WideView token);
  void WriteQuoted(WideView text);
  void WriteInteger(int value, bool skip_zero = false);
  /// Ends the list of fields and writes `text` between spaces.
  void WriteRaw(WideView text);

  const WideString& Text() const { return text_; }

 private:
  WideString text_;
  int pending_separators_ = 0;
};

}  // namespace torvi
