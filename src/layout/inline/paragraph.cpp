#include "layout/inline/paragraph.h"

#include <algorithm>
#include <utility>

#include "display/text/word_scanner.h"
#include "document/html_element.h"
#include "layout/boxes/list_item_marker.h"
#include "layout/content/container.h"
#include "layout/layout_context.h"
#include "layout/layout_workplace.h"
#include "layout/text/text_box.h"
#include "style/layout_properties.h"

namespace torvi {
namespace {

/// How long a run of inline content grows before it is laid out and the rest read later, at a forced break.
constexpr size_t kMostAtomsInARun = 4096;

using Kind = InlineAtom::Kind;

/// Stands for an atomic box as the last character.
constexpr char16_t kObjectReplacement = 0xFFFC;
constexpr char16_t kZeroWidthSpace = 0x200B;
constexpr char16_t kIdeographicSpace = 0x3000;

constexpr int kWordsOfFullLine = 2;

bool OffersBreak(const HtmlElement& element) { return element.IsMatchingType(ElementType::Wbr); }

/// The characters that pages put before the items of a list written as running text: middle dots, circled numbers,
/// pictographs and dingbats. On a small screen, where the line breaks between short items are dropped, such an item
/// still starts a line.
bool LeadsListItem(char16_t c) { return c == u'\u00B7' || c == u'\u30FB' || (c >= u'\u2460' && c <= u'\u27BF'); }

}  // namespace

InlineEdge GetLeftEdge(const LayoutProperties& style, int containing_width) {
  return {style.margin.left.Resolve(containing_width),
          style.border.left.width + style.padding.left.Resolve(containing_width)};
}

InlineEdge GetRightEdge(const LayoutProperties& style, int containing_width) {
  return {style.margin.right.Resolve(containing_width),
          style.border.right.width + style.padding.right.Resolve(containing_width)};
}

Paragraph::Paragraph(LayoutContext& context, Container& container, int containing_width)
    : context_(context),
      container_(container),
      containing_width_(containing_width),
      nodes_{{&container.box(), -1, 0}},
      next_(container.box().FirstChildBox()) {}

Point Paragraph::GetRelativeOffset(int node, const ContainingBlock& containing) const {
  Point offset;
  for (; node > 0; node = nodes_[node].parent) offset += torvi::GetRelativeOffset(*nodes_[node].box, containing);
  return offset;
}

VerticalBox* Paragraph::CollectNext() {
  atoms_.clear();
  content_end_ = 0;
  words_on_line_ = 0;
  last_character_ = 0;
  collapses_space_ = true;
  after_space_ = break_allowed_ = false;
  has_bidi_levels_ = container_.style().IsRtl() || container_.style().unicode_bidi == UnicodeBidi::BidiOverride;
  for (int node = current_; node > 0; node = nodes_[node].parent) {
    has_bidi_levels_ |= nodes_[node].box->style().unicode_bidi != UnicodeBidi::Normal;
  }
  const int first_node = current_;

  VerticalBox& owner = container_.box();
  VerticalBox* marked = nullptr;
  if (std::exchange(at_start_, false)) {
    marked = MarkedItem(owner);
    if (marked) Push({.box = marked, .width = marked->GetListItemMarker()->width(), .kind = Kind::Marker});
    if (LayoutBox* run_in = owner.GetRunIn()) Open(*run_in);
  }

  LayoutBox* box = nullptr;
  if (TextBox* resumed = std::exchange(resume_text_, nullptr)) AddText(*resumed, resume_word_);
  if (!IsPaused()) {
    for (box = NextBox(); box && box->kind() != BoxKind::Block; box = NextBox()) {
      AddBox(*box);
      if (IsPaused()) {
        box = nullptr;
        break;
      }
    }
  }
  VerticalBox* block = box ? box->AsVerticalBox() : nullptr;
  // A marker that would stand alone on a line before the block that opens its item starts that block's first line.
  if (marked && block && content_end_ == 1 && !owner.GetRunIn() && marked->GetListItemMarker()->HandOn(*block)) {
    atoms_.erase(atoms_.begin());
    content_end_ = 0;
  }
  has_bidi_levels_ &= context_.workplace->IsLogicalOrder() && content_end_ > 0;
  if (has_bidi_levels_) ResolveBidiLevels(first_node);
  return block;
}

VerticalBox* Paragraph::MarkedItem(VerticalBox& owner) {
  if (ListItemMarker* marker = owner.GetListItemMarker())
    return marker->IsShown() && marker->IsInside() ? &owner : nullptr;
  if (!context_.IsSingleColumn()) return nullptr;
  // The nearest list item above may have handed its marker on to this block.
  for (VerticalBox* box = owner.LayoutParent(); box; box = box->LayoutParent()) {
    if (const ListItemMarker* marker = box->GetListItemMarker()) return marker->holder() == &owner ? box : nullptr;
  }
  return nullptr;
}

LayoutBox* Paragraph::NextBox() {
  while (!next_ && current_ > 0) Close();
  LayoutBox* box = next_;
  if (box) next_ = box->NextSiblingBox();
  return box;
}

void Paragraph::AddBox(LayoutBox& box) {
  switch (box.kind()) {
    case BoxKind::Text: return AddText(*box.AsTextBox());
    case BoxKind::Inline:
      if (!box.tree_flags().runs_in) Open(box);
      return;
    case BoxKind::LineBreak: return AddLineBreak(box);
    case BoxKind::InlineBlock:
      AddContent({.box = &box, .kind = Kind::Atomic}, last_character_ != 0 && BoundaryWraps());
      last_character_ = kObjectReplacement;
      words_on_line_ = kWordsOfFullLine;
      return;
    case BoxKind::Float: return Push({.box = &box, .kind = Kind::Float});
    case BoxKind::AbsolutePositioned: return Push({.box = &box, .kind = Kind::Absolute});
    default: return;
  }
}

void Paragraph::Open(LayoutBox& box) {
  nodes_.push_back({&box, current_, nodes_[current_].depth + 1});
  current_ = static_cast<int>(nodes_.size()) - 1;
  next_ = box.FirstChildBox();
  has_bidi_levels_ |= box.style().unicode_bidi != UnicodeBidi::Normal;
  if (OffersBreak(*box.GetElement())) break_allowed_ = last_character_ != 0;
  AddEdge(Kind::Open);
}

void Paragraph::Close() {
  AddEdge(Kind::Close);
  const InlineNode& closed = nodes_[current_];
  next_ = closed.box->tree_flags().runs_in ? container_.box().FirstChildBox() : closed.box->NextSiblingBox();
  current_ = closed.parent;
  if (nodes_[current_].depth < nodes_[boundary_node_].depth) boundary_node_ = current_;
  // Text that wraps may break straight after an element that does not, as after a space.
  const bool ends_nowrap = closed.box->style().white_space == WhiteSpace::Nowrap &&
                           nodes_[current_].box->style().white_space == WhiteSpace::Normal;
  if (ends_nowrap && last_character_ != 0) last_character_ = kZeroWidthSpace;
}

void Paragraph::AddEdge(Kind kind) {
  LayoutBox& box = *nodes_[current_].box;
  const bool on_left = (kind == Kind::Open) != box.style().IsRtl();
  const InlineEdge edge =
      on_left ? GetLeftEdge(box.style(), containing_width_) : GetRightEdge(box.style(), containing_width_);
  Push({.box = &box, .width = edge.Total(), .kind = kind, .has_edge = edge.margin != 0 || edge.frame != 0});
}

void Paragraph::Push(InlineAtom atom) {
  atom.node = current_;
  atoms_.push_back(atom);
  if (atom.IsContent()) content_end_ = atoms_.size();
}

bool Paragraph::BoundaryWraps() const { return WrapsLines(nodes_[boundary_node_].box->style().white_space); }

void Paragraph::AddContent(InlineAtom atom, bool can_break_before) {
  Push(atom);
  if (can_break_before || break_allowed_ || atom.starts_line) {
    // The elements that start here go to the next line with their content.
    const size_t last = atoms_.size() - 1;
    size_t first = last;
    while (first > 0 && atoms_[first - 1].kind == Kind::Open) --first;
    atoms_[first].can_break_before = true;
    if (first != last) atoms_[first].starts_line = std::exchange(atoms_[last].starts_line, false);
  }
  boundary_node_ = current_;
  collapses_space_ = after_space_ = break_allowed_ = false;
}

void Paragraph::AddBreak(InlineAtom atom) {
  atom.kind = Kind::Break;
  words_on_line_ = 0;
  Push(atom);
  last_character_ = 0;
  collapses_space_ = true;
  after_space_ = break_allowed_ = false;
}

/// On a small screen a column of single words, as a menu is made of, becomes running text.
void Paragraph::AddLineBreak(LayoutBox& box) {
  const bool is_sparse =
      context_.IsSingleColumn() && words_on_line_ < kWordsOfFullLine && box.GetBreakClear() == Clear::None;
  if (!is_sparse) return AddBreak({.box = &box});
  words_on_line_ = 0;
  break_allowed_ = last_character_ != 0;
  if (std::exchange(collapses_space_, true)) return;
  const int gap = TextBox::MeasureSpace(*context_.device, box.style());
  Push({.box = &box, .width = gap, .kind = Kind::Gap});
}

void Paragraph::AddSpace(TextBox& text, uint16_t word) {
  if (last_character_ != 0 && WrapsLines(text.style().white_space)) break_allowed_ = true;
  if (std::exchange(collapses_space_, true)) return;
  after_space_ = true;
  Push({.box = &text, .width = text.space_width(), .word = word, .kind = Kind::Space});
}

void Paragraph::AddText(TextBox& text, uint16_t first) {
  text.EnsureWords(context_);
  has_bidi_levels_ |= text.HasBidiText();
  const bool wraps = WrapsLines(text.style().white_space);
  const WideView characters = text.GetText();
  const std::span<const TextWord> words = text.words();
  bool at_boundary = true;
  // Only the first word of a text may start a list item's line: a middle dot further on, as inside a Catalan word or
  // between items written on one line, belongs to the running text. An ideographic space that indents counts for
  // nothing.
  const auto is_indent = [&](const TextWord& word) {
    return word.length == 1 && characters[word.start] == kIdeographicSpace;
  };
  bool placed_any = std::ranges::any_of(words.first(std::min<size_t>(first, words.size())),
                                        [&](const TextWord& word) { return word.length > 0 && !is_indent(word); });
  uint16_t index = first;
  for (const TextWord& word : words.subspan(std::min<size_t>(first, words.size()))) {
    if (word.length > 0) {
      const Kind kind = word.IsTab()          ? Kind::Tab
                        : word.IsBlank()      ? Kind::Blank
                        : word.IsSoftHyphen() ? Kind::SoftHyphen
                                              : Kind::Word;
      bool can_break = word.can_break_before;
      if (std::exchange(at_boundary, false)) {
        can_break = kind == Kind::Word && !after_space_ && BoundaryWraps() &&
                    (last_character_ == kObjectReplacement || CanBreakBetween(last_character_, characters[word.start]));
      }
      const bool starts_line = context_.IsSingleColumn() && kind == Kind::Word && word.width > 0 && !placed_any &&
                               LeadsListItem(characters[word.start]);
      if (starts_line) words_on_line_ = 0;
      // An ideographic space that indents a line is no word of it.
      const bool indent = is_indent(word);
      placed_any |= !indent;
      if ((words_on_line_ == 0 || can_break || break_allowed_) && !indent)
        words_on_line_ = std::min(words_on_line_ + 1, kWordsOfFullLine);
      // Preserved spaces stay at the end of their line.
      if (kind == Kind::Blank) break_allowed_ = false;
      InlineAtom atom{&text, 0, word.width, index, word.start, word.length, kind};
      atom.starts_line = starts_line;
      AddContent(atom, can_break);
      last_character_ = characters[word.start + word.length - 1];
      break_allowed_ = wraps && kind != Kind::Word;
    }
    if (word.has_trailing_space) AddSpace(text, index);
    if (word.ends_line) AddBreak({.box = &text, .word = index});
    ++index;
    if (word.ends_line && atoms_.size() >= kMostAtomsInARun && index < words.size()) {
      resume_text_ = &text;
      resume_word_ = index;
      return;
    }
  }
}

}  // namespace torvi
