#include "layout/selection/text_selection.h"

#include "document/tree/element_range.h"
#include "foundation/unicode/character_class.h"
#include "layout/boxes/vertical_box.h"
#include "layout/selection/page_text.h"

namespace torvi {
namespace {

/// Whether the character at `index` is no part of the unit: for a word, one that is neither a letter, a digit nor an
/// apostrophe; for a sentence, a break or the full stop that ends a word; for a block, a break.
bool IsOutsideUnit(WideView text, size_t index, SelectionUnit unit) {
  const char16_t c = text[index];
  if (unit == SelectionUnit::Word) return !UniIsAlnum(c) && !UniIsMark(c) && c != u'\'' && c != u'\u2019';
  if (PageText::IsBreak(c)) return true;
  // A full stop inside a word, as in a number or an address, ends no sentence.
  const bool ends_word = index + 1 == text.size() || UniIsSpace(text[index + 1]) || PageText::IsBreak(text[index + 1]);
  return unit == SelectionUnit::Sentence && c == u'.' && ends_word;
}

}  // namespace

TextSelection TextSelection::FromAnchorToFocus(const SelectionPoint& anchor, const SelectionPoint& focus) {
  TextSelection selection(TextRange::Between(anchor, focus));
  selection.start_moves_ = selection.range_.start != anchor;
  return selection;
}

TextSelection::Step TextSelection::SetAtPoint(DocumentParts& frames_doc, Point point) {
  const SelectionPoint found = FindNearestSelectionPoint(frames_doc, point, pending_anchor_);
  if (!found.element) {
    if (!range_.start.element && !pending_anchor_) pending_anchor_ = point;
    return {};
  }
  pending_anchor_.reset();
  if (!range_.start.element) range_ = {found, found};
  const SelectionPoint anchor = start_moves_ ? range_.end : range_.start;
  const SelectionPoint moved = start_moves_ ? range_.start : range_.end;
  range_ = TextRange::Between(anchor, found);
  start_moves_ = range_.start != anchor;
  return {TextRange::Between(moved, found), found.element};
}

void TextSelection::Expand(DocumentParts& frames_doc, SelectionUnit unit) {
  if (static_cast<int>(unit) != static_cast<int>(unit_) + 1 || !range_.start.element) return;
  const HtmlElement* block = FindElement(Ancestors(*range_.start.element), [](const HtmlElement& ancestor) {
    return ancestor.IsActual() && ancestor.layout_box() && ancestor.layout_box()->IsVerticalBox();
  });
  const PageText page(frames_doc, PageText::Controls::Skip, block);
  const std::optional<size_t> index = page.IndexOf(range_.start);
  if (!index) return;
  const WideView text = page.text();
  size_t start = *index;
  size_t end = *index;
  while (start > 0 && !IsOutsideUnit(text, start - 1, unit)) --start;
  while (end < text.size() && !IsOutsideUnit(text, end, unit)) ++end;
  while (start < end && UniIsSpace(text[start])) ++start;
  if (unit == SelectionUnit::Sentence && text.substr(end).starts_with(u'.')) ++end;
  if (start == end) return;
  range_ = page.GetRange(start, end);
  unit_ = unit;
  start_moves_ = false;
}

void TextSelection::ElementRemoved(const HtmlElement& element) {
  const bool holds_start = element.IsAncestorOf(range_.start.element);
  const bool holds_end = element.IsAncestorOf(range_.end.element);
  if (holds_start && holds_end) {
    *this = {};
  } else if (holds_start) {
    range_.start = {element.NextSibling(), 0};
  } else if (holds_end) {
    HtmlElement* before = element.Prev();
    range_.end = {before, static_cast<int>(before->GetText().size())};
  }
}

}  // namespace torvi
