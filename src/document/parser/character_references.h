#pragma once

#include "foundation/strings/wide_string.h"

namespace torvi {

/// In an attribute a name needs its ";" unless it stands alone, so that "?a=1&copy=2" stays a query.
enum class ReferenceContext { Text, Attribute };

/// Replaces the numeric references and HTML's named ones. What is no reference stays as it is.
WideString DecodeCharacterReferences(WideView text, ReferenceContext context);

}  // namespace torvi
