// One item of a begin or end list, and the clock values of timed elements.
#pragma once

#include <cstdint>
#include <vector>

#include "document/dom_event_type.h"
#include "svg/values/svg_value.h"
#include "svg/values/svg_value_classes.h"

namespace torvi {

class SvgValueList;

enum class SvgTimingType : int32_t {
  Offset = 0,
  Event = 1,
  Syncbase = 2,
  Indefinite = 4,
  Repeat = 5,
  AccessKey = 6,
};

enum class SvgSyncbaseSide : int32_t { Begin = 0, End = 1 };

/// A sorted set of times.
class SvgTimeList {
 public:
  /// A time already there is not added again.
  void Insert(SvgTime time);
  void Clear();
  bool IsEmpty() const { return times_.empty(); }
  size_t Count() const { return times_.size(); }
  SvgTime operator[](size_t index) const { return times_[index]; }
  /// SvgTimeUnresolved when there is none.
  SvgTime FirstAfter(SvgTime t) const;
  SvgTime FirstAtOrAfter(SvgTime t) const;

 private:
  std::vector<SvgTime> times_;
};

class SvgTimingState;

class SvgTimingEntry final : public SvgValue {
 public:
  static constexpr SvgValueKind kKind = SvgValueKind::TimingEntry;
  explicit SvgTimingEntry(SvgTimingType timing_type = SvgTimingType::Offset) : SvgValue(kKind), type(timing_type) {}

  /// Timing values are never equal: each stands for its own instance times.
  bool Equals(const SvgValue&) const override { return false; }
  /// Copies what was parsed; neither instance times nor owner.
  Ref<SvgValue> Clone() const override;
  Status PrintValue(WideString& out) const override;

  /// The DOM event that an event item waits for; focusin, focusout and activate stand for their DOM names.
  DomEventType EventCode() const;

  SvgTimingType type;
  SvgTime offset = 0;
  WideString element_id;  ///< Backslash escapes removed; empty for the default base element.
  WideString event_name;
  WideString event_prefix;
  char16_t access_key = 0;
  SvgSyncbaseSide side = SvgSyncbaseSide::Begin;
  int32_t repeat_iteration = 0;

  /// Adds a time that this value produced, and tells its element to look again.
  void AddInstanceTime(SvgTime time);

  SvgTimeList instance_times;
  SvgTimingState* owner = nullptr;  ///< The element whose list holds the value, while bound.
  SvgTimingState* base = nullptr;   ///< The element whose intervals or repeats it waits for, while bound.
};

/// 1000 ms or less as "%gms", more as "%gs".
void SvgPrintTime(WideString& out, SvgTime time);

/// One clock value ("02:30:03", "1.5s", "250ms", "30"); SVG_STATUS_SYNTAX_ERROR when it is none.
Status SvgParseClockValueText(WideView text, SvgTime& out);
/// The items of a begin or end list, appended to `list`; items before an error stay.
Status SvgParseTimingList(WideView text, SvgValueList& list);

}  // namespace torvi
