// How a container hands its lines and blocks to a traversal.

#include <algorithm>

#include "document/document_rendering.h"
#include "document/document_view.h"
#include "layout/boxes/inline_content_box.h"
#include "layout/boxes/list_item_marker.h"
#include "layout/content/container.h"
#include "layout/inline/line_items.h"
#include "layout/text/text_box.h"
#include "layout/traversal/traversal_object.h"
#include "style/layout_properties.h"

namespace torvi {
namespace {

/// Walks the items of one line that belong to one inline layer.
class LineWalker {
 public:
  LineWalker(TraversalObject& traversal, const Container& container, size_t line, const InlineContentBox* layer)
      : traversal_(traversal),
        container_(container),
        index_(line),
        line_(container.flow().lines()[line]),
        layer_(layer) {}

  // A line may be walked several times, once without a layer and again for an inline layer, so
  // is_first is reported just to the walk without one. When EnterLine refuses, LeaveLine is not
  // called.
  void Run() {
    const LineInfo info{container_, line_.rect, line_.is_first && !layer_, line_.ends_paragraph};
    if (!traversal_.EnterLine(info)) return;
    const std::span<const LineItem> items = container_.flow().ItemsOf(index_);
    if (line_.is_reordered && traversal_.TraverseInLogicalOrder()) {
      VisitInLogicalOrder(items);
    } else {
      Visit(items, nullptr);
    }
    traversal_.LeaveLine(info);
  }

 private:
  /// `current` is the inline layer that the items are in.
  void Visit(std::span<const LineItem> items, const InlineContentBox* current) {
    for (size_t index = 0; index < items.size() && !traversal_.IsStopped(); ++index) {
      const LineItem& item = items[index];
      if (item.kind == LineItem::Kind::InlineFragment) {
        // The count of a fragment is the number of items after it that are inside it, nested ones
        // included. For a fragment at index 2 with a count of 3, items 3 to 5 go to VisitFragment,
        // and the loop goes on at 6.
        VisitFragment(item, items.subspan(index + 1, item.count), current);
        index += item.count;
      } else if (current == layer_) {
        VisitLeaf(item);
      }
    }
  }

  /// Reordering can cut an element into several fragments, so these are visited empty, before the content.
  void VisitInLogicalOrder(std::span<const LineItem> items) {
    std::vector<const LineItem*> leaves;
    for (const LineItem& item : items) {
      if (item.kind == LineItem::Kind::InlineFragment) {
        VisitFragment(item, {}, nullptr);
      } else {
        leaves.push_back(&item);
      }
    }
    // Items of equal rank keep their order on the line.
    std::ranges::stable_sort(leaves, {}, &LineItem::logical_rank);
    for (const LineItem* leaf : leaves) {
      if (!traversal_.IsStopped()) VisitLeaf(*leaf);
    }
  }

  void VisitFragment(const LineItem& item, std::span<const LineItem> inside, const InlineContentBox* current) {
    InlineContentBox& box = *item.box->AsInlineContentBox();
    if (!traversal_.IsOnTargetPath(box)) return;
    // Such a box starts a layer of its own for what is inside it. `current` is a copy, so the
    // items after the fragment stay in the layer they were in.
    if (box.IsZElement() && !traversal_.TraverseInLogicalOrder()) current = &box;
    // Outside the wanted layer no box is entered, but that layer may start deeper down, so the
    // search goes on inside: a walk for layer B finds it within a fragment of layer A. With no
    // layer wanted, the whole fragment is left to the walks for layers.
    if (current != layer_) {
      if (layer_) Visit(inside, current);
      return;
    }
    const InlineFragment fragment{box, GetStyleOnLine(container_, line_, box), GetItemRect(container_, line_, item),
                                  item.has_left_edge, item.has_right_edge};
    if (!traversal_.EnterInlineBox(fragment)) return;
    Visit(inside, current);
    traversal_.LeaveInlineBox(fragment);
  }

  void VisitLeaf(const LineItem& item) {
    if (item.kind == LineItem::Kind::Atomic) return item.box->AsVerticalBox()->Traverse(traversal_);
    if (!traversal_.IsOnTargetPath(*item.box)) return;
    const Rect rect = GetItemRect(container_, line_, item);
    if (item.kind == LineItem::Kind::LineBreak) return traversal_.HandleLineBreak(*item.box, rect);
    VisitText(item, rect);
    if (item.ends_with_break && !traversal_.IsStopped()) {
      // The break is a rectangle of no width at the right edge of the text. It is reported even
      // when VisitText passed over the text as invisible.
      traversal_.HandleLineBreak(*item.box, {rect.Right(), rect.y, 0, rect.height});
    }
  }

  void VisitText(const LineItem& item, const Rect& rect) {
    const TraversalTextRun run{*item.box->AsTextBox(), GetStyleOnLine(container_, line_, *item.box), rect,
                               item.baseline, item.right_to_left};
    if (!run.style.IsVisible() && !traversal_.WantsInvisibleContent()) return;
    if (run.box.HasNoWords() || !traversal_.EnterTextBox(run)) return;
    // In a piece, count is a number of characters and piece_start an offset in the text of the
    // box; in other text items, count is a number of words. The piece fills its item, so it takes
    // over the item's x and width.
    if (item.kind == LineItem::Kind::Piece) {
      const TextWord& word = run.box.words()[item.first_word];
      const WideView text = word.IsTab() ? WideView() : run.box.GetText().substr(item.piece_start, item.count);
      traversal_.HandleWord(run, {word, text, item.piece_start, item.x, item.width, 0});
    } else {
      VisitWords(item, run);
    }
    traversal_.LeaveTextBox(run);
  }

  /// What the item is wider than its words and spaces went to justification, or to a hyphen.
  void VisitWords(const LineItem& item, const TraversalTextRun& run) {
    const std::span<const TextWord> words = run.box.words().subspan(item.first_word, item.count);
    // The widths stored in the box hold for its own style. When the line gives the text another
    // style object, words and spaces are measured again.
    const bool is_restyled = &run.style != &run.box.style();
    PaintDevice& device = *traversal_.rendering().GetView().GetVisualDevice();
    const int space = is_restyled ? TextBox::MeasureSpace(device, run.style) : run.box.space_width();
    const auto has_space = [&](size_t index) {
      return index + 1 == words.size() ? item.ends_with_space : words[index].has_trailing_space;
    };
    const auto width_of = [&](size_t index) -> int {
      const TextWord& word = words[index];
      // An item can begin with just the space after a word. That word then takes no width here,
      // and below it gets an offset past its characters and an empty text.
      if (index == 0 && item.starts_with_space) return 0;
      if (index + 1 == words.size() && item.ends_with_hyphen) return TextBox::MeasureHyphen(device, run.style);
      if (!is_restyled) return word.width;
      return run.box.MeasureCharacters(device, run.style, item.first_word + index, word.start, word.length);
    };

    // This loop and the one below must use the same widths and the same test for spaces, or the
    // words would not fill the item exactly.
    int64_t extra = item.width;
    int spaces = 0;
    for (size_t index = 0; index < words.size(); ++index) {
      extra -= width_of(index) + (has_space(index) ? space : 0);
      spaces += has_space(index);
    }
    const auto abuts_next = [&](size_t index) {
      if (index + 1 >= words.size() || has_space(index)) return false;
      const TextWord& here = words[index];
      const TextWord& next = words[index + 1];
      return next.kind == TextWordKind::Characters && next.fallback_font == here.fallback_font &&
             next.start == here.start + here.length;
    };
    int64_t advance = 0;
    int abutting = 0;
    for (size_t index = 0; index < words.size() && !traversal_.IsStopped(); ++index) {
      const TextWord& word = words[index];
      WordInfo info{word, run.box.GetText().substr(word.start, word.length), word.start, 0, width_of(index), 0};
      if (index == 0 && item.starts_with_space) info.offset += word.length;
      if (info.offset != word.start || (word.IsSoftHyphen() && info.width == 0)) info.text = {};
      // Along a chain of abutting words each has one fewer after it than the one before.
      if (index > 0 && abuts_next(index - 1)) {
        info.abutting = abutting - 1;
      } else {
        for (size_t next = index; abuts_next(next); ++next) ++info.abutting;
      }
      abutting = info.abutting;
      if (has_space(index)) {
        // Dividing what is left by the spaces left loses no pixel to rounding: 10 over 3 spaces
        // gives 3, then 7 / 2 = 3, then 4. The divisor can't be zero, since this space was counted
        // above.
        const int64_t share = extra / spaces--;
        extra -= share;
        info.space = SaturatePosition(space + share);
      }
      // A right-to-left run is filled from its right end. In an item at x 100 that is 60 wide, a
      // first word of 20 gets x 140; after a space of 5, a second word of 35 gets x 100.
      info.x = SaturatePosition(item.right_to_left ? item.x + item.width - advance - info.width : item.x + advance);
      advance += info.width + info.space;
      traversal_.HandleWord(run, info);
    }
  }

  TraversalObject& traversal_;
  const Container& container_;
  size_t index_;
  const LineElement& line_;
  const InlineContentBox* layer_;
};

}  // namespace

// The clip is entered before the scroll offset applies, so it stays put while the content moves,
// and the inner scope undoes the offset before LeaveClip. The list marker is outside the clip and
// is handed over even when EnterClip refuses.
void Container::Traverse(TraversalObject& traversal) {
  const bool clips = box().ClipsOverflow();
  if (!clips || traversal.EnterClip(box().GetOverflowClipRect())) {
    {
      const ScopedTranslation scrolled(traversal, -GetScrollOffset());
      TraverseFlow(traversal, nullptr);
    }
    if (clips) traversal.LeaveClip();
  }
  const ListItemMarker* marker = box().GetListItemMarker();
  if (marker && marker->IsShown() && traversal.VisitsForeground()) traversal.HandleListMarker(box(), *marker);
}

// A null `layer` asks for what is in no inline layer, and another value for the boxes and line
// items of that layer. Logical order takes the boxes of all layers in one walk.
void Container::TraverseFlow(TraversalObject& traversal, const InlineContentBox* layer) const {
  const bool is_logical = traversal.TraverseInLogicalOrder();
  // In logical order, positioned descendants are met at their place in the tree, which says little
  // about their place on the page, so then no element is skipped by its position.
  const bool sees_all = is_logical && box().tree_flags().has_z_descendants;
  const auto visit = [&](const FlowElement& element) {
    if (traversal.IsStopped()) return;
    if (element.box()) {
      if (is_logical || element.box()->GetInlineLayer() == layer) element.box()->Traverse(traversal);
      return;
    }
    if (!traversal.VisitsForeground()) return;
    // The area is read again for each line because it may shrink during the walk. A line that just
    // touches it is kept: with an area from 0 to 100, a line that starts at 100 is walked.
    const Rect area = traversal.GetLocalArea();
    const Rect bounds = sees_all ? Rect() : GetLineBounds(*this, element.line());
    if (sees_all || (bounds.y <= area.Bottom() && bounds.Bottom() >= area.y)) {
      LineWalker(traversal, *this, element.line(), layer).Run();
    }
  };

  if ((index_.IsEmpty() && !flow_in_order_) || sees_all) {
    std::ranges::for_each(flow_.elements(), visit);
    return;
  }
  const Rect area = traversal.GetLocalArea();
  const FlowElements elements = flow_.elements();
  if (flow_in_order_) {
    const auto [first, end] = FindInOrder(area.y, area.Bottom());
    for (size_t index = first; index < end; ++index) visit(elements[index]);
    return;
  }
  for (const uint32_t index : index_.Find(area.y, area.Bottom())) visit(elements[index]);
}

}  // namespace torvi
