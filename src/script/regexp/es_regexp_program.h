#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "foundation/containers/ref.h"
#include "foundation/strings/wide_string.h"
#include "script/es_characters.h"

namespace torvi {

struct EsRegExpOptions {
  bool ignore_case = false;
  bool multiline = false;
  bool extended = false;  ///< White space and "#" comments in the pattern mean nothing.
};

char16_t EsRegExpFoldBeyondAscii(char16_t c);
/// Canonicalize of ECMA-262 §15.10.2.8.
inline char16_t EsRegExpFold(char16_t c) {
  if (c >= kEsAsciiCount) return EsRegExpFoldBeyondAscii(c);
  return c >= 'a' && c <= 'z' ? static_cast<char16_t>(c - ('a' - 'A')) : c;
}

/// A set of code units.
class EsRegExpClass {
 public:
  void Add(char16_t low, char16_t high) { ranges_.push_back({low, high}); }
  void Add(const EsRegExpClass& other) { ranges_.insert(ranges_.end(), other.ranges_.begin(), other.ranges_.end()); }
  /// Adds the folded form of every member.
  void AddFoldedForms();
  /// Must follow the last addition.
  void Finish(bool complement = false);

  bool Matches(char16_t c) const { return c < ascii_.size() ? ascii_[c] : InRanges(c); }
  /// Whether some member lies beyond ASCII. Must follow Finish.
  bool ReachesBeyondAscii() const { return !ranges_.empty() && ranges_.back().high >= kEsAsciiCount; }

 private:
  struct Range {
    char16_t low;
    char16_t high;
  };

  bool InRanges(char16_t c) const;

  std::vector<Range> ranges_;
  /// A byte for each ASCII unit, which reads faster than a bit.
  std::array<bool, kEsAsciiCount> ascii_{};
};

/// One step of a compiled pattern. Distances are counted from the node itself.
struct EsRegExpNode {
  enum class Kind : uint8_t {
    Char,  ///< `index` is the unit, folded when case is ignored.
    AnyChar,
    Class,  ///< `index` into the classes.
    LineStart,
    LineEnd,
    WordBoundary,
    NotWordBoundary,
    BackReference,   ///< `index` is the group.
    NamedReference,  ///< `index` into the names.
    Alternative,     ///< Goes on; on failure, continues at `distance`.
    Jump,
    OpenGroup,
    CloseGroup,
    ClearGroups,  ///< From `min` to before `max`.
    RepeatUnit,   ///< Greedily repeats the next node, which takes one unit.
    StartLoop,    ///< `index` is the loop.
    Loop,         ///< Enters the body that follows, or leaves it by `distance`.
    EndLoop,      ///< Goes back to its Loop by `distance`.
    Lookahead,    ///< Its end is followed by the node at `distance`.
    NegativeLookahead,
    EndLookahead,
    Match,
  };
  static constexpr int kUnlimited = std::numeric_limits<int>::max();

  /// Char, AnyChar and Class, which come first.
  bool TakesOneUnit() const { return kind <= Kind::Class; }

  Kind kind;
  bool greedy = true;
  /// Of a RepeatUnit: what follows it can never match once a unit it took is given back, so none is.
  bool keeps_units = false;
  /// Of an Alternative or a greedy Loop: into the program's entry sets, the units that the way or the round must take
  /// first, and cannot match without; -1 when that is not known.
  int8_t entry = -1;
  int index = 0;
  int distance = 0;
  int min = 0;
  int max = 0;
};

/// A compiled regular expression: that of ECMA-262 §15.10.1 with named groups, comments and the extended option.
struct EsRegExpProgram : RefCounted<EsRegExpProgram> {
  struct NamedGroup {
    WideString name;
    int group = 0;
  };

  /// Null for a syntax error.
  static Ref<EsRegExpProgram> Compile(WideView pattern, EsRegExpOptions options);

  EsRegExpOptions options;
  std::vector<EsRegExpNode> nodes;
  std::vector<EsRegExpClass> classes;
  std::vector<NamedGroup> names;
  int group_count = 0;  ///< They are numbered from 1.
  int loop_count = 0;
  /// A set of units that one place of a match may hold.
  class UnitSet {
   public:
    bool Has(char16_t unit) const {
      return unit < kEsAsciiCount ? (ascii_[unit / 64] >> (unit % 64)) & 1 : beyond_ascii_;
    }
    bool HasAll() const { return beyond_ascii_ && ascii_[0] == ~uint64_t{0} && ascii_[1] == ~uint64_t{0}; }
    /// How many units it holds, with any beyond ASCII counted as all of them.
    int Count() const { return beyond_ascii_ ? kAllUnits : std::popcount(ascii_[0]) + std::popcount(ascii_[1]); }
    /// The unit of a set that holds one, of ASCII.
    char16_t OnlyUnit() const {
      return static_cast<char16_t>(ascii_[0] ? std::countr_zero(ascii_[0]) : 64 + std::countr_zero(ascii_[1]));
    }
    static constexpr int kAllUnits = 1 << 16;
    void Add(char16_t unit) {
      if (unit < kEsAsciiCount)
        ascii_[unit / 64] |= uint64_t{1} << (unit % 64);
      else
        beyond_ascii_ = true;
    }
    void AddBeyondAscii() { beyond_ascii_ = true; }
    bool SharesUnitWith(const UnitSet& other) const {
      return (ascii_[0] & other.ascii_[0]) || (ascii_[1] & other.ascii_[1]) || (beyond_ascii_ && other.beyond_ascii_);
    }
    bool IsWithin(const UnitSet& other) const {
      return !(ascii_[0] & ~other.ascii_[0]) && !(ascii_[1] & ~other.ascii_[1]) &&
             (!beyond_ascii_ || other.beyond_ascii_);
    }

   private:
    uint64_t ascii_[2] = {};
    bool beyond_ascii_ = false;
  };
  /// The most places at the start of a match that a search looks at before it runs the matcher there.
  static constexpr size_t kMaxPrefix = 8;

  /// What the first units of every match that begins past the start of the subject may be, place by place; every
  /// such match takes at least that many. A search passes by the positions whose units could not begin one.
  std::vector<UnitSet> prefix;

  /// How far a search can move on from a place whose unit under the prefix's last place is this one: to where an
  /// earlier place may hold that unit, or past it. Beyond ASCII, the last entry.
  std::array<uint8_t, kEsAsciiCount + 1> prefix_skips{};
  uint8_t SkipFor(char16_t unit) const { return prefix_skips[std::min(unit, kEsAsciiCount)]; }

  /// For each unit likewise: a bit for each place of the prefix that may hold it, the first place's lowest.
  std::array<uint8_t, kEsAsciiCount + 1> prefix_places{};
  static_assert(kMaxPrefix <= 8);
  uint8_t PlacesFor(char16_t unit) const { return prefix_places[std::min(unit, kEsAsciiCount)]; }

  /// What a way or a round must begin with, for EsRegExpNode::entry.
  std::vector<UnitSet> entry_sets;
  bool MayEnter(const EsRegExpNode& node, WideView subject, int position) const {
    return node.entry < 0 ||
           (static_cast<size_t>(position) < subject.size() && entry_sets[node.entry].Has(subject[position]));
  }

  /// A unit that every match holds.
  std::optional<char16_t> required_unit;

  /// Whether no node leaves a way to go back to: every repetition takes one unit over and over and never gives one
  /// back, and there are no other ways, loops, lookaheads or references. A match at a place is then found, or not, in
  /// one pass over the nodes.
  bool straight = false;
  /// Of a straight program: whether the first node to take units is a repetition without an upper bound. When a match
  /// that began at a place fails after that repetition took the units up to some place, every later start up to that
  /// place would take the units up to it too, and fail as well.
  bool skips_run = false;
  /// Of a straight program that is only an unbounded repetition of a unit, taking at least one, with word boundaries
  /// before it or after it or neither: the node of the unit, and the ASCII units it takes; -1 for any other program.
  int lone_run = -1;
  bool boundary_before_run = false;
  bool boundary_after_run = false;
  int run_min = 0;
  int run_match_node = 0;  ///< Where the program ends.
  /// A byte for each ASCII unit, which reads faster than a bit.
  std::array<bool, kEsAsciiCount> run_units{};

  /// A place of the prefix that holds a single unit, found in the subject faster than the places are stepped
  /// through, when the last place would let a search skip little; -1 when there is none.
  int anchor_place = -1;
  char16_t anchor_unit = 0;

  /// Whether the text from `start` on, past the start of the subject, could begin a match, as far as the prefix
  /// tells.
  bool MayMatchAt(WideView subject, size_t start) const {
    if (start > subject.size() || prefix.size() > subject.size() - start) return false;
    const char16_t* units = subject.data() + start;
    for (const UnitSet& place : prefix)
      if (!place.Has(*units++)) return false;
    return true;
  }
};

}  // namespace torvi
