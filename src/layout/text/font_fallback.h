#pragma once

#include "foundation/strings/wide_string.h"

namespace torvi {

class FramesDocument;
enum class FontScript;

/// The script whose fonts a document's charset asks for. `frames_doc` may be null.
FontScript GetFontScript(const FramesDocument* frames_doc);

/// The length of the start of `text` that one font can show. `font_number` is the wanted font on entry and that
/// font on return. `frames_doc`, which may be null, tells the writing system.
size_t FindFontFallbackForRun(WideView text, const FramesDocument* frames_doc, int& font_number);

}  // namespace torvi
