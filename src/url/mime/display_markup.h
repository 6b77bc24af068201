#pragma once

#include "foundation/strings/wide_string.h"

namespace torvi {

/// The namespace of the browser's own markup, in which a decoded mail message or MIME part is shown.
inline constexpr WideView kDisplayMarkupNamespaceUri = u"urn:torvi:tmf";

}  // namespace torvi
