#pragma once

#include <optional>
#include <vector>

#include "foundation/status.h"
#include "foundation/strings/wide_string.h"
#include "layout/selection/text_range.h"

namespace torvi {

/// The text of a page as it is shown, in reading order, with the way back from each character to its node. Copying,
/// searching and widening a selection all work on it. It holds until the tree changes.
class PageText {
 public:
  /// What stands between the characters of the nodes.
  static constexpr char16_t kLineBreak = u'\u2028';
  static constexpr char16_t kBlockBreak = u'\u2029';
  static constexpr char16_t kCellBreak = u'\u001F';
  static bool IsBreak(char16_t c) { return c == kLineBreak || c == kBlockBreak || c == kCellBreak; }

  /// Whether the values of text fields are read too; a point in one has the control as its element.
  enum class Controls : bool { Skip, Include };

  /// Reflows the document if need be. With a `scope`, reads only that element.
  explicit PageText(DocumentParts& frames_doc, Controls controls = Controls::Skip, const HtmlElement* scope = nullptr);

  WideView text() const { return text_; }
  /// Where a point is in the text; nothing when its node shows none.
  std::optional<size_t> IndexOf(const SelectionPoint& point) const;
  /// The nodes' characters from `start` up to `end`.
  std::vector<TextSpan> GetSpans(size_t start, size_t end) const;
  TextRange GetRange(size_t start, size_t end) const;
  /// The part of the page's text in `range` as plain text, with CR LF between lines and blocks and a tab between the
  /// cells of a row. The page's text is read twice, to measure the copy and to fill it, and is never held whole: a
  /// long page's copy is the one large block made. Reflows the document if need be.
  static WideString Copy(DocumentParts& frames_doc, const TextRange& range);

 private:
  class Output;
  class Builder;
  class Reader;
  class Copier;

  /// Gives `output` the text of the page, or of `scope`, in reading order.
  [[nodiscard]] static Status Read(DocumentParts& frames_doc, Output& output, Controls controls,
                                   const HtmlElement* scope);

  /// Characters that follow each other both in a node and, from `index`, in the text.
  struct Piece {
    TextSpan span;
    size_t index;

    size_t End() const { return index + span.end - span.start; }
  };

  WideString text_;
  std::vector<Piece> pieces_;
};

}  // namespace torvi
