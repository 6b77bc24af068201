// Begin and end lists and clock values, read and printed.
#include "fuzz_support.h"
#include "svg/animation/svg_timing.h"
#include "svg/values/svg_timing_entry.h"
#include "svg/values/svg_value_list.h"

using namespace torvi;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const WideString text = FromUtf8(std::string_view(reinterpret_cast<const char*>(data), size));
  SvgTime time = 0;
  if (IsOk(SvgParseClockValueText(text, time)) && (time == SvgTimeIndefinite || time == SvgTimeUnresolved))
    __builtin_trap();

  SvgValueList list(SvgValueKind::TimingEntry, SvgListSeparator::Semicolon);
  IgnoreStatus(SvgParseTimingList(text, list));
  WideString printed;
  IgnoreStatus(list.PrintValue(printed));
  const Ref<SvgValue> copy = list.Clone();
  SvgValueList again(SvgValueKind::TimingEntry, SvgListSeparator::Semicolon);
  IgnoreStatus(SvgParseTimingList(printed, again));
  for (const SvgValueRef& item : list.items()) (void)static_cast<const SvgTimingEntry&>(*item).EventCode();

  // The same list as both begin and end of an element whose durations come from the first bytes: its intervals
  // must be found in bounded time, however short or long they are.
  SvgTimedElementInfo info;
  info.begin = &list;
  info.end = size > 3 && data[3] & 1 ? &again : nullptr;
  info.simple_duration = size > 0 ? data[0] * 100 : SvgTimeIndefinite;
  info.repeat_duration = size > 1 && data[1] ? (data[1] == 255 ? SvgTimeIndefinite : data[1] * 10) : SvgTimeUnresolved;
  info.repeat_count = {size > 2 ? static_cast<SvgRepeatCount::Kind>(data[2] % 3) : SvgRepeatCount::Kind::Absent,
                       size > 2 ? data[2] / 16.0f : 0};
  info.restart = size > 4 ? static_cast<SvgRestart>(data[4] % 3) : SvgRestart::Always;
  SvgTimingState state;
  SvgTime previous = 0;
  for (SvgTime now : {0, 1, 999, 5000, 5000, 60000, 3600000}) {
    IgnoreStatus(SvgTimingUpdate(state, info, previous, now, {}, nullptr));
    (void)SvgTimingNextChange(state, info, now);
    (void)SvgTimingNextFrame(state, now);
    if (const SvgInterval* interval = SvgIntervalAt(state, now)) (void)interval->SampleAt(now);
    previous = now;
  }
  return 0;
}
