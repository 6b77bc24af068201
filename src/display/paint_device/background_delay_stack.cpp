/*
 * Holds back large background fills, trims them as later painting covers them, and paints what
 * remains on demand. `Add` and `Cover` cut the new rectangle out of each waiting region, which
 * keeps the regions disjoint. The flushing methods paint records, in part or whole, and drop what
 * they painted. Nothing is painted on destruction, so `PaintAll` has to run before the records are
 * discarded.
 */
#include "display/paint_device/background_delay_stack.h"

#include "display/painter/painter.h"
#include "document/html_element.h"

namespace torvi {
namespace {

constexpr size_t kMaxPending = 9;
constexpr size_t kMaxFragments = 10;

// Only whole 8 by 8 blocks count, rectangle by rectangle: 24 by 24 gives 9 and is kept, 64 by 8
// gives 8 and is not. An empty region counts 0, so it is dropped too.
bool IsWorthKeeping(const RectList& region) {
  constexpr int kMinBlocks = 8;
  int64_t blocks = 0;
  for (const Rect& rect : region) blocks += int64_t{rect.width / 8} * (rect.height / 8);
  return blocks > kMinBlocks && region.Count() <= kMaxFragments;
}

}  // namespace

void BackgroundDelayStack::PaintRegion(const Background& background, const RectList& region) {
  for (const Rect& rect : region) {
    if (!background.tiles) {
      background.surface.FillRect(rect, background.color);
      continue;
    }
    Painter painter(background.surface);
    painter.SetClipRect(rect);
    PaintTiles(*background.tiles, background.mapping, painter);
  }
}

template <class Predicate>
void BackgroundDelayStack::PaintIf(Predicate predicate) {
  std::erase_if(records_, [&](const Record& record) {
    if (!predicate(record)) return false;
    PaintRegion(record.background, record.region);
    return true;
  });
}

void BackgroundDelayStack::Add(Background background, const Rect& rect, int max_undelayed_side) {
  if (rect.IsEmpty()) return;
  // Must come first, even when the new background is painted at once; otherwise an older record
  // would later paint over it.
  Cover(rect);
  Record record{std::move(background), {}};
  record.region.Add(rect);
  if (std::min(rect.width, rect.height) <= max_undelayed_side) return PaintRegion(record.background, record.region);
  if (records_.size() == kMaxPending) {
    PaintRegion(records_.back().background, records_.back().region);
    records_.pop_back();
  }
  records_.push_back(std::move(record));
}

void BackgroundDelayStack::Cover(const Rect& rect) {
  for (Record& record : records_) record.region.Subtract(rect);
  PaintIf([](const Record& record) { return !IsWorthKeeping(record.region); });
}

void BackgroundDelayStack::FlushIntersecting(const Rect& rect) {
  // What is left of a region waits on, however small, until the next `Cover` weighs it.
  for (Record& record : records_) PaintRegion(record.background, record.region.TakeIntersecting(rect));
  std::erase_if(records_, [](const Record& record) { return record.region.IsEmpty(); });
}

void BackgroundDelayStack::FlushForElement(const HtmlElement& element) {
  PaintIf([&](const Record& record) { return element.IsAncestorOf(record.background.owner); });
}

void BackgroundDelayStack::PaintAll() {
  PaintIf([](const Record&) { return true; });
}

}  // namespace torvi
