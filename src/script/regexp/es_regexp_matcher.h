#pragma once

#include <optional>

#include "script/regexp/es_regexp_program.h"

namespace torvi {

/// A stretch of the subject.
struct EsRegExpResult {
  int start = 0;
  int length = 0;

  int End() const { return start + length; }
  bool operator==(const EsRegExpResult&) const = default;
};

/// The whole match, then each group; nothing for a group that took no part.
using EsRegExpMatch = std::vector<std::optional<EsRegExpResult>>;

/// Runs a program by backtracking on a stack of its own, so that it can stop after any step and go on later.
class EsRegExpMatcher {
 public:
  enum class Outcome { Matched, Failed, Suspended };

  /// With `search`, later positions are tried too.
  void Start(const Ref<EsRegExpProgram>& program, int position, bool search) {
    if (program_ != program.get()) Adopt(program);
    // Only the ends of the groups need clearing: every other register is written on the way to any node that reads
    // it, and a register that keeps the value it is given has nothing to undo, whatever a match before left there.
    for (int group = 1; group <= program_->group_count; ++group)
      registers_[GroupRegister(group, kGroupEnd)] = kUndefined;
    stack_.clear();
    start_ = position_ = position;
    node_ = 0;
    search_ = search && searches_;
    placed_ = false;
    required_at_ = -1;
  }
  /// Every call after one Start is given the same subject.
  Outcome Run(WideView subject, int64_t budget) {
    subject_ = subject;
    if (lone_run_) return RunLoneRun(budget);
    return straight_ ? RunStraight(budget) : RunBacktracking(budget);
  }
  void GetMatch(EsRegExpMatch& match) const {
    const size_t groups = program_->group_count + 1;
    if (match.size() != groups) match.resize(groups);
    match[0] = {start_, position_ - start_};
    if (groups > 1) GetGroups(match);
  }

  /// What a search of a lone run found, small enough to come back in a register: the match; or, when the search is
  /// suspended, an empty stretch at the place to go on from, as a run takes at least one unit; or a start of kNone.
  struct RunFound {
    static constexpr int kNone = -1;
    int start;
    int length;

    Outcome GetOutcome() const {
      return start == kNone ? Outcome::Failed : length == 0 ? Outcome::Suspended : Outcome::Matched;
    }
    EsRegExpResult Place() const { return {start, length}; }
  };
  /// Searches, or with `search` false only tries `start`, for a program that is a lone run of units
  /// (EsRegExpProgram::lone_run). That needs no matcher: a run is found in one pass, and a search that is suspended
  /// keeps nothing but the place to go on from.
  static RunFound FindRun(const EsRegExpProgram& program, WideView subject, int start, bool search, int64_t budget);

 private:
  struct Backtrack {
    enum class Kind : uint8_t {
      Retry,      ///< At the node and position.
      EnterLoop,  ///< One more round of a loop that is not greedy.
      GiveBack,   ///< One unit less for a RepeatUnit, down to `limit`.
      Lookahead,
      Undo,  ///< `node` is a register and `position` its former value.
    };
    Kind kind;
    int node;
    int position;
    int limit = 0;
  };

  /// Where a run stands: the next node and the position in the subject. A run keeps it in locals, out of the
  /// members that the registers and the stack are written beside.
  struct Place {
    int node;
    int position;
  };

  void Adopt(const Ref<EsRegExpProgram>& program);
  Outcome RunBacktracking(int64_t budget);
  /// Run for a straight program, which tries each start in one pass: between starts, it stands at the first node.
  Outcome RunStraight(int64_t budget);
  /// RunStraight for a program that is a lone run of units.
  Outcome RunLoneRun(int64_t budget);
  void GetGroups(EsRegExpMatch& match) const;
  bool Step(const EsRegExpNode& node, Place& at, int64_t& budget);
  bool GoBack(Place& at);
  /// The next start of a search, or -1.
  int NextStart();
  /// The first position from `from` at which a match could begin, as far as the prefix tells; -1 when there is none.
  int FindStart(int from);
  int FindStartOfPrefix(int from);
  int FindStartByAnchor(int from) const;
  bool HasRequiredUnitFrom(int from);
  bool FindRequiredUnit(int from);
  int FindStartUnitByUnit(int from) const;
  void Restart(int start, Place& at);
  bool MatchesUnit(const EsRegExpNode& node, char16_t unit) const;
  /// Where the text of the group ends after `position`, or -1 when it is not there.
  int MatchReference(int group, int position) const;
  bool RepeatUnit(const EsRegExpNode& node, Place& at, int64_t& budget);
  int RunOfUnits(const EsRegExpNode& node, int start, int limit) const;
  void DecideLoop(const EsRegExpNode& node, Place& at);
  /// The position the lookahead began at; for a negative one, as -1 less it.
  int EndLookahead();
  bool IsWordAt(int position) const;
  void SetRegister(int index, int value);

  // Each group has registers for its start, its end and the start of the capture under way; each loop for its
  // count and the start of its round. The loops' come after all the groups'.
  static constexpr int kUndefined = -1;  ///< A register's value before anything is written in it.
  static constexpr int kGroupStart = 0, kGroupEnd = 1, kCaptureStart = 2, kRegistersPerGroup = 3;
  static constexpr int kLoopCount = 0, kRoundStart = 1, kRegistersPerLoop = 2;
  static int GroupRegister(int group, int which) { return kRegistersPerGroup * group + which; }
  int LoopRegister(int loop, int which) const {
    return GroupRegister(program_->group_count + 1, 0) + kRegistersPerLoop * loop + which;
  }
  int Length() const { return static_cast<int>(subject_.size()); }

  Ref<EsRegExpProgram> program_;
  WideView subject_;
  std::vector<int> registers_;
  std::vector<Backtrack> stack_;
  int start_ = 0;
  int position_ = 0;
  int node_ = 0;
  bool search_ = false;
  bool searches_ = false;  ///< Whether the program may match past the start, where a search looks.
  bool straight_ = false;  ///< Whether the program is straight.
  bool lone_run_ = false;  ///< Whether it is a lone run of units.
  bool placed_ = false;    ///< Whether the first position has been checked against the prefix.
  int required_at_ = -1;   ///< Where the search found the unit that every match holds, once it has looked.
  /// The last program whose search was found to move on slowly through its subject, which the next searches of the
  /// same program then read unit by unit from the first. Only compared, never followed.
  const EsRegExpProgram* slow_to_skip_ = nullptr;
};

}  // namespace torvi
