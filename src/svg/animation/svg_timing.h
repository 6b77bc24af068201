// The intervals of a timed element: which instance times exist, which interval is current, when it ends, and which
// begin, end and repeat events fire.
#pragma once

#include <optional>
#include <vector>

#include "svg/values/svg_attribute.h"
#include "svg/values/svg_timing_entry.h"

namespace torvi {

class SvgValueList;

/// True for a time that is neither indefinite nor unresolved.
constexpr bool SvgTimeIsResolved(SvgTime t) { return t < SvgTimeIndefinite; }

struct SvgInterval {
  SvgTime begin = SvgTimeUnresolved;
  SvgTime end = SvgTimeUnresolved;
  SvgTime active_duration = SvgTimeUnresolved;
  SvgTime simple_duration = SvgTimeUnresolved;

  /// Where a time falls in the interval.
  enum class State : int32_t { Before = 0, Active = 1, AfterActiveDuration = 2, Ended = 3 };
  struct Sample {
    State state = State::Before;
    float fraction = 0;
    int64_t iteration = 0;
  };
  Sample SampleAt(SvgTime t) const;
};

enum class SvgRestart : int32_t { Always = 0, WhenNotActive = 1, Never = 2 };

/// What a timed element's attributes say about its timing, read afresh whenever the timeline visits it.
struct SvgTimedElementInfo {
  const SvgValueList* begin = nullptr;
  const SvgValueList* end = nullptr;
  bool begin_at_zero = false;  ///< No begin list: the element begins at 0.
  SvgTime simple_duration = SvgTimeIndefinite;
  SvgTime min = 0;
  SvgTime max = SvgTimeIndefinite;
  SvgTime repeat_duration = SvgTimeUnresolved;  ///< Unresolved when absent.
  SvgRepeatCount repeat_count;
  SvgRestart restart = SvgRestart::Always;
};

/// Told of what a timing update brings about.
class SvgTimingListener {
 public:
  virtual void OnBegin(SvgTime /*time*/) {}
  virtual void OnEnd(SvgTime /*time*/) {}
  virtual void OnRepeat(int64_t /*iteration*/, SvgTime /*time*/) {}
  /// New instance times were given to other elements: the timeline should look again.
  virtual void RequestReevaluation() {}

 protected:
  ~SvgTimingListener() = default;
};

/// The timing of one element, kept in its context.
class SvgTimingState {
 public:
  SvgTimingState() = default;
  ~SvgTimingState();
  SvgTimingState(const SvgTimingState&) = delete;
  SvgTimingState& operator=(const SvgTimingState&) = delete;

  SvgTimeList resolved_begins;
  SvgTimeList resolved_ends;
  SvgTimeList begin_instances;  ///< Given by scripts and by the links to the element.
  SvgTimeList end_instances;
  std::optional<SvgInterval> current;
  std::optional<SvgInterval> previous;
  /// Syncbase values of other elements that wait for this one's intervals, and repeat values for its repeats.
  std::vector<Ref<SvgTimingEntry>> begin_dependents;
  std::vector<Ref<SvgTimingEntry>> repeat_dependents;
  SvgTime pending = SvgTimeIndefinite;

  bool needs_rebuild = true;
  bool has_begun = false;
  bool references_resolved = false;
  bool reference_failed = false;
};

/// The interval in effect at t: the previous one while the current has not begun.
const SvgInterval* SvgIntervalAt(const SvgTimingState& state, SvgTime t);
/// Whether t lies in the active duration of the interval in effect at t.
bool SvgIsActiveAt(const SvgTimingState& state, SvgTime t);

/// The active end of an interval that begins at `begin`; SvgTimeUnresolved when no interval may begin there.
SvgTime SvgComputeIntervalEnd(const SvgTimingState& state, const SvgTimedElementInfo& info, SvgTime begin);
SvgTime SvgComputeActiveDuration(const SvgTimedElementInfo& info);

/// Fills the resolved lists from the instance times and the begin and end values.
void SvgTimingRebuild(SvgTimingState& state, const SvgTimedElementInfo& info);

struct SvgTimingUpdateMode {
  bool silent = false;   ///< A seek: no events fire, but the elements that wait for this one still learn of it.
  bool initial = false;  ///< The first pass from time 0: an interval that begins at 0 begins now.
};
/// Brings the element to `now`, telling what happened since `previous`. 3 when the interval changed, else STATUS_OK.
Status SvgTimingUpdate(SvgTimingState& state, const SvgTimedElementInfo& info, SvgTime previous, SvgTime now,
                       SvgTimingUpdateMode mode, SvgTimingListener* listener);
/// The next time after t at which the element's interval state changes.
SvgTime SvgTimingNextChange(SvgTimingState& state, const SvgTimedElementInfo& info, SvgTime t);
/// The next time after or at t at which the animated value must be computed again.
SvgTime SvgTimingNextFrame(const SvgTimingState& state, SvgTime t);

/// beginElementAt and endElementAt: an instance time at now + offset; the state is rebuilt at its next update.
void SvgTimingBeginAt(SvgTimingState& state, SvgTime now, SvgTime offset);
void SvgTimingEndAt(SvgTimingState& state, SvgTime now, SvgTime offset);

/// Registers a syncbase or repeat value of `owner` with the state of its base element.
void SvgBindTimingValue(SvgTimingEntry& entry, SvgTimingState& owner, SvgTimingState& base);
/// Takes every value of the lists out of the dependents of their base elements.
void SvgUnbindTimingReferences(SvgTimingState& owner, const SvgValueList* begin, const SvgValueList* end);

}  // namespace torvi
