/*
 * Arrange turns the atoms of one line into line items, and Commit later shifts those items to
 * their final place and appends them to the container's flow lists. Arrange first settles the
 * visual order, the extent of each inline element and the starting x, then walks the atoms from
 * left to right with a stack of open elements and a pen position, x_. Vertical positions can't be
 * known until the walk ends, so items_ and placements_ grow in step, and each placement keeps an
 * alignment group and a shift. Commit relies on the state left by the latest Arrange.
 */
#include "layout/inline/line_placer.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <numeric>

#include "document/html_element.h"
#include "layout/boxes/absolute_positioned_box.h"
#include "layout/boxes/list_item_marker.h"
#include "layout/content/block_layout.h"
#include "layout/inline/first_line_styles.h"
#include "layout/layout_context.h"
#include "layout/text/text_box.h"
#include "style/layout_properties.h"
#include "text/bidi/bidi_calculation.h"

namespace torvi {
namespace {

using Kind = InlineAtom::Kind;

bool IsOdd(int level) { return level % 2 != 0; }

bool IsTextGroupBox(const LayoutBox& box) {
  return box.GetElement() && box.GetElement()->type() == ElementType::TextGroup;
}

/// Of the margin box.
VerticalExtent GetAtomicExtent(const VerticalBox& box) {
  const BoxEdges margins = box.GetMargins();
  const int height = box.GetHeight() + margins.Vertical();
  const std::optional<int> baseline = box.content()->GetBaseline();
  // Without a baseline the whole margin box stands on the line's baseline. With margins of 3 and 2
  // and a height of 20, a baseline at 15 gives 18 above and 7 below; no baseline gives 25 and 0.
  const int above = baseline ? margins.top + *baseline : height;
  return {above, height - above};
}

/// How far the baseline of a box lies below its parent's. Subscripts and superscripts move by half the box's font
/// size; a middle box has its centre a third of the font size above the parent's baseline.
int GetBaselineShift(const LayoutProperties& style, VerticalExtent extent, const LayoutProperties& parent) {
  // Positive results move down. Top and Bottom don't get here, because AlignVertically handles
  // them first.
  const VerticalAlignment& align = style.vertical_align;
  switch (align.keyword) {
    case VerticalAlign::Sub: return style.font_size / 2;
    case VerticalAlign::Super: return -(style.font_size / 2);
    case VerticalAlign::TextTop: return extent.above - parent.ascent;
    case VerticalAlign::TextBottom: return parent.descent - extent.below;
    // A box with 30 above and 0 below in a 12 unit font gets 15 - 4 - 0 = 11, so it reaches from
    // 19 above the parent's baseline to 11 below it, with its centre 4 above.
    case VerticalAlign::Middle: return extent.Height() / 2 - style.font_size / 3 - extent.below;
    default: return -align.raise;
  }
}

}  // namespace

const LayoutProperties& LinePlacer::StyleOf(const LayoutBox& box, bool on_first_line) const {
  FirstLineStyles* styles = on_first_line ? block_.container().first_line_styles() : nullptr;
  return styles ? styles->Derive(block_.context(), box.style_ref()) : box.style();
}

int LinePlacer::MeasureText(const InlineAtom& atom, bool on_first_line) const {
  PaintDevice& device = *block_.context().device;
  const LayoutProperties& style = StyleOf(*atom.box, on_first_line);
  // A space needs only the style; every other kind must belong to a text box, since its characters
  // are measured.
  if (atom.kind == Kind::Space) return TextBox::MeasureSpace(device, style);
  return atom.box->AsTextBox()->MeasureCharacters(device, style, atom.word, atom.start, atom.length);
}

int LinePlacer::Arrange(std::span<const InlineAtom> atoms, const Setting& setting) {
  atoms_ = atoms;
  setting_ = setting;
  items_.clear();
  placements_.clear();
  // Group 0 is the line's own baseline, and the first entry of open_ stands for the container.
  // That entry is never closed, so its item index is never read.
  groups_.assign(1, {});
  open_.assign(1, {});
  last_atom_ = nullptr;
  has_content_ = false;

  // The order matters: FindNodeSpans reads order_, and the walk below reads the spans and the
  // starting x.
  OrderVisually();
  FindNodeSpans();
  x_ = start_x_ = AlignHorizontally();
  const VerticalBox& owner = block_.container().box();
  // This gives the line at least the height of the container's own text. Under the quirk only a
  // first line with a list marker gets it, and other lines are as high as what they hold.
  if (!block_.context().line_height_quirk || (setting.is_first && owner.GetListItemMarker())) {
    Include({}, GetTextExtent(StyleOf(owner, setting.is_first)));
  }
  for (size_t position = 0; position < order_.size(); ++position) {
    const InlineAtom& atom = atoms_[order_[position]];
    EnterNode(atom.node, position);
    PlaceAtom(atom);
  }
  // Going back to the container closes what is still open. The position one past the end lets an
  // element whose last atom ends the line get its right edge.
  EnterNode(0, order_.size());
  return height_ = SettleGroups();
}

void LinePlacer::OrderVisually() {
  order_.resize(atoms_.size());
  std::iota(order_.begin(), order_.end(), 0);
  // Without bidi levels the reordering is skipped and the logical order stands.
  is_reordered_ = paragraph_.HasBidiLevels() &&
                  ReorderByLevels(std::span(order_), [this](uint32_t index) { return atoms_[index].bidi_level; }) > 0;
}

void LinePlacer::FindNodeSpans() {
  // The new number makes the spans of earlier lines stale, so they are reset when first touched
  // instead of being cleared for each line. Counting starts at 1, so a fresh span with number 0 is
  // stale too.
  ++line_number_;
  spans_.resize(paragraph_.node_count());
  for (size_t position = 0; position < order_.size(); ++position) {
    const InlineAtom& atom = atoms_[order_[position]];
    // An element spans the atoms of its descendants too, so each atom widens the span of all its
    // ancestors.
    for (int node = atom.node; node > 0; node = paragraph_.node(node).parent) {
      if (spans_[node].line_number != line_number_) spans_[node] = {position, position, line_number_};
      spans_[node].last = position;
    }
    // Edge atoms carry the node of the element they open or close, so only that element is marked,
    // not its ancestors.
    spans_[atom.node].opens |= atom.kind == Kind::Open;
    spans_[atom.node].closes |= atom.kind == Kind::Close;
  }
}

/// Returns where the content starts, and sets justification up.
int LinePlacer::AlignHorizontally() {
  int64_t width = 0;
  int hanging = 0;
  space_count_ = spaces_placed_ = free_space_ = 0;
  for (const InlineAtom& atom : atoms_) {
    width += atom.width;
    space_count_ += atom.kind == Kind::Space;
    // Preserved spaces at the end of a wrapped line hang: they take up width but don't count
    // against the free space. Later text or an atomic box makes them ordinary again.
    if (atom.kind == Kind::Blank && !setting_.ends_paragraph) {
      hanging += atom.width;
    } else if (atom.IsText() || atom.kind == Kind::Atomic) {
      hanging = 0;
    }
  }
  const LayoutProperties& style = block_.container().style();
  // With 100 available, an indent of 10 and atoms of 70 that end in a blank of 8, 28 is free.
  // Left-to-right content starts at 10. Right-to-left content starts at -8 + 28 = 20, so its blank
  // covers 20 to 28 and its text ends at 90, leaving the indent on the right.
  const int free = SaturatePosition(setting_.available_width - setting_.indent - width + hanging);
  const int left = style.IsRtl() ? -hanging : setting_.indent;
  const int at_start = style.IsRtl() ? left + free : left;
  // Overfull lines ignore text_align and stick out at the end side, which is the left for
  // right-to-left text.
  if (free <= 0) return at_start;
  switch (style.text_align) {
    case TextAlign::Left: return left;
    case TextAlign::Right: return left + free;
    case TextAlign::Center: return left + free / 2;
    case TextAlign::Justify:
      // Here free_space_ stays 0, which also keeps PlaceText from dividing by a space count of
      // zero.
      if (setting_.ends_paragraph || space_count_ == 0) return at_start;
      free_space_ = free;
      return left;
  }
  return left;
}

/// Closes and opens fragments until `node` is the innermost.
void LinePlacer::EnterNode(int node, size_t position) {
  if (open_.back().node == node) return;
  // The index in open_ equals the node's depth, so one comparison tells whether the node is open.
  // Going from B to its sibling C inside A recurses to A, which closes B, and then opens C. The
  // container at depth 0 ends the recursion.
  const auto depth = static_cast<size_t>(paragraph_.node(node).depth);
  if (depth < open_.size() && open_[depth].node == node) {
    while (open_.size() > depth + 1) CloseFragment(position);
    return;
  }
  EnterNode(paragraph_.node(node).parent, position);
  OpenNode(node, position);
}

void LinePlacer::OpenNode(int node, size_t position) {
  LayoutBox& box = *paragraph_.node(node).box;
  const LayoutProperties& style = StyleOf(box, setting_.is_first);
  const NodeSpan& span = spans_[node];
  // Reordering can split an element into several fragments on one line; only the leftmost may have
  // the left edge. In right-to-left text that edge is where the element closes.
  const bool has_left_edge = position == span.first && (style.IsRtl() ? span.closes : span.opens);
  const InlineEdge left = GetLeftEdge(style, block_.inner().width);
  const VerticalExtent extent = GetTextExtent(style);
  // This must come before the push to open_, since the innermost open element is taken as the
  // parent.
  const Anchor anchor = AlignVertically(style, extent);
  // Under the quirk an element adds its own text height only if it has a border or padding at a
  // side; a margin alone doesn't count.
  if (!block_.context().line_height_quirk || left.frame > 0 || GetRightEdge(style, block_.inner().width).frame > 0) {
    Include(anchor, extent);
  }

  // The pieces of one long text lie in a group that has nothing of its own to show, so its fragments would only cost
  // an item on each line of a long preformatted text.
  if (IsTextGroupBox(box)) {
    // The anchor is still needed, because the pieces inside align to it.
    open_.push_back({node, kNoItem, anchor});
    return;
  }
  // The margin lies outside the fragment and the frame inside it, so x_ moves by one before the
  // item is made and by the other after.
  if (has_left_edge) x_ = SaturatePosition(x_ + left.margin);
  open_.push_back({node, items_.size(), anchor});
  items_.push_back({.box = &box, .x = x_, .kind = LineItem::Kind::InlineFragment, .has_left_edge = has_left_edge});
  placements_.push_back({anchor, node, nullptr});
  // Words must not join an item from before this boundary, or they would fall outside the
  // fragment's item count.
  last_atom_ = nullptr;
  if (has_left_edge) x_ = SaturatePosition(x_ + left.frame);
}

/// `position` is that of the first atom after the fragment.
void LinePlacer::CloseFragment(size_t position) {
  const OpenFragment fragment = open_.back();
  open_.pop_back();
  if (fragment.item == kNoItem) return;
  LineItem& item = items_[fragment.item];
  const LayoutProperties& style = item.box->style();
  const NodeSpan& span = spans_[fragment.node];
  item.has_right_edge = position == span.last + 1 && (style.IsRtl() ? span.opens : span.closes);
  const InlineEdge right = item.has_right_edge ? GetRightEdge(style, block_.inner().width) : InlineEdge();
  // Negative margins inside can pull x_ back past the fragment's start, hence the floor of 0.
  item.width = std::max(x_ + right.frame - item.x, 0);
  // Nested items follow their fragment directly. A fragment at index 2 that closes with 6 items in
  // the list counts 3, nested fragments included.
  item.count = static_cast<uint32_t>(items_.size() - fragment.item - 1);
  x_ = SaturatePosition(x_ + right.Total());
  last_atom_ = nullptr;
}

void LinePlacer::PlaceAtom(const InlineAtom& atom) {
  const Anchor anchor = open_.back().anchor;
  switch (atom.kind) {
    // The widths of the edges are applied by OpenNode and CloseFragment.
    case Kind::Open:
    case Kind::Close:
    case Kind::Float: return;
    case Kind::Atomic: {
      const VerticalExtent extent = GetAtomicExtent(*atom.box->AsVerticalBox());
      const Anchor own = AlignVertically(atom.box->style(), extent);
      Include(own, extent);
      AddItem(LineItem::Kind::Atomic, atom, own).width = atom.width;
      x_ = SaturatePosition(x_ + atom.width);
      break;
    }
    case Kind::Break:
      // Under the quirk a break adds height only when no content was placed before it, so that an
      // empty line still has some.
      if (!block_.context().line_height_quirk || !has_content_) {
        Include(anchor, GetTextExtent(StyleOf(*atom.box, setting_.is_first)));
      }
      // A newline of preformatted text ends the words before it, which saves an item on each of its lines.
      if (ExtendsLastItem(atom) && atom.box->IsTextBox() && !IsOdd(atom.bidi_level)) {
        items_.back().ends_with_break = true;
        last_atom_ = nullptr;
        return;
      }
      AddItem(LineItem::Kind::LineBreak, atom, anchor);
      return;
    case Kind::Marker:
      if (const int ascent = atom.box->AsVerticalBox()->GetListItemMarker()->ascent();
          ascent > atom.box->style().ascent) {
        Include(anchor, {ascent, 0});
      }
      // The item only carries the position to Commit, which tells the marker and then drops the
      // item.
      AddItem(LineItem::Kind::LineBreak, atom, anchor);
      x_ += atom.width;
      break;
    case Kind::Gap:
    case Kind::Absolute:
      // Commit keeps the item of a gap but drops that of an absolute box. Neither counts as
      // content for a later break.
      AddItem(LineItem::Kind::LineBreak, atom, anchor);
      x_ += atom.width;
      return;
    default: PlaceText(atom);
  }
  has_content_ = true;
}

/// Whether the atom continues the run of words before it. In a right-to-left run atoms come last first.
bool LinePlacer::ExtendsLastItem(const InlineAtom& atom) const {
  // A non-null last_atom_ also guarantees that items_ isn't empty. The distance of 1 is measured
  // in logical order, in either direction.
  return last_atom_ && last_atom_->box == atom.box && last_atom_->bidi_level == atom.bidi_level &&
         items_.back().kind == LineItem::Kind::Words && std::abs(&atom - last_atom_) == 1;
}

void LinePlacer::PlaceText(const InlineAtom& atom) {
  int width = atom.width;
  if (atom.kind == Kind::Space && free_space_ > 0) {
    // Differences of running totals lose nothing to rounding: 10 units over 3 spaces give totals
    // of 3, 6 and 10, so the spaces grow by 3, 3 and 4.
    const auto share = [this](int spaces) { return static_cast<int>(int64_t{free_space_} * spaces / space_count_); };
    width += share(spaces_placed_ + 1) - share(spaces_placed_);
    ++spaces_placed_;
  }
  const bool is_space = atom.kind == Kind::Space;
  // A space atom has no length of its own, so it must not be compared with its word's.
  const bool is_piece =
      atom.kind == Kind::Tab || (!is_space && atom.length != atom.box->AsTextBox()->words()[atom.word].length);
  const bool is_new = is_piece || !ExtendsLastItem(atom);
  if (is_new) {
    // An extended item has the same box and thus the same extent, so only a new item needs this.
    Include(open_.back().anchor, GetTextExtent(StyleOf(*atom.box, setting_.is_first)));
    AddItem(is_piece ? LineItem::Kind::Piece : LineItem::Kind::Words, atom, open_.back().anchor);
  }
  LineItem& item = items_.back();
  // Must be worked out before first_word changes. Right-to-left words 5, 4, 3 keep 5 as the last
  // while first_word falls to 3, which gives a count of 3.
  const int last_word = is_new ? atom.word : std::max<int>(atom.word, item.first_word + item.count - 1);
  // In a right-to-left item each further atom is the new logical start; otherwise it is the new
  // logical end.
  if (is_new || item.right_to_left) {
    item.first_word = atom.word;
    item.starts_with_space = is_space;
  }
  if (is_new || !item.right_to_left) {
    item.ends_with_space = is_space;
    item.ends_with_hyphen = atom.kind == Kind::SoftHyphen && width > 0;
  }
  // Pieces count characters, other items count words.
  item.count = is_piece ? atom.length : last_word - item.first_word + 1;
  item.piece_start = atom.start;
  item.width = SaturatePosition(item.width + width);
  x_ = SaturatePosition(x_ + width);
  last_atom_ = &atom;
}

LineItem& LinePlacer::AddItem(LineItem::Kind kind, const InlineAtom& atom, Anchor anchor) {
  placements_.push_back({anchor, atom.node, &atom});
  last_atom_ = nullptr;
  // Atoms past the limit share the highest rank instead of wrapping round to low ones.
  const auto rank = static_cast<uint16_t>(std::min<ptrdiff_t>(&atom - atoms_.data(), UINT16_MAX));
  return items_.emplace_back(
      LineItem{.box = atom.box, .x = x_, .logical_rank = rank, .kind = kind, .right_to_left = IsOdd(atom.bidi_level)});
}

LinePlacer::Anchor LinePlacer::AlignVertically(const LayoutProperties& style, VerticalExtent extent) {
  const VerticalAlign keyword = style.vertical_align.keyword;
  if (keyword == VerticalAlign::Top || keyword == VerticalAlign::Bottom) {
    // The new group lets the element and its descendants be moved as one, once the height of the
    // line is known.
    groups_.push_back({.at_bottom = keyword == VerticalAlign::Bottom});
    return {groups_.size() - 1, 0};
  }
  const OpenFragment& parent = open_.back();
  const LayoutProperties& parent_style = StyleOf(*paragraph_.node(parent.node).box, setting_.is_first);
  const int shift = GetBaselineShift(style, extent, parent_style);
  // Shifts add up: a superscript of font size 10 inside one of size 12 lies at -6 - 5 = -11.
  return {parent.anchor.group, SaturatePosition(parent.anchor.shift + shift)};
}

void LinePlacer::Include(Anchor anchor, VerticalExtent extent) {
  AlignmentGroup& group = groups_[anchor.group];
  // An extent of 10 and 4 raised by 6 becomes 16 and -2. As a side can be negative, the first
  // extent replaces the group's initial one instead of being compared with it.
  const VerticalExtent moved{extent.above - anchor.shift, extent.below + anchor.shift};
  group.extent = std::exchange(group.is_empty, false) ? moved
                                                      : VerticalExtent{std::max(group.extent.above, moved.above),
                                                                       std::max(group.extent.below, moved.below)};
}

/// Gives each group its baseline below the top of the line, and returns the line's height.
int LinePlacer::SettleGroups() {
  if (setting_.is_phantom) return 0;
  VerticalExtent line = groups_.front().extent;
  // A group that is too high stretches the line away from the edge it is aligned to. A line of 10
  // and 4 with a top group of height 20 becomes 10 and 10; a bottom group of 25 then makes it 15
  // and 10.
  for (const AlignmentGroup& group : std::span(groups_).subspan(1)) {
    (group.at_bottom ? line.above : line.below) += std::max(group.extent.Height() - line.Height(), 0);
  }
  for (AlignmentGroup& group : groups_) {
    group.baseline = group.at_bottom ? line.Height() - group.extent.below : group.extent.above;
  }
  // Bottom groups may have pushed the line's baseline down, to 15 instead of 10 in that example,
  // so the loop's value for group 0 is replaced.
  groups_.front().baseline = line.above;
  return SaturateHeight(line.Height());
}

void LinePlacer::Commit(Point origin) {
  const Point top_left = block_.ToLocal(origin);
  FlowLists& list = block_.list();
  // Checked before the lists are touched, so a line that is refused leaves them as they were.
  if (list.items.size() + items_.size() > LineElement::kMaxItems) throw std::bad_alloc();
  LineElement line{.rect = {top_left.x + start_x_, top_left.y, x_ - start_x_, height_},
                   .baseline = top_left.y + groups_.front().baseline,
                   .first_item = static_cast<uint32_t>(list.items.size()),
                   .is_first = setting_.is_first,
                   .ends_paragraph = setting_.ends_paragraph,
                   .is_reordered = is_reordered_,
                   .is_phantom = setting_.is_phantom};

  // Markers and positioned boxes are not kept, so the fragments around them count their items anew.
  std::vector<uint32_t> kept_before(items_.size() + 1);
  const auto is_kept = [this](size_t index) {
    const InlineAtom* atom = placements_[index].atom;
    return !atom || (atom->kind != Kind::Marker && atom->kind != Kind::Absolute);
  };
  // Entry i is the number of kept items before index i, so a difference of two entries counts
  // those in a range.
  for (size_t index = 0; index < items_.size(); ++index) kept_before[index + 1] = kept_before[index] + is_kept(index);

  for (size_t index = 0; index < items_.size(); ++index) {
    LineItem& item = items_[index];
    const Placement& placement = placements_[index];
    const Point offset = top_left + paragraph_.GetRelativeOffset(placement.node, block_.inner());
    item.x += offset.x;
    item.baseline = offset.y + groups_[placement.anchor.group].baseline + placement.anchor.shift;
    // Comes before the check below, because the dropped items still have to report their position.
    CommitOther(item, placement, line);
    if (!is_kept(index)) continue;
    if (item.kind == LineItem::Kind::InlineFragment) {
      // A fragment at index 0 with 3 items, the first of them a marker, gets 3 - 1 = 2.
      item.count = kept_before[index + 1 + item.count] - kept_before[index + 1];
    }
    list.items.push_back(item);
  }
  // A phantom line is recorded only if it has items to keep.
  if (kept_before.back() == 0 && line.is_phantom) return;
  list.elements.push_back(FlowElement::Line(static_cast<uint32_t>(list.lines.size())));
  list.lines.push_back(line);
}

/// Tells the things that keep their own position where they are.
void LinePlacer::CommitOther(const LineItem& item, const Placement& placement, const LineElement& line) {
  if (!placement.atom) return;
  if (placement.atom->kind == Kind::Atomic) {
    VerticalBox& box = *item.box->AsVerticalBox();
    const BoxEdges margins = box.GetMargins();
    // Item positions refer to the margin box and the baseline, so the margins are added to reach
    // the box itself.
    box.SetPosition(block_.context(),
                    {item.x + margins.left, item.baseline - GetAtomicExtent(box).above + margins.top});
  } else if (placement.atom->kind == Kind::Marker) {
    item.box->AsVerticalBox()->GetListItemMarker()->SetPosition(item.x, item.baseline);
  } else if (placement.atom->kind == Kind::Absolute) {
    const Point offset = paragraph_.GetRelativeOffset(placement.node, block_.inner());
    Point position{item.x, line.rect.y + offset.y};
    // A box that was not inline belongs at the container's start edge, and below the line if
    // content comes before it in logical order, whatever the visual order is.
    if (!item.box->style().was_inline) {
      const bool rtl = block_.container().style().IsRtl();
      position.x = block_.ToLocal({rtl ? block_.ContentRight() : block_.ContentLeft(), 0}).x + offset.x;
      const auto logically_before = atoms_.first(placement.atom - atoms_.data());
      if (std::ranges::any_of(logically_before, &InlineAtom::IsContent)) position.y += line.rect.height;
    }
    block_.AddAbsolute(*static_cast<AbsolutePositionedBox*>(item.box), position);
  }
}

}  // namespace torvi
