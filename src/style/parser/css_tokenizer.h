#pragma once

#include <forward_list>
#include <vector>

#include "style/parser/css_token.h"

namespace torvi {

/// Cuts CSS text into tokens (CSS 2.1 §4.1.1). Whatever is open at the end of the text is closed there.
/// The tokens that it hands out stay valid until it is asked again, and refer to the text.
class CssTokenizer {
 public:
  explicit CssTokenizer(WideView text) : text_(text) {}

  /// The rest of the text, without the white space at its start.
  CssTokenRange ReadAll();
  /// The next rule of a sheet, so that a large sheet is never held as tokens; nothing at the end of the text.
  CssTokenRange ReadStatement();

 private:
  CssTokenRange Read(bool one_statement);
  CssToken NextToken();
  CssToken ReadNumeric();
  CssToken ReadIdentifierLike();
  CssToken ReadString(char16_t quote);
  CssToken ReadUnquotedUrl();
  CssToken SkipBadUrl();
  WideView ReadName();
  void ReadEscape(WideString& out);
  void SkipComments();
  void SkipSpace();
  void SkipOneSpace();
  bool Skip(WideView expected);

  bool AtEnd() const { return position_ >= text_.size(); }
  /// 0 beyond the end.
  char16_t At(size_t offset = 0) const { return position_ + offset < text_.size() ? text_[position_ + offset] : 0; }
  bool StartsEscape(size_t offset = 0) const;
  bool StartsIdentifier(size_t offset = 0) const;
  bool StartsNumber() const;

  WideView text_;
  size_t position_ = 0;
  std::vector<CssToken> tokens_;
  /// The texts of the tokens that are not plain pieces of the source.
  std::forward_list<WideString> decoded_;
};

}  // namespace torvi
