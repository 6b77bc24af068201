#pragma once

#include "foundation/strings/wide_string.h"

namespace torvi {

class HtmlElement;

/// Conditional processing: whether requiredFeatures, requiredExtensions, systemLanguage, requiredFormats and
/// requiredFonts let the element be rendered.
bool SvgPassesConditions(const HtmlElement& element);
/// Whether one of the comma-separated `accepted` languages (each cut at ';' and trimmed) equals one of the
/// `system_language` items.
bool SvgSystemLanguagePasses(WideView system_language, WideView accepted);
bool SvgIsFeatureSupported(WideView feature);
/// A content type passes when the browser shows that type itself.
bool SvgIsFormatSupported(WideView content_type);
/// A font family passes when the font manager knows it: an installed face, a stock face or a generic family.
bool SvgIsFontKnown(WideView family);

}  // namespace torvi
