// Begin and end lists and clock values, read and printed.
#include "fuzz_support.h"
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
  return 0;
}
