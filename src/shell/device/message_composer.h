#pragma once

#include <string>
#include <vector>

#include "foundation/strings/wide_string.h"

namespace torvi {

/// A message for the user to finish in the device's messaging program.
struct MessageComposer {
  enum class Kind { Sms, Mms, Mail };

  /// False when the program could not be started.
  bool Send() const;
  /// What that program is given.
  std::vector<std::string> Arguments() const;

  Kind kind = Kind::Sms;
  // Several recipients are separated by semicolons.
  WideString to{};
  WideString cc{};
  WideString bcc{};
  WideString subject{};
  WideString body{};
  WideString attachment{};  ///< A device path.
};

}  // namespace torvi
