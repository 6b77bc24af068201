/*
 * Turns byte counts into localized text, either exact or in the largest fitting unit up to GB, by
 * rounding first to tenths and then choosing between one decimal and none.
 */
#include "shell/framework/format_string.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/strings/wide_string.h"

namespace torvi {
namespace {

constexpr uint32_t kTextSizeInBytes = 0x6C0B0001;
constexpr std::array<uint32_t, 3> kTextSizeInUnits = {0x6C0B0006, 0x6C0B0007, 0x6C0B0008};  // KB, MB, GB
constexpr int64_t kUnit = 1024;
/// Tenths of a unit from which on the number is shown whole.
constexpr int64_t kWholeFromTenths = 100;

}  // namespace

// A negative count is shown as 0.
std::u16string FormatByteCount(int64_t bytes) {
  return FormatLocalizedString(kTextSizeInBytes, {ToWideString(std::max<int64_t>(bytes, 0))});
}

std::u16string FormatByteSize(int64_t bytes) {
  bytes = std::max<int64_t>(bytes, 0);
  if (bytes < kUnit) return FormatByteCount(bytes);
  size_t unit = 0;
  int64_t divisor = kUnit;
  // The unit stops at GB, so 5 TB comes out as 5120 GB.
  while (unit + 1 < kTextSizeInUnits.size() && bytes / divisor >= kUnit) {
    ++unit;
    divisor *= kUnit;
  }
  const auto tenths =
      static_cast<int64_t>(std::llround(static_cast<double>(bytes) * 10 / static_cast<double>(divisor)));
  // 4608 bytes are 45 tenths and give "4.5"; 300000 bytes are 2930 tenths and give "293". Testing
  // the rounded tenths makes 10189 bytes, just under 10 KB, "10" and not "10.0".
  const WideString number = tenths < kWholeFromTenths
                                ? Concat(ToWideString(tenths / 10), u".", ToWideString(tenths % 10))
                                : ToWideString((tenths + 5) / 10);
  return FormatLocalizedString(kTextSizeInUnits[unit], {number});
}

}  // namespace torvi
