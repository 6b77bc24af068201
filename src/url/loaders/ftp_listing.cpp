#include "url/loaders/ftp_listing.h"

#include <array>
#include <optional>

#include "foundation/numbers/integer_text.h"
#include "foundation/strings/ascii.h"
#include "foundation/time/calendar.h"
#include "network/names/url_escape.h"

namespace torvi {
namespace {

constexpr int64_t kSecondsPerDay = 24 * 60 * 60;
/// What a name may not hold as it stands in a relative address.
constexpr std::string_view kEscapedInNames = "%#?;:\"<>\\^`{|}[]";

struct Entry {
  std::string_view name;
  bool is_folder = false;
  std::optional<uint64_t> size;
  int64_t changed = 0;
};

bool IsDigits(std::string_view text) {
  return !text.empty() && std::ranges::all_of(text, [](char c) { return IsAsciiDigit(CodeUnit(c)); });
}

std::optional<uint64_t> SizeOf(std::string_view text) {
  const auto value = IsDigits(text) ? TextToInt64(text) : std::nullopt;
  return value ? std::optional(static_cast<uint64_t>(*value)) : std::nullopt;
}

std::optional<int> MonthOf(std::string_view name) {
  constexpr std::array<std::string_view, 12> kMonths = {"jan", "feb", "mar", "apr", "may", "jun",
                                                        "jul", "aug", "sep", "oct", "nov", "dec"};
  for (size_t month = 0; month < kMonths.size(); ++month)
    if (EqualsIgnoreCase(name, kMonths[month])) return static_cast<int>(month);
  return std::nullopt;
}

/// "HH:MM", with "AM" or "PM" behind it in the DOS form.
std::optional<std::pair<int, int>> ClockTime(std::string_view text) {
  const bool twelve_hours = EndsWithIgnoreCase(text, "AM") || EndsWithIgnoreCase(text, "PM");
  const bool after_noon = EndsWithIgnoreCase(text, "PM");
  if (twelve_hours) text.remove_suffix(2);
  const size_t colon = text.find(':');
  if (colon == text.npos || !IsDigits(text.substr(0, colon)) || !IsDigits(text.substr(colon + 1))) return std::nullopt;
  int hour = Atoi(text.substr(0, colon));
  const int minute = Atoi(text.substr(colon + 1));
  if (twelve_hours) {
    if (hour < 1 || hour > 12) return std::nullopt;
    hour = hour % 12 + (after_noon ? 12 : 0);
  }
  if (hour > 23 || minute > 59) return std::nullopt;
  return std::pair(hour, minute);
}

int64_t SecondsOf(int year, int month, int day, int hour, int minute) {
  if (day < 1 || day > 31 || year < 1970 || year > 9999) return 0;
  return SecondsFromGmTime({.minute = minute, .hour = hour, .day = day, .month = month, .year = year});
}

/// The words of a line, and where each begins.
std::vector<std::pair<std::string_view, size_t>> Words(std::string_view line) {
  std::vector<std::pair<std::string_view, size_t>> words;
  for (size_t at = 0; at < line.size();) {
    const size_t start = line.find_first_not_of(" \t", at);
    if (start == line.npos) break;
    const size_t end = std::min(line.find_first_of(" \t", start), line.size());
    words.emplace_back(line.substr(start, end - start), start);
    at = end;
  }
  return words;
}

/// "drwxr-xr-x 2 owner group 4096 Dec 28 18:00 name", where group and links may be missing and a year may stand in
/// place of the time.
std::optional<Entry> ParseUnixLine(std::string_view line, int64_t now) {
  const auto words = Words(line);
  if (words.size() < 6 || words[0].first.size() < 10 || std::string_view("-dlbcps").find(line[0]) == line.npos)
    return std::nullopt;
  for (size_t month_word = 2; month_word + 3 < words.size(); ++month_word) {
    const auto month = MonthOf(words[month_word].first);
    const auto size = SizeOf(words[month_word - 1].first);
    if (!month || !size || !IsDigits(words[month_word + 1].first)) continue;
    Entry entry;
    const std::string_view when = words[month_word + 2].first;
    const int day = Atoi(words[month_word + 1].first);
    if (const auto time = ClockTime(when)) {
      const int this_year = GmTime(now).year;
      entry.changed = SecondsOf(this_year, *month, day, time->first, time->second);
      // Without a year the date is within the last half year, so a date ahead lies in the year before.
      if (entry.changed > now + kSecondsPerDay)
        entry.changed = SecondsOf(this_year - 1, *month, day, time->first, time->second);
    } else if (IsDigits(when)) {
      entry.changed = SecondsOf(Atoi(when), *month, day, 0, 0);
    } else {
      continue;
    }
    entry.name = line.substr(words[month_word + 3].second);
    entry.is_folder = line[0] == 'd';
    if (line[0] == 'l') {
      entry.name = entry.name.substr(0, entry.name.find(" -> "));
    } else if (!entry.is_folder) {
      entry.size = size;
    }
    return entry;
  }
  return std::nullopt;
}

/// "12-28-26  06:00PM  <DIR>  name" or "12-28-26  06:00PM  1234 name".
std::optional<Entry> ParseDosLine(std::string_view line) {
  const auto words = Words(line);
  if (words.size() < 4) return std::nullopt;
  const auto date = Split(words[0].first, u'-');
  const auto time = ClockTime(words[1].first);
  if (date.size() != 3 || !std::ranges::all_of(date, IsDigits) || !time) return std::nullopt;
  Entry entry;
  entry.is_folder = EqualsIgnoreCase(words[2].first, "<DIR>");
  if (!entry.is_folder && !(entry.size = SizeOf(words[2].first))) return std::nullopt;
  int year = Atoi(date[2]);
  if (date[2].size() <= 2) year += year < 70 ? 2000 : 1900;
  entry.changed = SecondsOf(year, Atoi(date[0]) - 1, Atoi(date[1]), time->first, time->second);
  entry.name = line.substr(words[3].second);
  return entry;
}

}  // namespace

std::vector<ListedFile> ParseFtpListing(std::string_view text, std::string_view prefix, int64_t now) {
  std::vector<ListedFile> files;
  for (std::string_view line : Split(text, u'\n')) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    std::optional<Entry> entry = ParseUnixLine(line, now);
    if (!entry) entry = ParseDosLine(line);
    if (!entry || entry->name.empty() || entry->name == "." || entry->name == "..") continue;
    NarrowString address = NarrowString(prefix) + PercentEncode(entry->name, kEscapedInNames);
    if (entry->is_folder) address += '/';
    files.push_back(
        {FromUtf8OrLatin1(entry->name), FromLatin1(address), entry->is_folder, entry->size, entry->changed});
  }
  return files;
}

}  // namespace torvi
