#pragma once

#include "foundation/strings/wide_string.h"

namespace torvi {

class HtmlElement;

/// Conditional processing: whether requiredFeatures, requiredExtensions and systemLanguage let the element be
/// rendered.
bool SvgPassesConditions(const HtmlElement& element);
/// Whether one of the comma-separated `accepted` languages (each cut at ';' and trimmed) equals one of the
/// `system_language` items.
bool SvgSystemLanguagePasses(WideView system_language, WideView accepted);
bool SvgIsFeatureSupported(WideView feature);

}  // namespace torvi
