/*
 * Turns the segments of a paragraph into runs of one embedding level, holding back those that the
 * text before them cannot decide. BidiResolve sends explicit codes to the embedding stack and
 * passes other segments through WorkingClass to one of the Resolve or Hold methods. What is held
 * waits in weak_ and neutrals_ until a strong segment, a number, a change of level or FlushPending
 * settles it, and AddRun then writes the runs in logical order. The runs are complete only after
 * FlushPending, and only then can VisualOrder arrange the whole paragraph.
 */
#include "text/bidi/bidi_calculation.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "foundation/arithmetic.h"

namespace torvi {
namespace {

using enum BidiCategory;

constexpr int kMaxEmbeddingLevel = 61;

BidiCategory DirectionOfLevel(int level) { return level % 2 == 0 ? L : R; }

/// Rules I1 and I2.
int ResolvedLevel(BidiCategory kind, int level) {
  // Odd level 1 keeps R at 1 and lifts L and numbers to 2; even level 0 keeps L at 0, puts R at 1
  // and numbers at 2. Embeddings end at 61, so the result is at most 62 and never equals
  // kEndMarkerLevel.
  if (level % 2 != 0) return kind == R ? level : level + 1;
  return kind == L ? level : kind == R ? level + 1 : level + 2;
}

/// `first` grown by the segment that follows it.
BidiRun Joined(const std::optional<BidiRun>& first, const BidiRun& second) {
  if (!first) return second;
  BidiRun joined = *first;
  joined.amount = SaturatingAdd(joined.amount, second.amount);
  return joined;
}

}  // namespace

void BidiCalculation::SetParagraphDirection(BidiDirection direction, bool is_override) {
  stack_.front() = {direction == BidiDirection::RightToLeft ? 1 : 0, is_override};
  direction_known_ = true;
  StartLevelRun(EmbeddingDirection());
}

std::optional<int> BidiCalculation::BidiResolve(BidiCategory category, int amount, HtmlElement* item, int start) {
  if (category == PDF) {
    PopEmbedding();
    return std::nullopt;
  }
  if (IsExplicitBidiCode(category)) {
    const bool right_to_left = category == RLE || category == RLO;
    PushEmbedding(right_to_left ? BidiDirection::RightToLeft : BidiDirection::LeftToRight,
                  category == LRO || category == RLO);
    return std::nullopt;
  }

  revisit_from_.reset();
  const BidiRun segment{amount, item, start};
  switch (const BidiCategory kind = WorkingClass(category)) {
    case L:
    case R: ResolveStrong(kind, segment); break;
    case EN:
    case AN: ResolveNumber(kind, segment); break;
    case ES:
    case CS:
    case ET: HoldWeak(kind, segment); break;
    default: HoldNeutral(segment);
  }
  // Comes last, since WorkingClass must judge a segment by what preceded it. It stores the
  // original category, so that AL is still known after being resolved as R.
  Remember(category);
  return revisit_from_;
}

void BidiCalculation::PushEmbedding(BidiDirection direction, bool is_override) {
  // The next odd level for right-to-left and the next even one for left-to-right: from 1 they are
  // 3 and 2, from 2 they are 3 and 4.
  const int level = direction == BidiDirection::RightToLeft ? (CurrentLevel() + 1) | 1 : (CurrentLevel() + 2) & ~1;
  // Once one code is ignored, those nested in it are ignored too, even if their level would fit,
  // so that each PDF takes back the code it belongs to.
  if (level > kMaxEmbeddingLevel || ignored_embeddings_ > 0) {
    ++ignored_embeddings_;
    return;
  }
  // Rule X10: at a change of level, the higher level gives the direction of the boundary.
  ResolveNeutrals(DirectionOfLevel(level));
  stack_.push_back({level, is_override});
  direction_known_ = true;
  StartLevelRun(EmbeddingDirection());
}

void BidiCalculation::PopEmbedding() {
  if (ignored_embeddings_ > 0) {
    --ignored_embeddings_;
    return;
  }
  FlushPending();
  if (stack_.size() == 1) return;
  // Still the direction of the embedding being left: its level is the higher of the two, so it
  // gives the context for the text that follows. Popping first would give the outer direction.
  StartLevelRun(EmbeddingDirection());
  stack_.pop_back();
}

void BidiCalculation::FlushPending() { ResolveNeutrals(EmbeddingDirection()); }

BidiCategory BidiCalculation::EmbeddingDirection() const { return DirectionOfLevel(CurrentLevel()); }

/// What a segment counts as after the override and the rules W1 to W7, as far as the text before it decides.
BidiCategory BidiCalculation::WorkingClass(BidiCategory category) const {
  if (stack_.back().is_override) return EmbeddingDirection();
  const BidiCategory adjacent = neutrals_ || weak_ ? ON : last_run_class_;
  switch (category) {
    case None:
    case NSM: return previous_input_ == None ? ON : WorkingClass(previous_input_);
    case BN: return neutral_context_ == None || adjacent == ON ? ON : neutral_context_;
    case AL: return R;
    case EN: return last_strong_ == AL ? AN : last_strong_ == L ? L : EN;
    case ES: return adjacent == EN ? ES : ON;
    case CS: return adjacent == EN || adjacent == AN ? CS : ON;
    case ET:
      if (last_strong_ == AL) return ON;
      return after_european_digits_ ? WorkingClass(EN) : ET;
    default: return category;
  }
}

void BidiCalculation::Remember(BidiCategory input) {
  // Marks leave no trace, so a chain of them takes the class of the same base.
  if (input == None || input == NSM) return;
  previous_input_ = input;
  if (input == L || input == R || input == AL) last_strong_ = input;
  if (input != ET) after_european_digits_ = input == EN;
}

void BidiCalculation::ResolveStrong(BidiCategory direction, BidiRun segment) {
  if (!direction_known_)
    SetParagraphDirection(direction == R ? BidiDirection::RightToLeft : BidiDirection::LeftToRight);
  ResolveNeutrals(direction);
  AddRun(direction, segment);
  neutral_context_ = direction;
}

void BidiCalculation::ResolveNumber(BidiCategory kind, BidiRun segment) {
  // Rules W4 and W5: a separator between two numbers of a kind, or terminators before a European one, join it.
  if (weak_ && kind == (weak_kind_ == ET ? EN : last_run_class_))
    segment = Joined(std::exchange(weak_, std::nullopt), segment);
  // For neutrals a number counts as R on either side, hence also the context set below. In "1,2"
  // with both digits EN, the comma was held, is joined to the 2, and both then extend the run of
  // the 1.
  ResolveNeutrals(R, /*separate=*/true);
  AddRun(kind, segment);
  neutral_context_ = R;
}

void BidiCalculation::HoldNeutral(const BidiRun& segment) {
  WeakToNeutral();
  neutrals_ = Joined(neutrals_, segment);
}

void BidiCalculation::HoldWeak(BidiCategory kind, const BidiRun& segment) {
  // Only terminators pile up; a separator still held when another weak segment comes has missed
  // its second number and turns neutral.
  if (weak_kind_ != ET) WeakToNeutral();
  weak_ = Joined(weak_, segment);
  weak_kind_ = kind;
}

void BidiCalculation::WeakToNeutral() {
  if (weak_) neutrals_ = Joined(neutrals_, *weak_);
  weak_.reset();
}

/// Rules N1 and N2. Neutrals before a number always form a run of their own, even where the text before them has
/// their direction.
void BidiCalculation::ResolveNeutrals(BidiCategory following, bool separate) {
  WeakToNeutral();
  if (!neutrals_) return;
  if (neutral_context_ != None && neutral_context_ != EmbeddingDirection()) revisit_from_ = neutrals_->start;
  AddRun(neutral_context_ == following ? following : EmbeddingDirection(), *neutrals_, separate);
  neutrals_.reset();
}

void BidiCalculation::AddRun(BidiCategory kind, BidiRun segment, bool separate) {
  segment.level = ResolvedLevel(kind, CurrentLevel());
  if (!separate && kind == last_run_class_ && !runs_.empty() && runs_.back().level == segment.level)
    runs_.back() = Joined(runs_.back(), segment);
  else
    runs_.push_back(segment);
  last_run_class_ = kind;
}

void BidiCalculation::StartLevelRun(BidiCategory direction) {
  neutral_context_ = previous_input_ = last_strong_ = direction;
  last_run_class_ = None;
  after_european_digits_ = false;
}

std::vector<size_t> VisualOrder(std::span<const BidiRun> runs) {
  std::vector<size_t> order(runs.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // Levels 1, 2, 2 give the order 1, 2, 0.
  ReorderByLevels(std::span(order), [runs](size_t run) { return runs[run].level; });
  return order;
}

}  // namespace torvi
