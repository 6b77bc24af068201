#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "foundation/strings/wide_string.h"

namespace torvi {

enum class HeaderSeparator : uint8_t { None, Space, Fold, Comma, Semicolon, CommaFold, SemicolonFold };
enum class Quoting : bool { Plain, Quoted };
enum class EncodedWordForm : uint8_t { Shortest, Q, B };

/// One value or name=value parameter of an outgoing header. It can never break out of its header line.
class HeaderValue {
 public:
  /// Cuts the name at its first white space.
  void SetName(std::string_view name);
  /// Cuts the text at an empty line, and removes NUL and every line end that is not a fold.
  void SetValue(std::string_view text, Quoting quoting = Quoting::Plain);
  /// Bytes that need no encoding are set plainly; others become one RFC 2047 encoded word.
  void SetEncodedWord(std::string_view bytes, std::string_view charset, EncodedWordForm form, Quoting quoting);
  void SetEncodedWordFromWide(WideView text, std::string_view charset, EncodedWordForm form, Quoting quoting);

  const NarrowString& Name() const { return name_; }
  bool IsEmpty() const { return name_.empty() && (!value_ || value_->empty()); }
  void WriteTo(NarrowString& output) const;

 private:
  NarrowString name_;
  std::optional<NarrowString> value_;
};

/// The values of one outgoing header.
class HeaderValueList {
 public:
  explicit HeaderValueList(HeaderSeparator separator = HeaderSeparator::Semicolon) : separator_(separator) {}

  void SetSeparator(HeaderSeparator separator) { separator_ = separator; }
  void Append(HeaderValue value) { values_.push_back(std::move(value)); }
  void AddValue(std::string_view text, Quoting quoting = Quoting::Plain);
  void AddParameter(std::string_view name, std::string_view value, Quoting quoting = Quoting::Plain);
  /// Replaces the parameter of that name, or adds it.
  void SetParameter(std::string_view name, std::string_view value, Quoting quoting = Quoting::Plain);
  /// RFC 2231: plain, quoted, continued or percent-encoded, as the value needs. A name or charset of over 8172 bytes
  /// raises STATUS_BAD_ARGUMENT.
  void AddExtendedParameter(std::string_view name, std::string_view bytes, std::string_view charset);
  void AddExtendedParameterFromWide(std::string_view name, WideView text, std::string_view charset);
  void Clear() { values_.clear(); }

  bool IsEmpty() const;
  NarrowString Text() const;

 private:
  void AddEncodedSegments(std::string_view name, std::string_view bytes, std::string_view charset);
  void AddQuotedSegments(std::string_view name, std::string_view bytes);

  std::vector<HeaderValue> values_;
  HeaderSeparator separator_;
};

}  // namespace torvi
