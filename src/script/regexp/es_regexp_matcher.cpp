#include "script/regexp/es_regexp_matcher.h"

#include <algorithm>
#include <array>

#include "foundation/strings/ascii.h"
#include "script/es_characters.h"

namespace torvi {
namespace {

using Kind = EsRegExpNode::Kind;
constexpr int kUndefined = -1;
constexpr int kUnitsPerStep = 8;

}  // namespace

void EsRegExpMatcher::Start(const Ref<EsRegExpProgram>& program, int position, bool search) {
  if (program_ != program.get()) program_ = program;
  registers_.assign(LoopRegister(program_->loop_count, 0), kUndefined);
  stack_.clear();
  start_ = position_ = position;
  node_ = 0;
  const EsRegExpNode& first = program_->nodes.front();
  search_ = search && (first.kind != Kind::LineStart || program_->options.multiline);
  placed_ = false;
}

EsRegExpMatcher::Outcome EsRegExpMatcher::Run(WideView subject, int64_t budget) {
  subject_ = subject;
  if (!placed_) {
    placed_ = true;
    const bool may_match = start_ == 0 || program_->MayMatchAt(subject_, start_);
    if (!may_match && !(search_ && SkipTo(start_ + 1))) return Outcome::Failed;
  }
  const EsRegExpNode* const nodes = program_->nodes.data();
  for (; budget > 0; --budget) {
    const EsRegExpNode& node = nodes[node_++];
    if (node.TakesOneUnit()) {
      if (position_ < Length() && MatchesUnit(node, subject_[position_])) {
        ++position_;
        continue;
      }
    } else if (node.kind == Kind::Match) {
      return Outcome::Matched;
    } else if (Step(node, budget)) {
      continue;
    }
    if (!GoBack() && !NextStart()) return Outcome::Failed;
  }
  return Outcome::Suspended;
}

void EsRegExpMatcher::GetMatch(EsRegExpMatch& match) const {
  match.assign(program_->group_count + 1, std::nullopt);
  match[0] = {start_, position_ - start_};
  for (int group = 1; group <= program_->group_count; ++group) {
    const int* capture = &registers_[GroupRegister(group, 0)];
    if (capture[kGroupEnd] != kUndefined)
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

/// `node_` is past the node already. False when it does not match.
[[gnu::always_inline]] inline bool EsRegExpMatcher::Step(const EsRegExpNode& node, int64_t& budget) {
  const bool multiline = program_->options.multiline;
  const int target = node_ - 1 + node.distance;
  switch (node.kind) {
    case Kind::Char:
    case Kind::AnyChar:
    case Kind::Class: return position_ < Length() && MatchesUnit(node, subject_[position_++]);
    case Kind::LineStart: return position_ == 0 || (multiline && EsIsLineTerminator(subject_[position_ - 1]));
    case Kind::LineEnd: return position_ == Length() || (multiline && EsIsLineTerminator(subject_[position_]));
    case Kind::WordBoundary: return IsWordAt(position_ - 1) != IsWordAt(position_);
    case Kind::NotWordBoundary: return IsWordAt(position_ - 1) == IsWordAt(position_);
    case Kind::BackReference: return MatchReference(node.index);
    case Kind::NamedReference: return MatchReference(program_->names[node.index].group);
    case Kind::Alternative: {
      // A way whose first node takes a unit that is not there fails before it changes anything, so the next way is
      // taken at once, as going back to it would.
      const EsRegExpNode& first = program_->nodes[node_];
      if (first.TakesOneUnit() && (position_ >= Length() || !MatchesUnit(first, subject_[position_])))
        node_ = target;
      else
        stack_.push_back({Backtrack::Kind::Retry, target, position_});
      break;
    }
    case Kind::Jump: node_ = target; break;
    case Kind::OpenGroup: SetRegister(GroupRegister(node.index, kCaptureStart), position_); break;
    case Kind::CloseGroup:
      SetRegister(GroupRegister(node.index, kGroupStart), registers_[GroupRegister(node.index, kCaptureStart)]);
      SetRegister(GroupRegister(node.index, kGroupEnd), position_);
      break;
    case Kind::ClearGroups:
      for (int group = node.min; group < node.max; ++group) SetRegister(GroupRegister(group, kGroupEnd), kUndefined);
      break;
    case Kind::RepeatUnit: return RepeatUnit(node, budget);
    case Kind::StartLoop: SetRegister(LoopRegister(node.index, kLoopCount), 0); break;
    case Kind::Loop: DecideLoop(node); break;
    case Kind::EndLoop: {
      const int count = registers_[LoopRegister(node.index, kLoopCount)];
      // ECMA-262 §15.10.2.5: beyond the minimum, a round that takes nothing does not count.
      if (count >= node.min && position_ == registers_[LoopRegister(node.index, kRoundStart)]) return false;
      SetRegister(LoopRegister(node.index, kLoopCount), std::min(count + 1, EsRegExpNode::kUnlimited - 1));
      node_ = target;
      break;
    }
    case Kind::Lookahead:
    case Kind::NegativeLookahead: stack_.push_back({Backtrack::Kind::Lookahead, node_ - 1, position_}); break;
    case Kind::EndLookahead: return EndLookahead();
    case Kind::Match: break;
  }
  return true;
}

[[gnu::always_inline]] inline bool EsRegExpMatcher::RepeatUnit(const EsRegExpNode& node, int64_t& budget) {
  const EsRegExpNode& unit = program_->nodes[node_++];
  const int start = position_;
  const int limit = start + std::min(node.max, Length() - start);
  const int end = RunOfUnits(unit, start, limit);
  budget -= (end - start) / kUnitsPerStep;
  position_ = end;
  if (end - start > node.min) stack_.push_back({Backtrack::Kind::GiveBack, node_, end, start + node.min});
  return end - start >= node.min;
}

/// Where the units from `start` that the node matches end, at `limit` at most. The kind of node is settled once, before
/// the units are read, for the runs of many units that a repetition takes.
int EsRegExpMatcher::RunOfUnits(const EsRegExpNode& node, int start, int limit) const {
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

[[gnu::always_inline]] inline void EsRegExpMatcher::DecideLoop(const EsRegExpNode& node) {
  const int exit = node_ - 1 + node.distance;
  const int count = registers_[LoopRegister(node.index, kLoopCount)];
  if (count >= node.min && (count >= node.max || !node.greedy)) {
    if (count < node.max) stack_.push_back({Backtrack::Kind::EnterLoop, node_, position_});
    node_ = exit;
    return;
  }
  if (count >= node.min) stack_.push_back({Backtrack::Kind::Retry, exit, position_});
  SetRegister(LoopRegister(node.index, kRoundStart), position_);
}

/// The body of the innermost lookahead has matched. It is never entered again, but what it captured must be undone
/// when matching goes back past it.
bool EsRegExpMatcher::EndLookahead() {
  const auto is_mark = [](const Backtrack& entry) { return entry.kind == Backtrack::Kind::Lookahead; };
  const auto mark = std::find_if(stack_.rbegin(), stack_.rend(), is_mark).base() - 1;
  const bool positive = program_->nodes[mark->node].kind == Kind::Lookahead;
  position_ = mark->position;
  stack_.erase(std::remove_if(mark, stack_.end(), [](auto& entry) { return entry.kind != Backtrack::Kind::Undo; }),
               stack_.end());
  return positive;
}

[[gnu::always_inline]] inline bool EsRegExpMatcher::GoBack() {
  while (!stack_.empty()) {
    const Backtrack entry = stack_.back();
    if (entry.kind != Backtrack::Kind::GiveBack || --stack_.back().position == entry.limit) stack_.pop_back();
    node_ = entry.node;
    position_ = entry.position;
    switch (entry.kind) {
      case Backtrack::Kind::Undo: registers_[entry.node] = entry.position; break;
      case Backtrack::Kind::Retry: return true;
      case Backtrack::Kind::GiveBack: --position_; return true;
      case Backtrack::Kind::EnterLoop:
        SetRegister(LoopRegister(program_->nodes[node_ - 1].index, kRoundStart), position_);
        return true;
      case Backtrack::Kind::Lookahead:
        if (program_->nodes[node_].kind == Kind::Lookahead) break;
        node_ += program_->nodes[node_].distance;
        return true;
    }
  }
  return false;
}

bool EsRegExpMatcher::NextStart() { return search_ && start_ < Length() && SkipTo(start_ + 1); }

/// Moves the search on to the first position from `from` at which a match could begin, as far as the prefix tells.
/// The unit under the prefix's last place tells how far the next such position can be.
bool EsRegExpMatcher::SkipTo(int from) {
  const EsRegExpProgram& program = *program_;
  const EsRegExpProgram::UnitSet* const places = program.prefix.data();
  const int count = static_cast<int>(program.prefix.size());
  if (count == 0) return from <= Length() && Restart(from);
  const EsRegExpProgram::UnitSet last_place = places[count - 1];
  const char16_t* const units = subject_.data();
  for (int start = from; start <= Length() - count;) {
    const char16_t last_unit = units[start + count - 1];
    if (last_place.Has(last_unit)) {
      int place = 0;
      while (place < count - 1 && places[place].Has(units[start + place])) ++place;
      if (place == count - 1) return Restart(start);
    }
    start += program.SkipFor(last_unit);
  }
  return false;
}

bool EsRegExpMatcher::Restart(int start) {
  start_ = position_ = start;
  node_ = 0;
  return true;
}

bool EsRegExpMatcher::MatchReference(int group) {
  const int* capture = &registers_[GroupRegister(group, 0)];
  if (capture[kGroupEnd] == kUndefined) return true;
  const WideView wanted = subject_.substr(capture[kGroupStart], capture[kGroupEnd] - capture[kGroupStart]);
  const WideView found = subject_.substr(position_, wanted.size());
  position_ += static_cast<int>(found.size());
  return program_->options.ignore_case ? std::ranges::equal(wanted, found, {}, EsRegExpFold, EsRegExpFold)
                                       : wanted == found;
}

bool EsRegExpMatcher::IsWordAt(int position) const {
  // ECMA-262 §15.10.2.6: the units of \w, all of them ASCII.
  static constexpr auto kWordUnits = [] {
    std::array<bool, kEsAsciiCount> word{};
    for (char16_t unit = 0; unit < kEsAsciiCount; ++unit) word[unit] = IsAsciiAlphanumeric(unit) || unit == '_';
    return word;
  }();
  if (static_cast<unsigned>(position) >= subject_.size()) return false;
  const char16_t unit = subject_[position];
  return unit < kEsAsciiCount && kWordUnits[unit];
}

}  // namespace torvi
