#pragma once

#include <cstdint>
#include <ctime>
#include <string>

namespace torvi::platform {

/// The user's regional settings, which are the host's.
struct UserLocale {
  std::string language;  // ISO 639; "en" when the host names none
  bool language_named;   // false when the host names no language
  std::string country;   // ISO 3166; may be empty
  int code_page;         // of 8-bit text
  std::string decimal_point;
  std::string thousands_separator;
};

UserLocale GetUserLocale();

/// The user's language as the device numbers languages: the primary language in the low ten bits, the sublanguage
/// (mostly the country) above them. A language that the device does not number is US English, 0x0409.
uint16_t GetUserDefaultUILanguage();

/// `strftime` in the user's locale.
std::string FormatLocalTime(const std::string& pattern, const std::tm& time);

}  // namespace torvi::platform
