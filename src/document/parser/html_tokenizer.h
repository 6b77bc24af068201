#pragma once

#include <span>
#include <vector>

#include "document/attributes/html_attr_entry.h"

namespace torvi {

/// One piece of HTML text. Its texts point into that text, with their character references still in them.
struct HtmlToken {
  enum class Kind : uint8_t {
    None,  ///< The text is used up, or what is left of it needs more to follow.
    Node,  ///< Text, a comment or another token whose type is that of a node that is no element.
    StartTag,
    EndTag,
  };

  explicit operator bool() const { return kind != Kind::None; }

  Kind kind = Kind::None;
  ElementType type = ElementType::Unknown;
  WideView text = {};                              ///< A tag's name, or a node's content.
  std::span<const HtmlTokenAttr> attributes = {};  ///< Good until the next token is read.
  bool self_closed = false;
};

/// Cuts HTML text into tokens. A token is given only once it is whole, so that the tokens do not depend on how the
/// text was divided on its way; in final text, anything at all is made into some token.
class HtmlTokenizer {
 public:
  static constexpr size_t kMaxAttributes = 245;

  /// What may follow the text.
  enum class Ending {
    Final,
    MoreExpected,
    /// More may follow, but a script is waiting to see what it wrote: plain text is not held back.
    Written,
    /// A script has opened the document and may write more into it, or never: markup that the text ends in waits for
    /// what follows, but plain text before it is not held back.
    Open,
  };

  /// The content of an element in which markup has no meaning.
  struct RawText {
    WideView text;
    bool has_end_tag;
  };

  void SetText(WideView text, Ending ending);
  /// How much of the text the tokens so far have taken.
  size_t position() const { return position_; }
  bool AtEnd() const { return position_ == text_.size(); }

  /// `quirks` lets "<!-->" be a comment, and an unterminated comment end at its first ">".
  HtmlToken NextToken(bool quirks);
  /// Reads up to and including the end tag of `name`. Nothing while more text is needed.
  std::optional<RawText> ScanRawText(WideView name);
  /// While ScanRawText waits for more: the content of `name` that has arrived, when there is more than `at_least` of
  /// it, up to where an end tag or a comment that hides one could begin. Taken as read.
  std::optional<WideView> TakeArrivedRawText(WideView name, size_t at_least);
  /// The next piece of what follows PLAINTEXT.
  HtmlToken TakeRest();

 private:
  enum class Quotes { Strict, EndAtTagEnd };
  static constexpr size_t npos = WideView::npos;

  bool IsFinal() const { return ending_ == Ending::Final; }
  /// Whether a PRE or LISTING start tag that the text ends in waits to see if a line break follows it. A script that
  /// waits for what it wrote is not kept waiting for it.
  bool WaitsForLineBreak() const { return ending_ == Ending::MoreExpected || ending_ == Ending::Open; }
  /// Whether a search that may run to the end of the text is still worth making.
  bool MayLookFar() const;
  size_t FindFar(WideView wanted, size_t from);
  size_t FindClose(size_t from) const;
  size_t SkipSpace(size_t index) const;
  size_t FindTextEnd() const;
  size_t FindDeclarationEnd();
  size_t MatchEndTag(size_t index, WideView name) const;

  HtmlToken Take(ElementType type, WideView content, size_t end);
  HtmlToken TakeText(size_t end, bool complete);
  HtmlToken ScanTag(bool is_end_tag);
  HtmlToken ScanComment(bool quirks);
  HtmlToken ScanDeclaration();
  HtmlToken ScanProcessingInstruction();
  /// Gives the index of the ">" that ends the tag, or npos.
  size_t ParseAttributes(size_t index, size_t limit, Quotes quotes);
  size_t ParseValue(size_t index, size_t limit, Quotes quotes, WideView& value) const;
  void AddAttribute(WideView name, WideView value);

  WideView text_;
  /// The text up to its last ">": no markup can end beyond it.
  size_t closable_size_ = 0;
  size_t position_ = 0;
  Ending ending_ = Ending::Final;
  int failed_searches_ = 0;
  std::vector<HtmlTokenAttr> attributes_;
};

}  // namespace torvi
