/*
 * Checks two of the core strings: the home address is resolved like typed text, and characters of
 * the custom user agent below 0x20 or above 0x7F become spaces.
 */
#include "prefs/collections/core_prefs.h"

#include <algorithm>

#include "prefs/prefs_url_services.h"

namespace torvi {

void CorePrefs::CheckHomeUrl() {
  WideString& home = strings_[Index(CoreStringPref::HomeUrl)].current;
  home = CheckStringPref(Index(CoreStringPref::HomeUrl), home);
}

WideString CorePrefs::CheckStringPref(int index, WideView text) const {
  if (index == Index(CoreStringPref::HomeUrl) && !text.empty()) {
    // An address that does not resolve is kept as given, so a later CheckHomeUrl can still
    // complete it.
    if (WideString address = context_.urls.ResolveTypedAddress(text); !address.empty()) return address;
  }
  WideString checked(text);
  if (index == Index(CoreStringPref::CustomUserAgent))
    std::ranges::replace_if(
        checked, [](char16_t c) { return c < 0x20 || c > 0x7F; }, u' ');
  return checked;
}

}  // namespace torvi
