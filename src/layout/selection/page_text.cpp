#include "layout/selection/page_text.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "document/document_rendering.h"
#include "document/html_element.h"
#include "forms/form_values.h"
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

}  // namespace

/// Where the reader puts the text. Between the nodes' characters it puts breaks, and of those it only ever changes or
/// takes back the last.
class PageText::Output {
 public:
  /// `text` is never empty.
  virtual void AddText(const TextSpan& span, WideView text) = 0;
  virtual void AddBreak(char16_t c) = 0;
  /// Replaces or drops the last character, which is a break.
  virtual void ReplaceLastBreak(char16_t c) = 0;
  virtual void DropLastBreak() = 0;
  virtual size_t Size() const = 0;
  /// A block break while there is nothing.
  virtual char16_t Last() const = 0;
  /// Whose characters came last; null before any.
  virtual const HtmlElement* LastElement() const = 0;

 protected:
  ~Output() = default;
};

/// Keeps the whole text, with each piece of it tied to its node.
class PageText::Builder final : public Output {
 public:
  explicit Builder(PageText& page) : page_(page) {}

  void AddText(const TextSpan& span, WideView text) override {
    Piece* last = page_.pieces_.empty() ? nullptr : &page_.pieces_.back();
    if (last && last->span.element == span.element && last->span.end == span.start &&
        last->End() == page_.text_.size()) {
      last->span.end = span.end;
    } else {
      page_.pieces_.push_back({span, page_.text_.size()});
    }
    page_.text_ += text;
  }
  void AddBreak(char16_t c) override { page_.text_ += c; }
  void ReplaceLastBreak(char16_t c) override { page_.text_.back() = c; }
  void DropLastBreak() override { page_.text_.pop_back(); }
  size_t Size() const override { return page_.text_.size(); }
  char16_t Last() const override { return page_.text_.empty() ? kBlockBreak : page_.text_.back(); }
  const HtmlElement* LastElement() const override {
    return page_.pieces_.empty() ? nullptr : page_.pieces_.back().span.element;
  }

 private:
  PageText& page_;
};

/// Turns the part of the text that lies in a range into plain text as the reader goes, keeping only the breaks since
/// the last characters; or only counts what it would write.
class PageText::Copier final : public Output {
 public:
  using Wanted = std::unordered_map<const HtmlElement*, TextSpan>;

  /// Without `plain`, only counts.
  Copier(const Wanted& wanted, WideString* plain) : wanted_(wanted), plain_(plain) {}

  void AddText(const TextSpan& span, WideView text) override {
    size_ += text.size();
    last_char_ = text.back();
    last_element_ = span.element;
    if (const auto found = wanted_.find(span.element); found != wanted_.end()) {
      const int start = std::max(span.start, found->second.start);
      const int end = std::min(span.end, found->second.end);
      if (start < end) {
        // The breaks before the first characters of the range are not copied, nor those after its last.
        if (std::exchange(copied_any_, true)) Put(breaks_);
        Put(text.substr(start - span.start, end - start));
      }
    }
    breaks_.clear();
  }
  void AddBreak(char16_t c) override {
    ++size_;
    breaks_ += c;
  }
  void ReplaceLastBreak(char16_t c) override {
    if (!breaks_.empty()) breaks_.back() = c;
  }
  void DropLastBreak() override {
    if (breaks_.empty()) return;
    --size_;
    breaks_.pop_back();
  }
  size_t Size() const override { return size_; }
  char16_t Last() const override {
    return !breaks_.empty() ? breaks_.back() : last_element_ ? last_char_ : kBlockBreak;
  }
  const HtmlElement* LastElement() const override { return last_element_; }

  size_t length() const { return length_; }

 private:
  void Put(WideView shown) {
    for (const char16_t c : shown) {
      if (c == kLineBreak || c == kBlockBreak) {
        Write(u'\r');
        Write(u'\n');
      } else {
        Write(c == kCellBreak ? u'\t' : c == u'\u00A0' ? u' ' : c);
      }
    }
  }
  void Write(char16_t c) {
    ++length_;
    if (plain_) plain_->push_back(c);
  }

  const Wanted& wanted_;
  WideString* const plain_;
  WideString breaks_;
  size_t size_ = 0;
  size_t length_ = 0;
  char16_t last_char_ = 0;
  const HtmlElement* last_element_ = nullptr;
  bool copied_any_ = false;
};

/// Reads the text of a document from its words and boxes.
class PageText::Reader final : public TraversalObject {
 public:
  Reader(DocumentParts& frames_doc, Output& output, Controls controls)
      : TraversalObject(frames_doc, TraversalPass::Single), output_(output), controls_(controls) {}

  bool EnterVerticalBox(VerticalBox& box) override {
    if (box.IsTableRowBox()) after_cell_ = false;
    if (box.IsTableCellBox() && after_cell_) {
      EndCell();
    } else if (!box.IsInlineBlockBox()) {
      EndBlock();
    }
    if (box.IsTableCellBox()) cell_start_ = output_.Size();
    return true;
  }

  void LeaveVerticalBox(VerticalBox& box) override {
    after_cell_ = box.IsTableCellBox();
    if (box.IsTableRowBox() && output_.Last() == kCellBreak) output_.AddBreak(kBlockBreak);
    if (!box.IsInlineBlockBox()) EndBlock();
  }

  void LeaveLine(const LineInfo&) override { line_wrapped_ = true; }

  void HandleLineBreak(LayoutBox&, const Rect&) override {
    space_.reset();
    output_.AddBreak(kLineBreak);
    ends_line_in_block_ = true;
  }

  void HandleWord(const TraversalTextRun& run, const WordInfo& word) override {
    HtmlElement* element = run.box.GetElement();
    const WideView text = word.word.IsTab() ? u"\t" : word.word.IsSoftHyphen() ? u"" : word.text;
    const int end = word.offset + static_cast<int>(text.size());
    if (!text.empty()) {
      if (line_wrapped_ && !space_) space_ = FindSwallowedSpace(*element, word);
      if (space_ && !IsBreak(output_.Last())) Append(*space_, u" ");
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
  std::optional<TextSpan> FindSwallowedSpace(HtmlElement& element, const WordInfo& word) const {
    if (IsBreak(output_.Last())) return std::nullopt;
    if (word.word.follows_space && word.offset == word.word.start && word.offset > 0) {
      return TextSpan{&element, word.offset - 1, word.offset};
    }
    const HtmlElement& previous = *output_.LastElement();
    HtmlElement* space = &previous == &element ? nullptr : FindSpaceBetween(previous, element);
    return space ? std::optional(TextSpan{space, 0, 1}) : std::nullopt;
  }

  void Append(const TextSpan& span, WideView text) {
    output_.AddText(span, text);
    ends_line_in_block_ = false;
  }

  /// A line break at the end of a block makes no line of its own.
  void EndBlock() {
    space_.reset();
    if (std::exchange(ends_line_in_block_, false)) output_.ReplaceLastBreak(kBlockBreak);
    if (!IsBreak(output_.Last())) output_.AddBreak(kBlockBreak);
  }

  /// The end of the cell before becomes the gap between the two; an empty one still takes its column.
  void EndCell() {
    if (output_.Size() > cell_start_ && output_.Last() == kBlockBreak) output_.DropLastBreak();
    output_.AddBreak(kCellBreak);
  }

  Output& output_;
  const Controls controls_;
  /// Written only when more text follows in the same paragraph.
  std::optional<TextSpan> space_;
  size_t cell_start_ = 0;
  bool after_cell_ = false;
  bool line_wrapped_ = false;
  bool ends_line_in_block_ = false;
};

Status PageText::Read(DocumentParts& frames_doc, Output& output, Controls controls, const HtmlElement* scope) {
  Reader reader(frames_doc, output, controls);
  HtmlElement* root = reader.rendering().GetDocRoot();
  if (!root) return STATUS_OK;
  reader.SetTarget(scope);
  return DocumentTraverse(reader, *root, true);
}

PageText::PageText(DocumentParts& frames_doc, Controls controls, const HtmlElement* scope) {
  Builder builder(*this);
  RecordStatusCondition(Read(frames_doc, builder, controls, scope));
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

WideString PageText::Copy(DocumentParts& frames_doc, const TextRange& range) {
  Copier::Wanted wanted;
  for (const TextSpan& span : range.GetSpans()) wanted[span.element] = span;
  Copier measure(wanted, nullptr);
  RaiseIfError(Read(frames_doc, measure, Controls::Skip, nullptr));
  WideString plain;
  plain.reserve(measure.length());
  Copier copier(wanted, &plain);
  // A copy cut short must not pass for the text.
  RaiseIfError(Read(frames_doc, copier, Controls::Skip, nullptr));
  return plain;
}

}  // namespace torvi
