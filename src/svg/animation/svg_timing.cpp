/*
 * Works out when one timed element is active. Instance times from scripts, offsets and other
 * elements are gathered into sorted-out begin and end lists, from which intervals are built and
 * sampled. SvgTimingUpdate drives this: it rebuilds the lists when needs_rebuild is set, corrects
 * or replaces the current interval, hands times to dependent entries and then fires events. A time
 * handed to an entry sets needs_rebuild on the entry's owner, so it takes effect at that element's
 * next rebuild. Syncbase and repeat entries must be bound to their base state first, and unbound
 * before their owner goes away.
 */
#include "svg/animation/svg_timing.h"

#include <algorithm>
#include <cmath>

#include "svg/values/svg_value_list.h"

namespace torvi {
namespace {

/// a × n in floating point, truncated, and kept below the reserved times.
SvgTime Multiply(SvgTime a, double n) {
  const double product = static_cast<double>(a) * n;
  // The negated comparison also catches NaN, which becomes 0; a product too large stops just below
  // the indefinite time, so it still counts as resolved.
  if (!(product < static_cast<double>(SvgTimeIndefinite - 1))) return std::isnan(product) ? 0 : SvgTimeIndefinite - 1;
  return std::max<SvgTime>(static_cast<SvgTime>(product), 0);
}

SvgTime Sum(SvgTime a, SvgTime b) { return SvgTimeAdd(a, b); }

template <class Each>
void ForEachEntry(const SvgValueList* list, Each each) {
  if (!list) return;
  for (const SvgValueRef& item : list->items())
    if (auto* entry = SvgValueAs<SvgTimingEntry>(item.get())) each(*entry);
}

// The times of these types come from happenings during the run, so an end list that holds one may
// still gain a later end.
bool IsEventLike(SvgTimingType type) {
  return type == SvgTimingType::Event || type == SvgTimingType::Repeat || type == SvgTimingType::AccessKey;
}

// Matches by identity, not by value. The list gives up its reference, so the caller must hold the
// entry by another one: unbinding still writes to it afterwards.
void Forget(std::vector<Ref<SvgTimingEntry>>& list, const SvgTimingEntry& entry) {
  std::erase_if(list, [&](const Ref<SvgTimingEntry>& item) { return item.get() == &entry; });
}

}  // namespace

SvgTimingState::~SvgTimingState() {
  // Entries can outlive this state through the value lists that hold them; a base left pointing
  // here would be followed when they are unbound.
  for (const auto& list : {&begin_dependents, &repeat_dependents})
    for (const Ref<SvgTimingEntry>& entry : *list) entry->base = nullptr;
}

void SvgTimingEntry::AddInstanceTime(SvgTime time) {
  instance_times.Insert(time);
  // An entry that has not been bound has no owner to flag.
  if (owner) owner->needs_rebuild = true;
}

SvgInterval::Sample SvgInterval::SampleAt(SvgTime t) const {
  Sample sample;
  // Without a usable simple duration there is nothing to divide by, so the state alone is set and
  // the fraction and iteration stay 0.
  if (!SvgTimeIsResolved(simple_duration) || simple_duration <= 0) {
    sample.state = t < begin ? State::Before : t < end ? State::Active : State::Ended;
    return sample;
  }
  if (t < begin) return sample;
  const bool within_duration = !SvgTimeIsResolved(active_duration) || t < Sum(begin, active_duration);
  if (within_duration && t < end) {
    // With begin 1000 and a simple duration of 400, t = 1900 has 900 elapsed: iteration 2,
    // fraction 0.25.
    const SvgTime elapsed = t - begin;
    sample.state = State::Active;
    sample.iteration = elapsed / simple_duration;
    sample.fraction = static_cast<float>(elapsed % simple_duration) / static_cast<float>(simple_duration);
    return sample;
  }
  // Here the value is frozen, at the interval's end once that has passed, else at the end of the
  // active duration.
  SvgTime elapsed = t >= end ? end - begin : active_duration;
  // The frozen value is the one just before the end, unless the end falls on a repeat boundary.
  if (elapsed % simple_duration != 0) elapsed -= 1;
  sample.iteration = elapsed / simple_duration;
  sample.fraction = static_cast<float>(elapsed % simple_duration) / static_cast<float>(simple_duration);
  // An end on a repeat boundary shows the finish of the iteration before it, not the start of the
  // next: 800 elapsed of a 400 duration gives iteration 1, fraction 1. An interval of no length
  // keeps fraction 0.
  if (sample.fraction == 0 && elapsed > 0) {
    sample.fraction = 1;
    sample.iteration -= 1;
  }
  sample.state = t >= end ? State::Ended : State::AfterActiveDuration;
  return sample;
}

const SvgInterval* SvgIntervalAt(const SvgTimingState& state, SvgTime t) {
  // Without a previous interval the current one is returned even though it has not begun, so
  // callers must still compare its begin with t.
  if (state.current && state.current->begin > t && state.previous) return &*state.previous;
  return state.current ? &*state.current : nullptr;
}

bool SvgIsActiveAt(const SvgTimingState& state, SvgTime t) {
  const SvgInterval* interval = SvgIntervalAt(state, t);
  return interval && interval->begin <= t && (!SvgTimeIsResolved(interval->end) || t < interval->end);
}

// Combines the simple duration, repeat count and repeat duration; end times, min and max are left
// to SvgComputeIntervalEnd.
SvgTime SvgComputeActiveDuration(const SvgTimedElementInfo& info) {
  const SvgTime dur = info.simple_duration;
  const SvgTime repeat_duration = info.repeat_duration;
  const bool dur_resolved = SvgTimeIsResolved(dur);
  const bool repeat_resolved = SvgTimeIsResolved(repeat_duration);
  const bool repeat_absent = repeat_duration == SvgTimeUnresolved;
  SvgTime active = SvgTimeIndefinite;
  switch (info.repeat_count.kind) {
    case SvgRepeatCount::Kind::Indefinite:
      // An indefinite count still ends at a repeat duration that is given.
      active = repeat_resolved ? repeat_duration : SvgTimeIndefinite;
      break;
    case SvgRepeatCount::Kind::Number:
      if (dur_resolved) {
        // A duration of 2000 with a count of 2.5 gives 5000, and a repeat duration of 3000 cuts
        // that to 3000.
        const SvgTime counted = Multiply(dur, info.repeat_count.number);
        // With repeatDur indefinite the count alone ends the element: the smaller of the two.
        active = repeat_resolved ? std::min(repeat_duration, counted) : counted;
      } else {
        active = repeat_resolved ? repeat_duration : SvgTimeIndefinite;
      }
      break;
    case SvgRepeatCount::Kind::Absent:
      if (repeat_resolved) {
        active = repeat_duration;
      } else if (dur_resolved && repeat_absent) {
        // One run of the simple duration applies only when no repeat duration is given; an
        // indefinite one leaves the result indefinite.
        active = dur;
      }
      break;
  }
  return active;
}

SvgTime SvgComputeIntervalEnd(const SvgTimingState& state, const SvgTimedElementInfo& info, SvgTime begin) {
  SvgTime active = SvgComputeActiveDuration(info);
  // Strictly after begin, so an end time equal to the begin does not close the interval.
  const SvgTime end_time = state.resolved_ends.FirstAfter(begin);
  if (SvgTimeIsResolved(end_time)) {
    active = SvgTimeIsResolved(active) ? std::min(active, end_time - begin) : end_time - begin;
  } else {
    // When end times exist but none follows begin, the interval is refused, unless an event-like
    // value could still supply one. An empty list does not refuse it, nor does an indefinite
    // end_time.
    bool event_like = false;
    bool has_values = false;
    ForEachEntry(info.end, [&](const SvgTimingEntry& entry) {
      has_values = true;
      event_like |= IsEventLike(entry.type);
    });
    if (has_values && !event_like && !state.resolved_ends.IsEmpty() && end_time == SvgTimeUnresolved)
      return SvgTimeUnresolved;
  }
  // min and max bound every duration; an indefinite one stops at max.
  if (SvgTimeIsResolved(info.max) && !(SvgTimeIsResolved(active) && active <= info.max)) active = info.max;
  // Coming last, min wins over both max and an end time: an end 500 after begin with a min of 800
  // gives 800. An indefinite duration is already long enough and stays.
  if (SvgTimeIsResolved(info.min) && (!SvgTimeIsResolved(active) || active < info.min)) {
    if (SvgTimeIsResolved(active)) active = info.min;
  }
  if (!SvgTimeIsResolved(active)) return active;
  return Sum(begin, active);
}

namespace {

/// Adds a begin time as the restart rule allows.
void AddBegin(SvgTimingState& state, const SvgTimedElementInfo& info, SvgTime time) {
  if (info.restart == SvgRestart::Never && state.has_begun) return;
  // Only times strictly inside the current interval are refused, so its own begin stays in the
  // list through a rebuild.
  if (info.restart == SvgRestart::WhenNotActive && state.current && state.current->begin < time &&
      time < state.current->end)
    return;
  state.resolved_begins.Insert(time);
}

}  // namespace

// The restart rules look at state.current, so a current interval that no longer holds must be
// dropped before this runs, as SvgTimingUpdate does with one still in the future.
void SvgTimingRebuild(SvgTimingState& state, const SvgTimedElementInfo& info) {
  state.resolved_begins.Clear();
  state.resolved_ends.Clear();
  for (size_t i = 0; i < state.begin_instances.Count(); ++i) AddBegin(state, info, state.begin_instances[i]);
  for (size_t i = 0; i < state.end_instances.Count(); ++i) state.resolved_ends.Insert(state.end_instances[i]);
  // An indefinite pending time means that there is none.
  if (state.pending != SvgTimeIndefinite) AddBegin(state, info, state.pending);
  if (info.begin_at_zero) {
    AddBegin(state, info, 0);
  } else {
    ForEachEntry(info.begin, [&](const SvgTimingEntry& entry) {
      if (entry.type == SvgTimingType::Offset) {
        AddBegin(state, info, entry.offset);
      } else if (entry.type != SvgTimingType::Indefinite) {
        for (size_t i = 0; i < entry.instance_times.Count(); ++i) AddBegin(state, info, entry.instance_times[i]);
      }
    });
  }
  ForEachEntry(info.end, [&](const SvgTimingEntry& entry) {
    if (entry.type == SvgTimingType::Offset) {
      state.resolved_ends.Insert(entry.offset);
    } else if (entry.type == SvgTimingType::Indefinite) {
      state.resolved_ends.Insert(SvgTimeIndefinite);
    } else {
      for (size_t i = 0; i < entry.instance_times.Count(); ++i) state.resolved_ends.Insert(entry.instance_times[i]);
    }
  });
}

namespace {

/// Gives the elements that wait for this one's interval their instance times.
void TellDependents(SvgTimingState& state, const SvgInterval& interval, SvgTimingListener* listener) {
  bool told = false;
  for (const Ref<SvgTimingEntry>& entry : state.begin_dependents) {
    const bool at_end = entry->side == SvgSyncbaseSide::End;
    // A value that waits for the end gets no time while the end is open; it is served when the
    // interval is told again with a resolved end.
    if (at_end && !SvgTimeIsResolved(interval.end)) continue;
    entry->AddInstanceTime(Sum(at_end ? interval.end : interval.begin, entry->offset));
    told = true;
  }
  if (told && listener) listener->RequestReevaluation();
}

SvgInterval MakeInterval(const SvgTimedElementInfo& info, SvgTime begin, SvgTime end) {
  SvgInterval interval;
  interval.begin = begin;
  interval.end = end;
  interval.simple_duration = info.simple_duration;
  const SvgTime active = SvgComputeActiveDuration(info);
  // The active duration can be shorter than the interval. A duration of 300 with a min of 800 ends
  // 800 after begin but is active for 300, and SampleAt reports AfterActiveDuration in between.
  interval.active_duration =
      SvgTimeIsResolved(end) ? std::min(end - begin, SvgTimeIsResolved(active) ? active : end - begin) : active;
  return interval;
}

/// The first interval that has not ended by `now`, searching from `from`. Each begin found must come after the one
/// before it, so that an interval of no length cannot be found again and again.
std::optional<SvgInterval> FindInterval(const SvgTimingState& state, const SvgTimedElementInfo& info, SvgTime from,
                                        SvgTime now) {
  SvgTime last_begin = INT64_MIN;
  for (;;) {
    SvgTime begin = state.resolved_begins.FirstAtOrAfter(from);
    // After an interval of no length, from equals its begin, and the search would return the same
    // begin without this step.
    if (begin != SvgTimeUnresolved && last_begin != INT64_MIN && begin <= last_begin)
      begin = state.resolved_begins.FirstAfter(last_begin);
    if (!SvgTimeIsResolved(begin)) return std::nullopt;
    const SvgTime end = SvgComputeIntervalEnd(state, info, begin);
    if (end == SvgTimeUnresolved) return std::nullopt;
    if (!SvgTimeIsResolved(end) || end >= now || end > begin) {
      // An interval that ends exactly at now is still taken if it has some length; those that
      // ended earlier are passed over.
      if (!SvgTimeIsResolved(end) || end > now || (end == now && end > begin)) return MakeInterval(info, begin, end);
    }
    last_begin = begin;
    // The next candidate may begin at the very moment this interval ends, but not inside it.
    from = end;
  }
}

void FireRepeats(SvgTimingState& state, const SvgInterval& interval, SvgTime previous, SvgTime now, bool silent,
                 SvgTimingListener* listener) {
  const SvgTime dur = interval.simple_duration;
  if (!SvgTimeIsResolved(dur) || dur <= 0) return;
  // The window runs from just after the previous update up to now, so a boundary is not reported
  // by two successive updates. The end itself is left out below, since nothing repeats there.
  const SvgTime low = std::max(Sum(previous, 1), interval.begin);
  const SvgTime high = std::min(now, SvgTimeIsResolved(interval.end) ? interval.end - 1 : now);
  if (high < low) return;
  // The first boundary above low, then each one up to high; a long jump is bounded by the span itself.
  int64_t k = std::max<int64_t>((low - interval.begin) / dur, 0);
  constexpr int kMostRepeatsAtOnce = 1000;
  // With begin 0, duration 400, previous 500 and now 1300, k starts at 1, whose boundary 400 is
  // skipped; 800 and 1200 fire, and 1600 ends the loop. Skipped boundaries do not count towards
  // the limit.
  for (int fired = 0; fired < kMostRepeatsAtOnce; ++k) {
    const SvgTime boundary = Sum(interval.begin, Multiply(dur, static_cast<double>(k)));
    if (boundary > high) break;
    if (boundary <= std::max(previous, interval.begin) || k == 0) continue;
    // Dependents get their times in a silent update too; only the OnRepeat call is held back.
    for (const Ref<SvgTimingEntry>& entry : state.repeat_dependents)
      if (entry->repeat_iteration == k) entry->AddInstanceTime(Sum(boundary, entry->offset));
    if (!state.repeat_dependents.empty() && listener) listener->RequestReevaluation();
    if (listener && !silent) listener->OnRepeat(k, boundary);
    ++fired;
  }
}

}  // namespace

Status SvgTimingUpdate(SvgTimingState& state, const SvgTimedElementInfo& info, SvgTime previous, SvgTime now,
                       SvgTimingUpdateMode mode, SvgTimingListener* listener) {
  Status result = STATUS_OK;
  // Telling the dependents can set needs_rebuild again when an entry belongs to this same element.
  // Two passes take that in without looping for ever.
  for (int pass = 0; pass < 2 && state.needs_rebuild; ++pass) {
    state.needs_rebuild = false;
    // New times may bring an earlier begin, so an interval that has not started is dropped and
    // searched for afresh.
    if (state.current && state.current->begin > now) state.current.reset();
    SvgTimingRebuild(state, info);
    // An interval under way keeps its begin; only its end is worked out again.
    if (state.current && state.current->begin <= now && state.current->end > now) {
      const SvgTime end = SvgComputeIntervalEnd(state, info, state.current->begin);
      if (end == SvgTimeUnresolved) {
        state.current.reset();
      } else {
        state.current = MakeInterval(info, state.current->begin, end);
        TellDependents(state, *state.current, listener);
      }
    }
  }

  bool needs_new = !state.current || (SvgTimeIsResolved(state.current->end) && state.current->end <= now);
  if (state.current && !needs_new && state.current->begin <= now) {
    if (info.restart == SvgRestart::Always) {
      // A later begin that has been reached cuts the current interval short, and the search below
      // starts at that cut. With a current interval of 0 to 5000 and a begin at 2000, an update at
      // 2100 ends it at 2000 and opens a new one there.
      const SvgTime next = state.resolved_begins.FirstAfter(state.current->begin);
      if (SvgTimeIsResolved(next) && next <= now) {
        state.current->end = next;
        state.current->active_duration = next - state.current->begin;
        TellDependents(state, *state.current, listener);
        needs_new = true;
      }
    }
  }
  if (needs_new && !(info.restart == SvgRestart::Never && state.has_begun && state.current)) {
    // Without a current interval the search starts far below zero, so that negative begins are
    // found too.
    const SvgTime from = state.current ? state.current->end : INT64_MIN / 2;
    if (auto found = FindInterval(state, info, from, now)) {
      if (!state.current || found->begin != state.current->begin || found->end != state.current->end) {
        // The new interval may lie in the future; the old one must be kept, because SvgIntervalAt
        // shows it until then.
        state.previous = state.current;
        state.current = found;
        TellDependents(state, *state.current, listener);
        result = static_cast<Status>(3);
        if (listener) listener->RequestReevaluation();
      }
    }
  }

  const SvgInterval* in_effect = SvgIntervalAt(state, now);
  if (in_effect) FireRepeats(state, *in_effect, previous, now, mode.silent, listener);
  // Read before the flag is set, because the initial begin event below depends on the earlier
  // value.
  const bool had_begun = state.has_begun;
  // Set in silent updates as well, so that restart Never holds after a seek.
  if (in_effect && in_effect->begin <= now) state.has_begun = true;
  if (mode.silent || !listener) return result;
  // The end goes out before the begin, so a restart is reported in that order. The current
  // interval is asked first, and at most one end is told per update.
  for (const std::optional<SvgInterval>* interval : {&state.current, &state.previous}) {
    if (!*interval) continue;
    const SvgTime end = (*interval)->end;
    if (SvgTimeIsResolved(end) && end > previous && end <= now) {
      listener->OnEnd(end);
      break;
    }
  }
  // A begin equal to previous normally counts as already told; the initial pass makes the
  // exception for an interval that begins at 0.
  if (in_effect && in_effect->begin <= now &&
      (in_effect->begin > previous || (mode.initial && in_effect->begin == 0 && !had_begun)))
    listener->OnBegin(in_effect->begin);
  return result;
}

SvgTime SvgTimingNextChange(SvgTimingState& state, const SvgTimedElementInfo& info, SvgTime t) {
  if (state.needs_rebuild) {
    state.needs_rebuild = false;
    SvgTimingRebuild(state, info);
  }
  SvgTime next = SvgTimeIndefinite;
  if (const auto& current = state.current) {
    if (current->begin > t) next = std::min(next, current->begin);
    if (current->begin <= t && (!SvgTimeIsResolved(current->end) || current->end > t)) {
      SvgTime change = current->end;
      const SvgTime dur = current->simple_duration;
      if (SvgTimeIsResolved(dur) && dur > 0) {
        // The next repeat boundary after t: with begin 1000 and duration 400, t = 1900 gives 900 /
        // 400 + 1 = 3 and so 2200.
        const SvgTime boundary =
            Sum(current->begin, Multiply(dur, static_cast<double>((t - current->begin) / dur + 1)));
        change = std::min(change, boundary);
      }
      next = std::min(next, change);
    }
  }
  // A later begin counts even while an interval is active, since it may restart the element. With
  // nothing ahead the result is SvgTimeIndefinite.
  return std::min(next, state.resolved_begins.FirstAfter(t));
}

SvgTime SvgTimingNextFrame(const SvgTimingState& state, SvgTime t) {
  SvgTime next = SvgTimeIndefinite;
  if (const auto& current = state.current) {
    const bool active = current->begin <= t && (!SvgTimeIsResolved(current->end) || current->end > t);
    // With a resolved simple duration the value moves all the time, so the next frame is due at t
    // itself; otherwise nothing changes until the end.
    if (active) next = SvgTimeIsResolved(current->simple_duration) ? t : current->end;
    if (current->begin > t) next = std::min(next, current->begin);
  }
  return std::min(next, state.resolved_begins.FirstAfter(t));
}

void SvgTimingBeginAt(SvgTimingState& state, SvgTime now, SvgTime offset) {
  // Kept apart from the resolved lists, which each rebuild clears, so the time goes on counting
  // after later rebuilds.
  state.begin_instances.Insert(Sum(now, offset));
  state.needs_rebuild = true;
}

void SvgTimingEndAt(SvgTimingState& state, SvgTime now, SvgTime offset) {
  state.end_instances.Insert(Sum(now, offset));
  state.needs_rebuild = true;
}

void SvgBindTimingValue(SvgTimingEntry& entry, SvgTimingState& owner, SvgTimingState& base) {
  entry.owner = &owner;
  // Other types are not registered with a base; they need just the owner, so that a new instance
  // time can flag it.
  std::vector<Ref<SvgTimingEntry>>* list = entry.type == SvgTimingType::Syncbase ? &base.begin_dependents
                                           : entry.type == SvgTimingType::Repeat ? &base.repeat_dependents
                                                                                 : nullptr;
  if (!list) return;
  // An entry moved to another base leaves the old one first, or it would receive times from both.
  if (entry.base && entry.base != &base)
    Forget(entry.type == SvgTimingType::Syncbase ? entry.base->begin_dependents : entry.base->repeat_dependents, entry);
  entry.base = &base;
  // Binding the same entry twice must not list it twice, or each interval would hand it the same
  // time again.
  if (std::none_of(list->begin(), list->end(), [&](const Ref<SvgTimingEntry>& item) { return item.get() == &entry; }))
    list->push_back(&entry);
}

// Clears owner as well as base, since AddInstanceTime writes through owner and must not reach a
// state that has gone. Entries whose base state was destroyed already have a null base and skip
// the removal.
void SvgUnbindTimingReferences(SvgTimingState& owner, const SvgValueList* begin, const SvgValueList* end) {
  const auto unbind = [](SvgTimingEntry& entry) {
    if (SvgTimingState* base = entry.base) {
      Forget(base->begin_dependents, entry);
      Forget(base->repeat_dependents, entry);
    }
    entry.base = nullptr;
    entry.owner = nullptr;
  };
  ForEachEntry(begin, unbind);
  ForEachEntry(end, unbind);
  owner.references_resolved = false;
}

}  // namespace torvi
