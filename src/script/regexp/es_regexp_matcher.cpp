#include "script/regexp/es_regexp_matcher.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#include "foundation/strings/ascii.h"
#include "script/es_characters.h"

namespace torvi {
namespace {

using Kind = EsRegExpNode::Kind;
constexpr int kUnitsPerStep = 8;

/// Where the unit first is in the text, reading a word of four units at a time.
size_t FindUnit(WideView text, char16_t unit) {
  constexpr uint64_t kLows = 0x0001'0001'0001'0001, kHighs = 0x8000'8000'8000'8000;
  const uint64_t spread = kLows * unit;
  size_t at = 0;
  for (; at + 4 <= text.size(); at += 4) {
    uint64_t word;
    std::memcpy(&word, text.data() + at, sizeof(word));
    // A unit of the word that is the one looked for is zero after the exclusive or; the test finds a zero unit.
    const uint64_t different = word ^ spread;
    if (((different - kLows) & ~different & kHighs) != 0) break;
  }
  for (; at < text.size(); ++at)
    if (text[at] == unit) return at;
  return WideView::npos;
}

}  // namespace

[[gnu::always_inline]] inline int EsRegExpMatcher::FindStart(int from) {
  const EsRegExpProgram& program = *program_;
  const size_t count = program.prefix.size();
  if (count == 0) return from <= Length() ? from : -1;
  if (count > 1) return FindStartOfPrefix(from);
  const EsRegExpProgram::UnitSet& place = program.prefix.front();
  const char16_t* const units = subject_.data();
  for (int start = from; start < Length(); ++start)
    if (place.Has(units[start])) return start;
  return -1;
}

/// Most searches run the pattern of the one before, so what depends on the pattern alone is set when it changes.
void EsRegExpMatcher::Adopt(const Ref<EsRegExpProgram>& program) {
  program_ = program;
  registers_.resize(static_cast<size_t>(LoopRegister(program_->loop_count, 0)));
  const EsRegExpNode& first = program_->nodes.front();
  searches_ = first.kind != Kind::LineStart || program_->options.multiline;
  straight_ = program_->straight;
  lone_run_ = program_->lone_run >= 0;
}

EsRegExpMatcher::Outcome EsRegExpMatcher::RunBacktracking(int64_t budget) {
  Place at{node_, position_};
  if (!placed_) {
    placed_ = true;
    // The prefix tells nothing of a match at the start of the subject, where "^" holds.
    if (start_ > 0) {
      const int found = search_ ? FindStart(start_) : program_->MayMatchAt(subject_, start_) ? start_ : -1;
      if (found < 0) return Outcome::Failed;
      if (found != start_) Restart(found, at);
    }
  }
  const EsRegExpNode* const nodes = program_->nodes.data();
  const char16_t* const units = subject_.data();
  const int length = Length();
  Outcome outcome = Outcome::Suspended;
  for (; budget > 0; --budget) {
    const EsRegExpNode& node = nodes[at.node++];
    if (node.TakesOneUnit()) {
      if (at.position < length && MatchesUnit(node, units[at.position])) {
        ++at.position;
        continue;
      }
    } else if (node.kind == Kind::Match) {
      outcome = Outcome::Matched;
      break;
    } else if (Step(node, at, budget)) {
      continue;
    }
    if (GoBack(at)) continue;
    if (const int next = NextStart(); next >= 0) {
      Restart(next, at);
    } else {
      outcome = Outcome::Failed;
      break;
    }
  }
  node_ = at.node;
  position_ = at.position;
  return outcome;
}

/// The units of \\w, all of them ASCII.
constexpr auto kWordUnits = [] {
  std::array<bool, kEsAsciiCount> word{};
  for (char16_t unit = 0; unit < kEsAsciiCount; ++unit) word[unit] = IsAsciiAlphanumeric(unit) || unit == '_';
  return word;
}();

/// Each start is tried by one pass over the nodes, all of it in locals, and a start that failed is followed by the
/// next that the prefix lets begin a match.
EsRegExpMatcher::Outcome EsRegExpMatcher::RunStraight(int64_t budget) {
  const EsRegExpProgram& program = *program_;
  const EsRegExpNode* const nodes = program.nodes.data();
  const int node_count = static_cast<int>(program.nodes.size());
  const char16_t* const units = subject_.data();
  const int length = Length();
  const bool multiline = program.options.multiline;
  const auto is_word = [](char16_t unit) { return unit < kEsAsciiCount && kWordUnits[unit]; };
  const auto at_boundary = [&](int at) {
    return (at > 0 && is_word(units[at - 1])) != (at < length && is_word(units[at]));
  };
  int start = start_;
  if (!placed_) {
    placed_ = true;
    // The prefix tells nothing of a match at the start of the subject, where "^" holds.
    if (start > 0) start = search_ ? FindStart(start) : program.MayMatchAt(subject_, start) ? start : -1;
  }
  while (start >= 0) {
    int position = start, run_end = -1;
    for (const EsRegExpNode* node = nodes;; ++node) {
      switch (node->kind) {
        case Kind::Char:
        case Kind::AnyChar:
        case Kind::Class:
          if (position >= length || !MatchesUnit(*node, units[position])) goto failed;
          ++position;
          continue;
        case Kind::RepeatUnit: {
          const int from = position;
          position = RunOfUnits(node[1], from, from + std::min(node->max, length - from));
          if (run_end < 0) run_end = position;
          if (position - from < node->min) goto failed;
          ++node;
          continue;
        }
        case Kind::LineStart:
          if (position == 0 || (multiline && EsIsLineTerminator(units[position - 1]))) continue;
          goto failed;
        case Kind::LineEnd:
          if (position == length || (multiline && EsIsLineTerminator(units[position]))) continue;
          goto failed;
        case Kind::WordBoundary:
          if (!at_boundary(position)) goto failed;
          continue;
        case Kind::NotWordBoundary:
          if (at_boundary(position)) goto failed;
          continue;
        case Kind::OpenGroup: registers_[GroupRegister(node->index, kCaptureStart)] = position; continue;
        case Kind::CloseGroup:
          registers_[GroupRegister(node->index, kGroupStart)] = registers_[GroupRegister(node->index, kCaptureStart)];
          registers_[GroupRegister(node->index, kGroupEnd)] = position;
          continue;
        default:
          start_ = start;
          node_ = node_count - 1;
          position_ = position;
          return Outcome::Matched;
      }
    }
  failed:
    // What a start that failed wrote in the registers of groups is written again by any start that matches, as every
    // group of a straight program takes part in each match.
    budget -= node_count + static_cast<unsigned>(std::max(run_end - start, 0)) / kUnitsPerStep;
    const int from = program.skips_run && run_end > start ? run_end + 1 : start + 1;
    start_ = start;
    start = search_ && from <= length ? FindStart(from) : -1;
    if (start < 0 || !HasRequiredUnitFrom(start)) break;
    if (budget <= 0) {
      start_ = position_ = start;
      node_ = 0;
      return Outcome::Suspended;
    }
  }
  return Outcome::Failed;
}

namespace {

/// Whether the unit of a lone run takes a unit beyond ASCII, where its table does not reach. Out of the loops that read
/// the run, which seldom meet one.
[[gnu::noinline]] bool RunTakesBeyondAscii(const EsRegExpProgram& program, char16_t unit) {
  const EsRegExpNode& node = program.nodes[program.lone_run];
  if (node.kind == Kind::AnyChar) return !EsIsLineTerminator(unit);
  if (program.options.ignore_case) unit = EsRegExpFold(unit);
  return node.kind == Kind::Char ? unit == node.index : program.classes[node.index].Matches(unit);
}

}  // namespace

/// The first unit of the run is looked for, then the run's end, and the boundaries are tested at its two ends. A start
/// whose boundary before fails is followed by the next place; a run that fails after it by the place past its end.
EsRegExpMatcher::RunFound EsRegExpMatcher::FindRun(const EsRegExpProgram& program, WideView subject, int start,
                                                   bool search, int64_t budget) {
  const char16_t* const units = subject.data();
  const int length = static_cast<int>(subject.size());
  const bool* const taken = program.run_units.data();
  const auto takes = [&](char16_t c) { return c < kEsAsciiCount ? taken[c] : RunTakesBeyondAscii(program, c); };
  const auto is_word = [](char16_t c) { return c < kEsAsciiCount && kWordUnits[c]; };
  while (true) {
    if (search)
      while (start < length && !takes(units[start])) ++start;
    if (start >= length || (!search && !takes(units[start]))) return {RunFound::kNone, 0};
    int end = start + 1;
    while (end < length && takes(units[end])) ++end;
    const bool passes_before =
        !program.boundary_before_run || (start > 0 && is_word(units[start - 1])) != is_word(units[start]);
    if (passes_before && end - start >= program.run_min &&
        !(program.boundary_after_run && end < length && is_word(units[end - 1]) == is_word(units[end])))
      return {start, end - start};
    if (!search) return {RunFound::kNone, 0};
    // A start past the boundary before fails there alone; a run that fails after it fails from any start within it.
    const int from = passes_before ? end + 1 : start + 1;
    budget -= 1 + static_cast<unsigned>(from - start) / kUnitsPerStep;
    start = from;
    if (budget <= 0 && start < length) return {start, 0};
  }
}

EsRegExpMatcher::Outcome EsRegExpMatcher::RunLoneRun(int64_t budget) {
  const RunFound found = FindRun(*program_, subject_, start_, search_, budget);
  const Outcome outcome = found.GetOutcome();
  if (outcome == Outcome::Failed) return outcome;
  start_ = found.start;
  position_ = found.start + found.length;
  node_ = outcome == Outcome::Matched ? program_->run_match_node : 0;
  return outcome;
}

void EsRegExpMatcher::GetGroups(EsRegExpMatch& match) const {
  for (int group = 1; group <= program_->group_count; ++group) {
    const int* capture = &registers_[GroupRegister(group, 0)];
    if (capture[kGroupEnd] == kUndefined)
      match[group].reset();
    else
      match[group] = {capture[kGroupStart], capture[kGroupEnd] - capture[kGroupStart]};
  }
}

inline bool EsRegExpMatcher::MatchesUnit(const EsRegExpNode& node, char16_t unit) const {
  if (node.kind == Kind::AnyChar) return !EsIsLineTerminator(unit);
  if (program_->options.ignore_case) unit = EsRegExpFold(unit);
  return node.kind == Kind::Char ? unit == node.index : program_->classes[node.index].Matches(unit);
}

[[gnu::always_inline]] inline void EsRegExpMatcher::SetRegister(int index, int value) {
  if (registers_[index] == value) return;
  stack_.push_back({Backtrack::Kind::Undo, index, registers_[index]});
  registers_[index] = value;
}

/// `at.node` is past the node already. False when it does not match.
[[gnu::always_inline]] inline bool EsRegExpMatcher::Step(const EsRegExpNode& node, Place& at, int64_t& budget) {
  // Read only by the steps that need them, which most are not.
  const auto multiline = [&] { return program_->options.multiline; };
  const auto target = [&] { return at.node - 1 + node.distance; };
  int& position = at.position;
  switch (node.kind) {
    case Kind::Char:
    case Kind::AnyChar:
    case Kind::Class: return position < Length() && MatchesUnit(node, subject_[position++]);
    case Kind::LineStart: return position == 0 || (multiline() && EsIsLineTerminator(subject_[position - 1]));
    case Kind::LineEnd: return position == Length() || (multiline() && EsIsLineTerminator(subject_[position]));
    case Kind::WordBoundary: return IsWordAt(position - 1) != IsWordAt(position);
    case Kind::NotWordBoundary: return IsWordAt(position - 1) == IsWordAt(position);
    case Kind::BackReference:
    case Kind::NamedReference: {
      // The cold steps return the new position, so that the run's own can stay out of memory.
      const int group = node.kind == Kind::BackReference ? node.index : program_->names[node.index].group;
      position = MatchReference(group, position);
      return position >= 0;
    }
    case Kind::Alternative: {
      // A way whose first node takes a unit that is not there fails before it changes anything, so the next way is
      // taken at once, as going back to it would.
      const EsRegExpNode& first = program_->nodes[at.node];
      if (!program_->MayEnter(node, subject_, position) ||
          (first.TakesOneUnit() && (position >= Length() || !MatchesUnit(first, subject_[position]))))
        at.node = target();
      else
        stack_.push_back({Backtrack::Kind::Retry, target(), position});
      break;
    }
    case Kind::Jump: at.node = target(); break;
    case Kind::OpenGroup: SetRegister(GroupRegister(node.index, kCaptureStart), position); break;
    case Kind::CloseGroup:
      SetRegister(GroupRegister(node.index, kGroupStart), registers_[GroupRegister(node.index, kCaptureStart)]);
      SetRegister(GroupRegister(node.index, kGroupEnd), position);
      break;
    case Kind::ClearGroups:
      for (int group = node.min; group < node.max; ++group) SetRegister(GroupRegister(group, kGroupEnd), kUndefined);
      break;
    case Kind::RepeatUnit: return RepeatUnit(node, at, budget);
    case Kind::StartLoop: SetRegister(LoopRegister(node.index, kLoopCount), 0); break;
    case Kind::Loop: DecideLoop(node, at); break;
    case Kind::EndLoop: {
      const int count = registers_[LoopRegister(node.index, kLoopCount)];
      // ECMA-262 §15.10.2.5: beyond the minimum, a round that takes nothing does not count.
      if (count >= node.min && position == registers_[LoopRegister(node.index, kRoundStart)]) return false;
      SetRegister(LoopRegister(node.index, kLoopCount), std::min(count + 1, EsRegExpNode::kUnlimited - 1));
      at.node = target();
      break;
    }
    case Kind::Lookahead:
    case Kind::NegativeLookahead: stack_.push_back({Backtrack::Kind::Lookahead, at.node - 1, position}); break;
    case Kind::EndLookahead: {
      const int back = EndLookahead();
      position = back >= 0 ? back : -1 - back;
      return back >= 0;
    }
    case Kind::Match: break;
  }
  return true;
}

[[gnu::always_inline]] inline bool EsRegExpMatcher::RepeatUnit(const EsRegExpNode& node, Place& at, int64_t& budget) {
  const EsRegExpNode& unit = program_->nodes[at.node++];
  const int start = at.position;
  const int limit = start + std::min(node.max, Length() - start);
  const int end = RunOfUnits(unit, start, limit);
  budget -= static_cast<unsigned>(end - start) / kUnitsPerStep;
  at.position = end;
  if (end - start > node.min && !node.keeps_units)
    stack_.push_back({Backtrack::Kind::GiveBack, at.node, end, start + node.min});
  return end - start >= node.min;
}

/// Where the units from `start` that the node matches end, at `limit` at most. The kind of node is settled once, before
/// the units are read, for the runs of many units that a repetition takes.
[[gnu::always_inline]] inline int EsRegExpMatcher::RunOfUnits(const EsRegExpNode& node, int start, int limit) const {
  const char16_t* const units = subject_.data();
  int end = start;
  if (program_->options.ignore_case) {
    while (end < limit && MatchesUnit(node, units[end])) ++end;
  } else if (node.kind == Kind::AnyChar) {
    while (end < limit && !EsIsLineTerminator(units[end])) ++end;
  } else if (node.kind == Kind::Char) {
    while (end < limit && units[end] == node.index) ++end;
  } else {
    const EsRegExpClass& members = program_->classes[node.index];
    while (end < limit && members.Matches(units[end])) ++end;
  }
  return end;
}

[[gnu::always_inline]] inline void EsRegExpMatcher::DecideLoop(const EsRegExpNode& node, Place& at) {
  const int exit = at.node - 1 + node.distance;
  const int count = registers_[LoopRegister(node.index, kLoopCount)];
  if (count >= node.min && (count >= node.max || !node.greedy)) {
    if (count < node.max) stack_.push_back({Backtrack::Kind::EnterLoop, at.node, at.position});
    at.node = exit;
    return;
  }
  if (count >= node.min) {
    // A round that could not begin here fails before it changes anything, as does going back from it.
    if (!program_->MayEnter(node, subject_, at.position)) {
      at.node = exit;
      return;
    }
    stack_.push_back({Backtrack::Kind::Retry, exit, at.position});
  }
  SetRegister(LoopRegister(node.index, kRoundStart), at.position);
}

/// The body of the innermost lookahead has matched. It is never entered again, but what it captured must be undone
/// when matching goes back past it.
int EsRegExpMatcher::EndLookahead() {
  const auto is_mark = [](const Backtrack& entry) { return entry.kind == Backtrack::Kind::Lookahead; };
  const auto mark = std::find_if(stack_.rbegin(), stack_.rend(), is_mark).base() - 1;
  const bool positive = program_->nodes[mark->node].kind == Kind::Lookahead;
  const int position = mark->position;
  stack_.erase(std::remove_if(mark, stack_.end(), [](auto& entry) { return entry.kind != Backtrack::Kind::Undo; }),
               stack_.end());
  return positive ? position : -1 - position;
}

[[gnu::always_inline]] inline bool EsRegExpMatcher::GoBack(Place& at) {
  while (!stack_.empty()) {
    const Backtrack entry = stack_.back();
    if (entry.kind != Backtrack::Kind::GiveBack || --stack_.back().position == entry.limit) stack_.pop_back();
    switch (entry.kind) {
      case Backtrack::Kind::Undo: registers_[entry.node] = entry.position; break;
      case Backtrack::Kind::Retry: at = {entry.node, entry.position}; return true;
      case Backtrack::Kind::GiveBack: at = {entry.node, entry.position - 1}; return true;
      case Backtrack::Kind::EnterLoop:
        at = {entry.node, entry.position};
        SetRegister(LoopRegister(program_->nodes[at.node - 1].index, kRoundStart), at.position);
        return true;
      case Backtrack::Kind::Lookahead:
        if (program_->nodes[entry.node].kind == Kind::Lookahead) break;
        at = {entry.node + program_->nodes[entry.node].distance, entry.position};
        return true;
    }
  }
  return false;
}

int EsRegExpMatcher::NextStart() {
  if (!search_ || start_ >= Length()) return -1;
  const int found = FindStart(start_ + 1);
  return found >= 0 && HasRequiredUnitFrom(found) ? found : -1;
}

/// Whether the unit that every match holds is there from `from` on. The place where it was found last answers for
/// every start up to it, so a search reads the subject for it once.
[[gnu::always_inline]] inline bool EsRegExpMatcher::HasRequiredUnitFrom(int from) {
  return required_at_ >= from || FindRequiredUnit(from);
}

bool EsRegExpMatcher::FindRequiredUnit(int from) {
  // Without such a unit, every start has it ahead.
  if (!program_->required_unit) {
    required_at_ = std::numeric_limits<int>::max();
    return true;
  }
  const WideView rest = subject_.substr(static_cast<size_t>(from));
  const size_t found = FindUnit(rest, *program_->required_unit);
  required_at_ = found == rest.npos ? -1 : from + static_cast<int>(found);
  return required_at_ >= 0;
}

/// FindStart for a prefix of two places or more. The unit under the prefix's last place tells how far the next
/// position that could begin a match can be. Where the units of the prefix are common in the subject that is seldom
/// far, and each position is looked at place by place; once the first rounds show that, the rest of the subject is
/// read unit by unit instead.
int EsRegExpMatcher::FindStartOfPrefix(int from) {
  constexpr int kRoundsToJudge = 16;
  const EsRegExpProgram& program = *program_;
  const EsRegExpProgram::UnitSet* const places = program.prefix.data();
  const int count = static_cast<int>(program.prefix.size());
  const EsRegExpProgram::UnitSet last_place = places[count - 1];
  const char16_t* const units = subject_.data();
  if (program.anchor_place >= 0) return FindStartByAnchor(from);
  if (slow_to_skip_ == &program) return FindStartUnitByUnit(from);
  int start = from;
  // True when a match may begin at `start`; otherwise moves it on.
  const auto may_begin = [&] {
    const char16_t last_unit = units[start + count - 1];
    if (last_place.Has(last_unit)) {
      int place = 0;
      while (place < count - 1 && places[place].Has(units[start + place])) ++place;
      if (place == count - 1) return true;
    }
    start += program.SkipFor(last_unit);
    return false;
  };
  for (int round = 0; round < kRoundsToJudge && start <= Length() - count; ++round)
    if (may_begin()) return start;
  if (start <= Length() - count && 2 * (start - from) < 3 * kRoundsToJudge) {
    slow_to_skip_ = &program;
    return FindStartUnitByUnit(start);
  }
  while (start <= Length() - count)
    if (may_begin()) return start;
  return -1;
}

/// As FindStart, by the prefix's place of a single unit.
int EsRegExpMatcher::FindStartByAnchor(int from) const {
  const EsRegExpProgram& program = *program_;
  const int count = static_cast<int>(program.prefix.size());
  const int offset = program.anchor_place;
  // The anchor lies `offset` units into a start, and the whole prefix must fit before the end.
  const int last = Length() - count + offset;
  for (int at = from + offset; at <= last; ++at) {
    const size_t found = FindUnit(subject_.substr(at, last + 1 - at), program.anchor_unit);
    if (found == WideView::npos) break;
    at += static_cast<int>(found);
    if (program.MayMatchAt(subject_, at - offset)) return at - offset;
  }
  return -1;
}

/// As FindStart, reading each unit once: a bit for each place of the prefix that the units read so far could have
/// reached, all of them from `from` on.
int EsRegExpMatcher::FindStartUnitByUnit(int from) const {
  const EsRegExpProgram& program = *program_;
  const int count = static_cast<int>(program.prefix.size());
  const unsigned last_place = 1u << (count - 1);
  const char16_t* const units = subject_.data();
  unsigned reached = 0;
  for (int end = from; end < Length(); ++end) {
    reached = ((reached << 1) | 1) & program.PlacesFor(units[end]);
    if (reached & last_place) return end - count + 1;
  }
  return -1;
}

[[gnu::always_inline]] inline void EsRegExpMatcher::Restart(int start, Place& at) {
  start_ = start;
  at = {0, start};
}

int EsRegExpMatcher::MatchReference(int group, int position) const {
  const int* capture = &registers_[GroupRegister(group, 0)];
  if (capture[kGroupEnd] == kUndefined) return position;
  const WideView wanted = subject_.substr(capture[kGroupStart], capture[kGroupEnd] - capture[kGroupStart]);
  const WideView found = subject_.substr(position, wanted.size());
  const bool same = program_->options.ignore_case ? std::ranges::equal(wanted, found, {}, EsRegExpFold, EsRegExpFold)
                                                  : wanted == found;
  return same ? position + static_cast<int>(found.size()) : -1;
}

bool EsRegExpMatcher::IsWordAt(int position) const {
  if (static_cast<unsigned>(position) >= subject_.size()) return false;
  const char16_t unit = subject_[position];
  return unit < kEsAsciiCount && kWordUnits[unit];
}

}  // namespace torvi
