#pragma once

#include <optional>
#include <span>

#include "foundation/strings/wide_string.h"

namespace torvi {

enum class ScriptLanguage { Other, JavaScript, VbScript };

/// What the type and language attributes of a SCRIPT name; an empty attribute counts as none. `precompiled` is set
/// for JavaScript only: whether the type names a precompiled script file.
ScriptLanguage ScriptTypeRecognize(std::optional<WideView> type, std::optional<WideView> language,
                                   bool* precompiled = nullptr);

struct ScriptVersion {
  unsigned major = 0;
  unsigned minor = 0;
  size_t length = 0;  ///< Of the version's text.
};

/// Digits, and optionally a full stop with more digits, which end the text or are followed by ";".
std::optional<ScriptVersion> ParseScriptVersion(WideView text);

/// The program that hands VBScript source, as one string literal, to the engine's bridge function.
WideString WrapVbScript(std::span<const WideView> pieces);

}  // namespace torvi
