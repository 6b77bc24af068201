#include "platform/services/user_locale.h"

#include <langinfo.h>
#include <locale.h>

#include <cstdlib>
#include <string_view>

namespace torvi::platform {
namespace {

constexpr int kWesternCodePage = 1252;
constexpr int kTraditionalChineseCodePage = 950;

struct CodePageLanguages {
  int code_page;
  std::string_view languages;
};
constexpr CodePageLanguages kCodePages[] = {
    {874, "th"},
    {932, "ja"},
    {936, "zh"},
    {949, "ko"},
    {1250, "bs cs hr hu pl ro sk sl sq"},
    {1251, "be bg kk ky mk mn ru sr tt uk"},
    {1253, "el"},
    {1254, "az tr uz"},
    {1255, "he"},
    {1256, "ar fa ur"},
    {1257, "et lt lv"},
    {1258, "vi"},
};

int CodePageFor(const std::string& language, const std::string& country) {
  if (language == "zh" && (country == "TW" || country == "HK" || country == "MO")) return kTraditionalChineseCodePage;
  for (const auto& [code_page, languages] : kCodePages) {
    if (languages.find(language) != languages.npos) return code_page;
  }
  return kWesternCodePage;
}

/// Such as "nb_NO".
std::string LocaleName() {
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    const std::string_view name = std::string_view(value).substr(0, std::string_view(value).find_first_of(".@"));
    if (name.size() >= 2 && name != "POSIX") return std::string(name);
    break;
  }
  return "en";
}

/// The C locale when the user's is not installed.
locale_t HostLocale() {
  static const locale_t locale = [] {
    const locale_t user = newlocale(LC_TIME_MASK | LC_NUMERIC_MASK, "", nullptr);
    return user ? user : newlocale(LC_ALL_MASK, "C", nullptr);
  }();
  return locale;
}

}  // namespace

UserLocale GetUserLocale() {
  const std::string name = LocaleName();
  const size_t underscore = name.find('_');
  UserLocale locale{.language = name.substr(0, underscore),
                    .country = underscore == name.npos ? "" : name.substr(underscore + 1),
                    .decimal_point = nl_langinfo_l(RADIXCHAR, HostLocale()),
                    .thousands_separator = nl_langinfo_l(THOUSEP, HostLocale())};
  locale.code_page = CodePageFor(locale.language, locale.country);
  if (locale.thousands_separator.empty()) locale.thousands_separator = locale.decimal_point == "," ? "." : ",";
  return locale;
}

std::string FormatLocalTime(const std::string& pattern, const std::tm& time) {
  constexpr size_t kLongestField = 64;
  std::string text(pattern.size() * kLongestField + 1, 0);
  text.resize(strftime_l(text.data(), text.size(), pattern.c_str(), &time, HostLocale()));
  return text;
}

}  // namespace torvi::platform
