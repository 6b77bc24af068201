#pragma once

#include <string_view>

#include "foundation/strings/wide_string.h"

namespace torvi {

/// The text that separates the parts of an outgoing multipart body.
class MultipartBoundary {
 public:
  enum class Line { First, Between, Last };
  enum class Match { None, PartialAtEnd, Found };
  struct SearchResult {
    Match match;
    /// Where the match begins; the data's size without one.
    size_t position;
  };

  explicit MultipartBoundary(std::string_view text = {}) : text_(text) {}

  /// Ten dashes and 14 random letters and digits.
  static MultipartBoundary Generate();
  /// This text and 8 more random characters, for a multipart inside this one.
  MultipartBoundary GenerateNested() const;

  const NarrowString& Text() const { return text_; }
  SearchResult Search(std::string_view data) const;
  NarrowString WriteLine(Line line) const;

 private:
  NarrowString text_;
};

}  // namespace torvi
