#pragma once

#include <optional>

#include "document/scripts/script_types.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

class HtmlElement;
class Url;

/// Empty for an inline script.
Url GetScriptUrl(const HtmlElement& script);

/// What the element's type and language attributes name. `precompiled` as ScriptTypeRecognize sets it.
ScriptLanguage RecognizeScriptType(const HtmlElement& script, bool* precompiled = nullptr);

/// The loaded or inline text of a script, without the comment marks that hide it from old browsers. A loaded text
/// that needs no change is the element's own, good while the element keeps it; any other is made in `copy`.
WideView GetScriptSource(const HtmlElement& script, WideString& copy);

/// The bytes of a precompiled script file: what was loaded for the element, or its own text taken a byte to a
/// character. None when a character does not fit in a byte, since no such text can be a file.
std::optional<NarrowString> GetPrecompiledScriptData(const HtmlElement& script);

}  // namespace torvi
