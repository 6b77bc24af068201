#pragma once

#include <deque>
#include <optional>

#include "foundation/strings/wide_string.h"
#include "prefs/prefs_url_services.h"

namespace torvi {

class Url;

/// Gives an address the scheme that its writer left out, and makes a device path a "file:" address.
std::optional<WideString> ResolveUserTypedAddress(WideView typed);
WideString FileUrlText(WideView device_path);

/// Remembers the one-word host that the user typed last, and what to try when there is no such host.
class HostNameExpansion {
 public:
  /// Gives the address to try first.
  WideString Begin(WideView address);
  /// What to load now that the host of `failed` was not found; empty when that is the end.
  Url NextCandidate(const Url& failed);

 private:
  /// The front one is being tried.
  std::deque<NarrowString> candidates_;
};

/// What the preferences need of this folder; it works before the UrlManager exists.
class UrlPrefsServices final : public PrefsUrlServices {
 public:
  WideString ResolveTypedAddress(WideView address) const override {
    return ResolveUserTypedAddress(address).value_or(u"");
  }
  WideString HostToUnicode(WideView host) const override;
};

}  // namespace torvi
