#include "layout/selection/page_text.h"

#include <algorithm>
#include <unordered_map>

#include "document/document_rendering.h"
#include "document/html_element.h"
#include "forms/form_value.h"
#include "foundation/core/status_condition.h"
#include "layout/content/layout_content.h"
#include "layout/text/text_box.h"
#include "layout/traversal/traversal_object.h"

namespace torvi {
namespace {

bool IsSearchableControl(const HtmlElement& element) {
  if (!element.IsMatchingType(ElementType::Input)) return element.IsMatchingType(ElementType::Textarea);
  const InputType type = element.GetInputType();
  return type == InputType::Text || type == InputType::Url || type == InputType::Email;
}

/// The white space between two texts that a wrapped line has swallowed.
HtmlElement* FindSpaceBetween(const HtmlElement& before, const HtmlElement& after) {
  for (HtmlElement* node = before.Next(); node && node != &after; node = node->Next()) {
    if (node->IsText() && node->layout_box() && !node->GetText().empty())
      return node->IsWhitespaceOnly() ? node : nullptr;
  }
  return nullptr;
}

void AppendPlain(WideString& plain, WideView shown) {
  for (const char16_t c : shown) {
    if (c == PageText::kLineBreak || c == PageText::kBlockBreak) {
      plain += u"\r\n";
    } else {
      plain += c == PageText::kCellBreak ? u'\t' : c == u'\u00A0' ? u' ' : c;
    }
  }
}

}  // namespace

/// Fills a PageText from the words and boxes of a document.
class PageText::Reader final : public TraversalObject {
 public:
  Reader(FramesDocument& frames_doc, PageText& page, Controls controls)
      : TraversalObject(frames_doc, TraversalPass::Single), page_(page), controls_(controls) {}

  bool EnterVerticalBox(VerticalBox& box) override {
    if (box.IsTableRowBox()) after_cell_ = false;
    if (box.IsTableCellBox() && after_cell_) {
      EndCell();
    } else if (!box.IsInlineBlockBox()) {
      EndBlock();
    }
    if (box.IsTableCellBox()) cell_start_ = page_.text_.size();
    return true;
  }

  void LeaveVerticalBox(VerticalBox& box) override {
    after_cell_ = box.IsTableCellBox();
    if (box.IsTableRowBox() && Last() == kCellBreak) page_.text_ += kBlockBreak;
    if (!box.IsInlineBlockBox()) EndBlock();
  }

  void LeaveLine(const LineInfo&) override { line_wrapped_ = true; }

  void HandleLineBreak(LayoutBox&, const Rect&) override {
    space_.reset();
    page_.text_ += kLineBreak;
    ends_line_in_block_ = true;
  }

  void HandleWord(const TraversalTextRun& run, const WordInfo& word) override {
    HtmlElement* element = run.box.GetElement();
    const WideView text = word.word.IsTab() ? u"\t" : word.word.IsSoftHyphen() ? u"" : word.text;
    const int end = word.offset + static_cast<int>(text.size());
    if (!text.empty()) {
      if (line_wrapped_ && !space_) space_ = FindSwallowedSpace(*element, word);
      if (space_ && !IsBreak(Last())) Append(*space_, u" ");
      space_.reset();
      Append({element, word.offset, end}, text);
      line_wrapped_ = false;
    }
    const bool ends_word = end >= word.word.start + word.word.length;
    if (ends_word && word.word.has_trailing_space && !space_) space_ = {element, end, end + 1};
  }

  void HandleReplacedContent(LayoutContent& content) override {
    HtmlElement& element = content.element();
    if (controls_ == Controls::Skip || !IsSearchableControl(element) || !element.GetFormValue()) return;
    const WideString value = element.GetFormValue()->GetValueText(element);
    EndBlock();
    if (!value.empty()) Append({&element, 0, static_cast<int>(value.size())}, value);
    EndBlock();
  }

 private:
  char16_t Last() const { return page_.text_.empty() ? kBlockBreak : page_.text_.back(); }

  std::optional<TextSpan> FindSwallowedSpace(HtmlElement& element, const WordInfo& word) const {
    if (IsBreak(Last())) return std::nullopt;
    if (word.word.follows_space && word.offset == word.word.start && word.offset > 0) {
      return TextSpan{&element, word.offset - 1, word.offset};
    }
    const HtmlElement& previous = *page_.pieces_.back().span.element;
    HtmlElement* space = &previous == &element ? nullptr : FindSpaceBetween(previous, element);
    return space ? std::optional(TextSpan{space, 0, 1}) : std::nullopt;
  }

  void Append(const TextSpan& span, WideView text) {
    Piece* last = page_.pieces_.empty() ? nullptr : &page_.pieces_.back();
    if (last && last->span.element == span.element && last->span.end == span.start &&
        last->End() == page_.text_.size()) {
      last->span.end = span.end;
    } else {
      page_.pieces_.push_back({span, page_.text_.size()});
    }
    page_.text_ += text;
    ends_line_in_block_ = false;
  }

  /// A line break at the end of a block makes no line of its own.
  void EndBlock() {
    space_.reset();
    if (std::exchange(ends_line_in_block_, false)) page_.text_.back() = kBlockBreak;
    if (!IsBreak(Last())) page_.text_ += kBlockBreak;
  }

  /// The end of the cell before becomes the gap between the two; an empty one still takes its column.
  void EndCell() {
    if (page_.text_.size() > cell_start_ && Last() == kBlockBreak) page_.text_.pop_back();
    page_.text_ += kCellBreak;
  }

  PageText& page_;
  const Controls controls_;
  /// Written only when more text follows in the same paragraph.
  std::optional<TextSpan> space_;
  size_t cell_start_ = 0;
  bool after_cell_ = false;
  bool line_wrapped_ = false;
  bool ends_line_in_block_ = false;
};

PageText::PageText(FramesDocument& frames_doc, Controls controls, const HtmlElement* scope) {
  Reader reader(frames_doc, *this, controls);
  HtmlElement* root = reader.rendering().GetDocRoot();
  if (!root) return;
  reader.SetTarget(scope);
  RecordStatusCondition(DocumentTraverse(reader, *root, true));
}

std::optional<size_t> PageText::IndexOf(const SelectionPoint& point) const {
  std::optional<size_t> index;
  for (const Piece& piece : pieces_) {
    if (piece.span.element != point.element) continue;
    if (point.offset < piece.span.end) return piece.index + std::max(point.offset - piece.span.start, 0);
    index = piece.End();
  }
  return index;
}

std::vector<TextSpan> PageText::GetSpans(size_t start, size_t end) const {
  std::vector<TextSpan> spans;
  for (auto piece = std::ranges::upper_bound(pieces_, start, {}, &Piece::End);
       piece != pieces_.end() && piece->index < end; ++piece) {
    const auto offset_of = [&](size_t index) {
      return piece->span.start + static_cast<int>(std::clamp(index, piece->index, piece->End()) - piece->index);
    };
    spans.push_back({piece->span.element, offset_of(start), offset_of(end)});
  }
  return spans;
}

TextRange PageText::GetRange(size_t start, size_t end) const {
  const std::vector<TextSpan> spans = GetSpans(start, end);
  if (spans.empty()) return {};
  return TextRange::Between({spans.front().element, spans.front().start}, {spans.back().element, spans.back().end});
}

WideString PageText::Copy(const TextRange& range) const {
  std::unordered_map<const HtmlElement*, TextSpan> wanted;
  for (const TextSpan& span : range.GetSpans()) wanted[span.element] = span;

  WideString plain;
  for (size_t i = 0; i < pieces_.size(); ++i) {
    const Piece& piece = pieces_[i];
    const auto found = wanted.find(piece.span.element);
    if (found == wanted.end()) continue;
    const int start = std::max(piece.span.start, found->second.start);
    const int end = std::min(piece.span.end, found->second.end);
    if (start >= end) continue;
    if (!plain.empty()) AppendPlain(plain, text().substr(pieces_[i - 1].End(), piece.index - pieces_[i - 1].End()));
    AppendPlain(plain, text().substr(piece.index + start - piece.span.start, end - start));
  }
  return plain;
}

}  // namespace torvi
