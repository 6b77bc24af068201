#pragma once

#include "foundation/strings/wide_string.h"

namespace torvi {

class HtmlElement;
class Url;

/// Empty for an inline script.
Url GetScriptUrl(const HtmlElement& script);

/// The loaded or inline text of a script, without the comment marks that hide it from old browsers.
WideString GetScriptSource(const HtmlElement& script);

}  // namespace torvi
