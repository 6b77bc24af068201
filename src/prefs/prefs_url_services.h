#pragma once

#include "foundation/strings/wide_string.h"

namespace torvi {

/// What the preferences need of the URL layer, which lies above them. This base leaves every text as it is.
class PrefsUrlServices {
 public:
  virtual ~PrefsUrlServices() = default;
  /// Completes an address as the user might type it, or a device path, to the text of a URL.
  virtual WideString ResolveTypedAddress(WideView address) const { return WideString(address); }
  /// Decodes the "xn--" labels of a host name.
  virtual WideString HostToUnicode(WideView host) const { return WideString(host); }
};

}  // namespace torvi
