#pragma once

#include "document/html_element.h"
#include "document/parser/html_tokenizer.h"

namespace torvi {

class ElementTypeSet;

/// Builds the tree of a document, or of a fragment, from HTML text that may arrive in any number of pieces.
///
/// It implies the elements that markup leaves out and closes those that it leaves open. Misnested markup does not
/// rearrange the tree: the element that ends too early gets an aux link to the last node that belongs to it.
class HtmlTreeBuilder {
 public:
  /// Markup nested deeper than this is closed down to kDepthAfterOverflow.
  static constexpr int kMaxDepth = 250;
  static constexpr int kDepthAfterOverflow = 124;

  /// How far one call of Load came.
  struct Progress {
    size_t consumed = 0;
    HtmlElement* script = nullptr;  ///< A complete SCRIPT, to be run before the parse goes on.
    bool stopped = false;           ///< The document must be decoded anew.
  };

  /// Builds the document itself, from the profile's parse position on.
  explicit HtmlTreeBuilder(DocumentProfile& profile);
  /// Appends to `target`, as to an element of type `context`. The document is not told of the new nodes. What is
  /// `detached` will be part of no document, so anything may stand anywhere in it.
  HtmlTreeBuilder(DocumentProfile& profile, HtmlElement& target, ElementType context, bool detached);

  /// What is not consumed must be given again, with whatever has arrived since.
  Progress Load(WideView text, HtmlTokenizer::Ending ending);
  /// Ends the elements that are still open.
  void Finish();

 private:
  /// What a rule decides about a token.
  enum class Step {
    Insert,
    Done,   ///< It has been dealt with, or is dropped.
    Again,  ///< The open element has changed, and the rules apply anew.
  };
  /// How the content of the open element is read.
  enum class Content { Markup, Text, Skipped, Rest };
  enum class EndTag { Written, Implied };

  bool IsFragment() const { return target_ != nullptr; }
  bool AtBase() const { return current_ == base_; }
  ElementType TypeOf(const HtmlElement& element) const { return &element == target_ ? context_ : element.html_type(); }
  ElementType CurrentType() const { return TypeOf(*current_); }
  /// The next open element outwards; null at the base.
  HtmlElement* Outer(const HtmlElement& element) const;
  /// The innermost open element of that type that has not ended, unless one of `scopes` comes first.
  HtmlElement* FindOpen(ElementType type, const ElementTypeSet& scopes) const;
  HtmlElement* FindInScope(ElementType type) const;
  bool IsInTable() const;
  bool IsInline(ElementType type) const;
  HtmlElement* FindSection(ElementType type) const;

  void TakeUpPosition();
  void SetCurrent(HtmlElement& element);
  bool ReadToken();
  bool ReadRawText();
  Content ContentOf(const HtmlElement& element) const;

  // Where a token belongs: html_tree_rules.cpp.
  Step Place(const HtmlToken& token);
  Step PlaceNode(const HtmlToken& token);
  Step PlaceStartTag(const HtmlToken& token);
  Step Preprocess(const HtmlToken& token);
  Step CloseOpen(ElementType type);
  Step PlaceListItem(ElementType type);
  Step PlaceTable();
  Step PlaceTablePart(ElementType type);
  Step PlaceSection(const HtmlToken& token);
  Step ApplyContentRules(const HtmlToken& token);
  Step ApplyTableRules(const HtmlToken& token, const ElementTypeSet& allowed);
  Step ApplyListRules(ElementType type, const ElementTypeSet& allowed);
  Step ImplySections(const HtmlToken& token);
  Step PlaceEndTag(const HtmlToken& token);
  Step EndMatching(ElementType type, WideView name, EndTag origin);
  HtmlElement* FindEndTagMatch(ElementType type, WideView name) const;
  void MarkMisnested(HtmlElement& match, bool with_blocks_between);
  void EndCurrentForm();

  // Changing the tree.
  void Handle(const HtmlToken& token);
  void InsertToken(const HtmlToken& token);
  void InsertText(WideView text, Flags<TextOption> options, bool cdata = false);
  HtmlElement& Insert(HtmlElement& parent, std::unique_ptr<HtmlElement> node);
  bool TakesContent(const HtmlElement& element) const;
  Step Imply(ElementType type, InsertionKind kind = InsertionKind::Implied);
  Step ImplyBody(HtmlElement& html);
  void Open(HtmlElement& element);
  void End(HtmlElement& element);
  /// Ends the open element, and the misnested ones that were only waiting for it.
  void CloseCurrent();
  /// CloseCurrent for a rule. What cannot close the base of a fragment goes into it.
  Step Close();
  InsertionKind KindOf(InsertionKind kind) const {
    return IsFragment() && kind <= InsertionKind::Implied ? InsertionKind::Secondary : kind;
  }

  DocumentProfile& profile_;
  HtmlElement* const target_ = nullptr;
  const ElementType context_ = ElementType::Root;
  HtmlElement* const base_;
  const bool detached_ = false;  ///< The fragment is no part of a document, so anything may stand anywhere in it.
  HtmlTokenizer tokenizer_;
  Progress progress_;
  HtmlElement* current_;
  int depth_ = 0;
  Content content_ = Content::Markup;
  bool scripting_ = false;
  bool last_token_was_text_ = false;
  bool inside_anchor_ = false;
};

}  // namespace torvi
