/*
 * Keeps the finished flow of a block container and answers questions about it: baselines, bounds,
 * fragments and the elements that reach into a vertical range. BlockLayout does the layout itself.
 * Shifting the content afterwards moves lines and boxes in place, and then the bounds and the
 * search index have to be brought up to date. When layout is needed again, the flow and what was
 * derived from its positions are dropped together.
 */
#include "layout/content/container.h"

#include <algorithm>
#include <functional>
#include <ranges>

#include "document/html_element.h"
#include "layout/boxes/absolute_positioned_box.h"
#include "layout/boxes/list_item_marker.h"
#include "layout/content/block_layout.h"
#include "layout/content/content_widths.h"
#include "layout/inline/first_line_styles.h"
#include "layout/inline/line_items.h"
#include "style/layout_properties.h"

namespace torvi {
namespace {

/// Shorter flows are searched from end to end.
constexpr size_t kMinIndexedElements = 16;
constexpr int kCharactersPerTab = 8;

}  // namespace

Container::Container() = default;
Container::~Container() = default;

MinMaxWidths Container::ComputeMinMaxWidths(LayoutContext& context) {
  const ContentWidths measured = MeasureContentWidths(context, *this);
  content_kind_ = measured.kind;
  return measured.widths + box().GetBorderAndPadding(0).Horizontal();
}

void Container::Layout(LayoutContext& context) { BlockLayout::LayoutFormattingRoot(context, *this); }

void Container::OnNeedsLayout() {
  // The flow may point at boxes that are about to go.
  flow_.Clear();
  ForgetIndex();
  has_reusable_ = false;
  // SetContentOffset moves by the difference from this value, so it must not outlive the flow: a
  // leftover 5 would turn a wanted offset of 5 into no move at all.
  content_offset_ = 0;
}

void Container::SetFirstLineStyle(StyleRef style) {
  first_line_styles_ = style ? std::make_unique<FirstLineStyles>(box().style_ref(), std::move(style)) : nullptr;
}

// Floats are boxes and so count as content, while phantom lines and absolutely positioned boxes do
// not. A flow without elements is empty.
bool Container::IsEmpty() const {
  return std::ranges::all_of(flow_.elements(), [this](const FlowElement& element) {
    return element.box() ? element.box()->IsAbsolutePositionedBox() : flow_.lines()[element.line()].is_phantom;
  });
}

std::optional<int> Container::BaselineOf(const FlowElement& element, bool last) const {
  if (!element.box()) {
    const LineElement& line = flow_.lines()[element.line()];
    return line.is_phantom ? std::nullopt : std::optional(line.baseline);
  }
  const VerticalBox& child = *element.box();
  // Returning nothing makes the callers go on to the next element instead of giving up.
  if (child.kind() != BoxKind::Block || child.IsReplacedContent()) return std::nullopt;
  std::optional<int> baseline = last ? child.content()->GetLastBaseline() : child.content()->GetFirstBaseline();
  // Looking for the last baseline, a clipping child offers its bottom margin edge, whatever lines
  // it has: 40 high with a margin of 10 gives 50 below its top.
  if (last && child.ClipsOverflow()) baseline = child.GetHeight() + child.GetMargins().bottom;
  if (!baseline) return std::nullopt;
  // Relative positioning must not move the baseline, so its offset is taken out: a child at 30
  // that was shifted by 10, with its baseline at 12, gives 30 - 10 + 12 = 32.
  return child.rect().y - GetRelativeOffset(child, child.space().containing).y + *baseline;
}

std::optional<int> Container::GetFirstBaseline() const {
  for (const FlowElement& element : flow_.elements()) {
    if (const auto baseline = BaselineOf(element, false)) return baseline;
  }
  return std::nullopt;
}

std::optional<int> Container::GetLastBaseline() const {
  const FlowElements elements = flow_.elements();
  for (size_t index = elements.size(); index-- > 0;) {
    if (const auto baseline = BaselineOf(elements[index], true)) return baseline;
  }
  return std::nullopt;
}

std::optional<int> Container::GetBaseline() const { return box().ClipsOverflow() ? std::nullopt : GetLastBaseline(); }

int Container::GetTabSpace(int position) const {
  const int stop = std::max(kCharactersPerTab * style().average_char_width, 1);
  // A position right on a stop goes on to the next one: with stops every 56, position 56 gives 56
  // and position 60 gives 52. Negative positions count as 0, and the stop is at least 1 to keep
  // the remainder defined.
  return stop - std::max(position, 0) % stop;
}

int Container::GetSqueezePercent() const {
  int percent = 100;
  for (const FlowElement& element : flow_.elements()) {
    if (element.box()) percent = std::min(percent, element.box()->content()->GetSqueezePercent());
  }
  return percent;
}

void Container::SetContentOffset(int offset) {
  // The content already lies at the old offset, so only the difference is applied: going from 5 to
  // 8 moves everything by 3.
  const int dy = offset - std::exchange(content_offset_, offset);
  if (dy == 0) return;
  for (const FlowElement& element : flow_.elements()) {
    if (!element.box()) continue;
    if (element.box()->IsAbsolutePositionedBox()) {
      static_cast<AbsolutePositionedBox*>(element.box())->MoveStaticPosition({0, dy});
    } else {
      element.box()->MoveBy({0, dy});
    }
  }
  for (LineElement& line : flow_.lines()) {
    line.rect.y += dy;
    line.baseline += dy;
  }
  for (LineItem& item : flow_.items()) {
    item.baseline += dy;
    // Atomic boxes inside lines are not elements of the flow, so the first loop misses them.
    if (item.kind == LineItem::Kind::Atomic) item.box->AsVerticalBox()->MoveBy({0, dy});
  }
  UpdateBounds();
}

Rect Container::BoundsOf(const FlowElement& element) const {
  if (!element.box()) return GetLineBounds(*this, element.line());
  if (element.box()->IsAbsolutePositionedBox()) return {};
  return element.box()->GetBoundingRect().Offset(element.box()->rect().Origin());
}

Rect Container::ComputeContentBounds() const {
  Rect bounds;
  for (const FlowElement& element : flow_.elements()) bounds = bounds.Union(BoundsOf(element));
  if (const ListItemMarker* marker = box().GetListItemMarker()) bounds = bounds.Union(marker->rect());
  return bounds;
}

// Has to run after elements move, because the index holds their tops and bottoms as numbers. Short
// flows get neither index nor flag, ordered ones only the flag, and the others an index.
void Container::UpdateBounds() {
  box().SetContentBounds(ComputeContentBounds());
  ForgetIndex();
  const FlowElements elements = flow_.elements();
  if (elements.size() < kMinIndexedElements) return;
  flow_in_order_ = IsFlowInOrder();
  if (flow_in_order_) return;
  index_.Reserve(elements.size());
  int top = 0;
  for (const FlowElement& element : elements) {
    const bool in_flow = !element.box() || !element.box()->IsAbsolutePositionedBox();
    // An absolutely positioned box still gets an entry, so that positions in the index match those
    // in the flow. It repeats the top before it with no height.
    const Rect bounds = in_flow ? BoundsOf(element) : Rect{0, top, 0, 0};
    top = bounds.y;
    index_.Add(top, bounds.Bottom());
  }
  index_.Finish();
}

bool Container::IsFlowInOrder() const {
  Rect before;
  for (const FlowElement& element : flow_.elements()) {
    if (element.box() && element.box()->IsAbsolutePositionedBox()) return false;
    const Rect bounds = BoundsOf(element);
    // FindInOrder bisects once by bottoms and once by tops, so neither may ever go back up.
    if (bounds.y < before.y || bounds.Bottom() < before.Bottom()) return false;
    before = bounds;
  }
  return true;
}

std::pair<size_t, size_t> Container::FindInOrder(int top, int bottom) const {
  const FlowElements elements = flow_.elements();
  const auto reaches_down_to = [&](size_t index) { return BoundsOf(elements[index]).Bottom() >= top; };
  const auto starts_above = [&](size_t index) { return BoundsOf(elements[index]).y <= bottom; };
  const auto indexes = std::views::iota(size_t{0}, elements.size());
  // With elements at 0-10, 10-20 and 20-30, the range 12 to 18 gives first = 1 and end = 2. Edges
  // that only touch the range count as reaching it.
  const size_t first = *std::ranges::partition_point(indexes, std::not_fn(reaches_down_to));
  const size_t end = *std::ranges::partition_point(indexes, starts_above);
  return {first, std::max(first, end)};
}

/// The group of a long text's pieces has no fragments of its own: on each line it covers its pieces there.
std::vector<Rect> Container::GetFragmentRects(const LayoutBox& box) const {
  const bool is_text_group = box.GetElement() && box.GetElement()->type() == ElementType::TextGroup;
  std::vector<Rect> rects;
  const std::span<const LineElement> lines = flow_.lines();
  for (size_t index = 0; index < lines.size(); ++index) {
    const LineElement& line = lines[index];
    std::optional<Rect> group;
    for (const LineItem& item : flow_.ItemsOf(index)) {
      if (item.box == &box) rects.push_back(GetItemRect(*this, line, item));
      if (!is_text_group || item.box->ParentBox() != &box || item.kind == LineItem::Kind::LineBreak) continue;
      const Rect rect = GetItemRect(*this, line, item);
      group = group ? group->Union(rect) : rect;
    }
    if (group) rects.push_back(*group);
  }
  return rects;
}

}  // namespace torvi
