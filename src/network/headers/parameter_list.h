#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "foundation/strings/wide_string.h"

namespace torvi {

/// How ParameterList splits a text. A separator inside double quotes never counts.
struct ParameterSyntax {
  std::string_view separators;
  /// False: "=" is an ordinary character and every item is a bare name.
  bool has_values = true;
  /// False: a backslash stays in a quoted text, as file paths need, but still keeps a quote from ending it.
  bool unescape = true;
};

/// `text/html; charset="utf-8"`
inline constexpr ParameterSyntax kSemicolonParameters{";"};
/// `no-cache, max-age=5`
inline constexpr ParameterSyntax kCommaParameters{","};
/// The content of a META element.
inline constexpr ParameterSyntax kCommaOrSemicolonParameters{",;"};
/// `utf-8, iso-8859-1 koi8-r`
inline constexpr ParameterSyntax kTokenList{", \t\r\n", false};
/// `"\My Documents\a b.txt"; c.txt`
inline constexpr ParameterSyntax kPathList{",; \t\r\n", false, false};

/// A name with an optional value, both trimmed and without their quotes.
struct ParameterElement {
  NarrowString name;
  std::optional<NarrowString> value;

  friend bool operator==(const ParameterElement&, const ParameterElement&) = default;

  /// The value as a whole unsigned number.
  std::optional<uint64_t> GetIntValue(int base = 10) const;
};

/// The parameters of one header value, or the lines of a header block. Names are compared without case.
class ParameterList {
 public:
  ParameterList() = default;
  /// Empty items are left out.
  static ParameterList Parse(std::string_view text, const ParameterSyntax& syntax);
  /// "Name: value" lines with folded continuations; values keep their quotes. Lines without a colon are left out.
  static ParameterList ParseHeaderBlock(std::string_view text);

  const ParameterElement* FindParameter(std::string_view name) const;
  bool Has(std::string_view name) const { return FindParameter(name) != nullptr; }
  /// The value of the first element of that name that has one; empty when there is none.
  std::string_view GetValue(std::string_view name) const;
  /// The values of all elements of that name, joined by ", ".
  std::optional<NarrowString> GetJoinedValue(std::string_view name) const;
  /// A parameter in any of its spellings: plain, RFC 2231 (`name*`, `name*0`) or an RFC 2047 encoded word.
  /// Plain bytes are UTF-8 when they are valid as that, else Latin-1.
  WideString GetDecodedValue(std::string_view name) const;

  void Add(std::string_view name, std::optional<std::string_view> value);
  void Remove(std::string_view name);

  bool empty() const { return elements_.empty(); }
  size_t size() const { return elements_.size(); }
  const ParameterElement& front() const { return elements_.front(); }
  const ParameterElement& back() const { return elements_.back(); }
  auto begin() const { return elements_.begin(); }
  auto end() const { return elements_.end(); }

  /// Same elements in the same order, names compared with their case.
  friend bool operator==(const ParameterList&, const ParameterList&) = default;

 private:
  std::vector<ParameterElement> elements_;
};

/// The names of a list held as UTF-16, such as accept-charset (kTokenList) or a file control's value (kPathList).
std::vector<WideString> SplitWideList(WideView text, const ParameterSyntax& syntax);

/// Decodes the RFC 2047 encoded words in a header text.
WideString DecodeEncodedWords(std::string_view text);

}  // namespace torvi
