#pragma once

#include <algorithm>
#include <optional>
#include <span>
#include <vector>

#include "text/bidi/bidi_category.h"

namespace torvi {

class HtmlElement;

enum class BidiDirection { LeftToRight, RightToLeft };

/// A stretch of text with one resolved embedding level.
struct BidiRun {
  static constexpr int kEndMarkerLevel = 63;  ///< A run of this level, added by the caller, is never extended.

  int amount = 0;               ///< Characters or pixels, as the caller counts.
  HtmlElement* item = nullptr;  ///< The item and the start are those of the run's first segment.
  int start = 0;
  int level = 0;

  bool IsRightToLeft() const { return level % 2 != 0; }
};

/// Resolves the embedding levels of one paragraph (UAX #9), which arrives as segments of one category each.
/// A segment is added to the runs as soon as enough context has arrived.
class BidiCalculation {
 public:
  /// Without a direction, the first strong segment decides.
  BidiCalculation() = default;
  explicit BidiCalculation(BidiDirection direction, bool is_override = false) {
    SetParagraphDirection(direction, is_override);
  }

  void Reset() { *this = {}; }
  void SetParagraphDirection(BidiDirection direction, bool is_override = false);

  /// Takes the next segment in logical order. Returns the start of waiting neutrals when text that runs against the
  /// embedding direction preceded them, so that the caller must revisit what it placed from there.
  std::optional<int> BidiResolve(BidiCategory category, int amount, HtmlElement* item, int start);
  void PushEmbedding(BidiDirection direction, bool is_override);
  void PopEmbedding();
  /// Ends the paragraph, resolving whatever still waits.
  void FlushPending();

  std::vector<BidiRun>& Runs() { return runs_; }
  const std::vector<BidiRun>& Runs() const { return runs_; }
  int CurrentLevel() const { return stack_.back().level; }

 private:
  struct Embedding {
    int level = 0;
    bool is_override = false;
  };

  BidiCategory EmbeddingDirection() const;
  BidiCategory WorkingClass(BidiCategory category) const;
  void Remember(BidiCategory input);

  void ResolveStrong(BidiCategory direction, BidiRun segment);
  void ResolveNumber(BidiCategory kind, BidiRun segment);
  void HoldNeutral(const BidiRun& segment);
  void HoldWeak(BidiCategory kind, const BidiRun& segment);
  void WeakToNeutral();
  void ResolveNeutrals(BidiCategory following, bool separate = false);
  void AddRun(BidiCategory kind, BidiRun segment, bool separate = false);
  void StartLevelRun(BidiCategory direction);

  std::vector<BidiRun> runs_;
  std::vector<Embedding> stack_{Embedding{}};
  int ignored_embeddings_ = 0;
  bool direction_known_ = false;

  std::optional<BidiRun> neutrals_;
  std::optional<BidiRun> weak_;  // A number separator or terminators; they follow `neutrals_`.
  BidiCategory weak_kind_ = BidiCategory::None;
  std::optional<int> revisit_from_;

  BidiCategory last_run_class_ = BidiCategory::None;  // None when the last run must not grow.
  BidiCategory neutral_context_ = BidiCategory::None;
  BidiCategory previous_input_ = BidiCategory::None;
  BidiCategory last_strong_ = BidiCategory::None;
  bool after_european_digits_ = false;
};

/// Puts `order`, indexes of items in logical order, into visual order (UAX #9, L2): from the highest level down to 1,
/// every stretch of items at that level or above is reversed. `level_of` gives the level of the item an index names.
/// Returns the highest level.
template <class Index, class LevelOf>
int ReorderByLevels(std::span<Index> order, LevelOf level_of) {
  int highest = 0;
  for (const Index index : order) highest = std::max<int>(highest, level_of(index));
  for (int level = highest; level > 0; --level) {
    const auto reaches = [&](Index index) { return level_of(index) >= level; };
    for (auto start = order.begin(); (start = std::find_if(start, order.end(), reaches)) != order.end();) {
      const auto end = std::find_if_not(start, order.end(), reaches);
      std::reverse(start, end);
      start = end;
    }
  }
  return highest;
}

/// The indexes of `runs` from left to right.
std::vector<size_t> VisualOrder(std::span<const BidiRun> runs);

}  // namespace torvi
