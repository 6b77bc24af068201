#pragma once

#include <bitset>
#include <cstdint>
#include <limits>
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

 private:
  struct Range {
    char16_t low;
    char16_t high;
  };

  bool InRanges(char16_t c) const;

  std::vector<Range> ranges_;
  std::bitset<kEsAsciiCount> ascii_;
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
  /// The units that a match can begin with, when every match takes at least one: a search passes by the others.
  bool has_first_units = false;
  std::bitset<kEsAsciiCount> first_units;
  bool first_beyond_ascii = false;  ///< Whether some unit beyond ASCII may come first.

  bool MayStartWith(char16_t unit) const {
    return !has_first_units || (unit < kEsAsciiCount ? first_units[unit] : first_beyond_ascii);
  }
};

}  // namespace torvi
