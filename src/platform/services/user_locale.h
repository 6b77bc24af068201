#pragma once

#include <ctime>
#include <string>

namespace torvi::platform {

/// The user's regional settings, which are the host's.
struct UserLocale {
  std::string language;  // ISO 639; "en" when the host names none
  std::string country;   // ISO 3166; may be empty
  int code_page;         // of 8-bit text
  std::string decimal_point;
  std::string thousands_separator;
};

UserLocale GetUserLocale();

/// `strftime` in the user's locale.
std::string FormatLocalTime(const std::string& pattern, const std::tm& time);

}  // namespace torvi::platform
