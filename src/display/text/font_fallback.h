#pragma once

#include "foundation/strings/wide_string.h"

namespace torvi {

class DocumentRendering;
enum class FontScript;

/// The script whose fonts a document's charset asks for. `document` may be null.
FontScript GetFontScript(const DocumentRendering* document);

/// The length of the start of `text` that one font can show. `font_number` is the wanted font on entry and that
/// font on return. `document`, which may be null, tells the writing system.
size_t FindFontFallbackForRun(WideView text, const DocumentRendering* document, int& font_number);

}  // namespace torvi
