// Between the keywords of enumerated HTML attributes and the numbers that are stored for them.
#pragma once

#include <optional>

#include "document/attributes/attr_key.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

/// The number that `keyword`, in any case, stands for; the attribute's default for any other text.
int32_t KeywordToStoredValue(ElementType type, HtmlAttr attr, WideView keyword);

/// How markup writes a stored number; nothing for a number that no text gives.
std::optional<WideString> AttrNumberToText(ElementType type, AttrKey key, int32_t number);

/// Whether scripts read the attribute as a resolved address.
bool HtmlAttrIsUrl(ElementType type, HtmlAttr attr);

}  // namespace torvi
