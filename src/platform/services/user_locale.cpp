/*
 * Derives the user's regional settings from the host's environment and C library. The locale name
 * in the environment gives language and country, which select the code page and the device's
 * language number from the tables. Separators and time texts come from HostLocale instead, so a
 * locale that is named but not installed still gives its language, with the C locale's formats.
 * The name is read again for each query, while HostLocale is fixed at first use.
 */
#include "platform/services/user_locale.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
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
  // Must come before the table, where "zh" alone means 936: "zh" with "TW" gives 950, with "CN"
  // 936.
  if (language == "zh" && (country == "TW" || country == "HK" || country == "MO")) return kTraditionalChineseCodePage;
  for (const auto& [code_page, languages] : kCodePages) {
    // The list is searched as plain text. The spaces keep a two-letter code from matching across
    // two neighbours.
    if (languages.find(language) != languages.npos) return code_page;
  }
  return kWesternCodePage;
}

constexpr std::string_view kUnnamedLanguage = "en";

/// Such as "nb_NO"; empty when the host names no language.
std::string LocaleName() {
  // This is the order in which the C library ranks these variables; an empty one counts as unset.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    // "nb_NO.UTF-8" becomes "nb_NO". "C.UTF-8" becomes "C", which the length check then turns
    // away.
    const std::string_view name = std::string_view(value).substr(0, std::string_view(value).find_first_of(".@"));
    if (name.size() >= 2 && name != "POSIX") return std::string(name);
    // The first variable that is set decides, even if it names no language: with LC_ALL=C, a LANG
    // of "de_DE" is not considered.
    break;
  }
  return {};
}

/// The C locale when the user's is not installed.
locale_t HostLocale() {
  static const locale_t locale = [] {
    // Only time and number formats follow the user; the mask leaves the other categories as in the
    // C locale.
    const locale_t user = newlocale(LC_TIME_MASK | LC_NUMERIC_MASK, "", nullptr);
    return user ? user : newlocale(LC_ALL_MASK, "C", nullptr);
  }();
  return locale;
}

struct PrimaryLanguage {
  std::string_view code;
  uint16_t id;
};
constexpr PrimaryLanguage kPrimaryLanguages[] = {
    {"ar", 0x01}, {"bg", 0x02}, {"ca", 0x03}, {"zh", 0x04}, {"cs", 0x05}, {"da", 0x06}, {"de", 0x07}, {"el", 0x08},
    {"en", 0x09}, {"es", 0x0A}, {"fi", 0x0B}, {"fr", 0x0C}, {"he", 0x0D}, {"hu", 0x0E}, {"is", 0x0F}, {"it", 0x10},
    {"ja", 0x11}, {"ko", 0x12}, {"nl", 0x13}, {"nb", 0x14}, {"no", 0x14}, {"pl", 0x15}, {"pt", 0x16}, {"ro", 0x18},
    {"ru", 0x19}, {"hr", 0x1A}, {"sk", 0x1B}, {"sq", 0x1C}, {"sv", 0x1D}, {"th", 0x1E}, {"tr", 0x1F}, {"uk", 0x22},
};

/// Where a country's variant is not the language's first one. Spain's Spanish is the modern sort.
struct Sublanguage {
  std::string_view language;
  std::string_view country;
  uint16_t id;
};
constexpr Sublanguage kSublanguages[] = {
    {"zh", "CN", 2},  {"zh", "HK", 3},  {"zh", "SG", 4},  {"zh", "MO", 5},  {"de", "CH", 2},  {"de", "AT", 3},
    {"de", "LU", 4},  {"de", "LI", 5},  {"en", "GB", 2},  {"en", "AU", 3},  {"en", "CA", 4},  {"en", "NZ", 5},
    {"en", "IE", 6},  {"es", "MX", 2},  {"es", "ES", 3},  {"fr", "BE", 2},  {"fr", "CA", 3},  {"fr", "CH", 4},
    {"fr", "LU", 5},  {"it", "CH", 2},  {"nl", "BE", 2},  {"pt", "PT", 2},  {"sv", "FI", 2},  {"ar", "IQ", 2},
    {"ar", "EG", 3},  {"ar", "LY", 4},  {"ar", "DZ", 5},  {"ar", "MA", 6},  {"ar", "TN", 7},  {"ar", "OM", 8},
    {"ar", "YE", 9},  {"ar", "SY", 10}, {"ar", "JO", 11}, {"ar", "LB", 12}, {"ar", "KW", 13}, {"ar", "AE", 14},
    {"ar", "BH", 15}, {"ar", "QA", 16},
};

}  // namespace

uint16_t GetUserDefaultUILanguage() {
  constexpr uint16_t kUsEnglish = 0x0409;
  constexpr int kSublanguageShift = 10;
  const UserLocale locale = GetUserLocale();
  const auto* primary = std::ranges::find(kPrimaryLanguages, locale.language, &PrimaryLanguage::code);
  if (primary == std::end(kPrimaryLanguages)) return kUsEnglish;
  // Stands for a country that the table does not list, or none at all, so "en_US" and "en" both
  // give 0x0409.
  uint16_t sublanguage = 1;
  for (const Sublanguage& known : kSublanguages) {
    if (known.language == locale.language && known.country == locale.country) sublanguage = known.id;
  }
  // For "de_AT", sublanguage 3 shifted by ten bits is 0x0C00, and the primary 0x07 makes it
  // 0x0C07.
  return static_cast<uint16_t>(sublanguage << kSublanguageShift | primary->id);
}

UserLocale GetUserLocale() {
  const std::string name = LocaleName();
  const size_t underscore = name.find('_');
  // Without an underscore the whole name is the language and the country is empty: "nb_NO" gives
  // "nb" and "NO", "nb" gives "nb" and "".
  UserLocale locale{.language = name.empty() ? std::string(kUnnamedLanguage) : name.substr(0, underscore),
                    .language_named = !name.empty(),
                    .country = underscore == name.npos ? "" : name.substr(underscore + 1),
                    .decimal_point = nl_langinfo_l(RADIXCHAR, HostLocale()),
                    .thousands_separator = nl_langinfo_l(THOUSEP, HostLocale())};
  locale.code_page = CodePageFor(locale.language, locale.country);
  // The C locale, among others, has no thousands separator. The substitute is chosen to differ
  // from the decimal point, so that numbers stay readable.
  if (locale.thousands_separator.empty()) locale.thousands_separator = locale.decimal_point == "," ? "." : ",";
  return locale;
}

std::string FormatLocalTime(const std::string& pattern, const std::tm& time) {
  constexpr size_t kLongestField = 64;
  // One pattern character is allowed 64 bytes of output, and one byte more holds the terminating
  // zero: "%A, %d" gets 6 * 64 + 1 = 385. An empty pattern still has room for the zero.
  std::string text(pattern.size() * kLongestField + 1, 0);
  // strftime_l returns the length without the zero, or 0 when the text does not fit, which gives
  // an empty string.
  text.resize(strftime_l(text.data(), text.size(), pattern.c_str(), &time, HostLocale()));
  return text;
}

}  // namespace torvi::platform
