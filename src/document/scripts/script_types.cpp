/*
 * Decides from a script's type and language attributes which language it is in, and wraps VBScript
 * source for the engine. The recognizers work by consuming: Take and TakeNumber shorten the view
 * they are given, and what is left after the known parts decides whether the text is accepted.
 * ScriptTypeRecognize is the entry and asks one recognizer, never both.
 */
#include "document/scripts/script_types.h"

#include <climits>

#include "foundation/arithmetic.h"
#include "foundation/strings/ascii.h"

namespace torvi {
namespace {

/// Moves past `word` when the text starts with it, in any case.
bool Take(WideView& text, std::string_view word) {
  // On a mismatch the text stays as it was, which lets callers try one word after another.
  if (!StartsWithIgnoreCase(text, word)) return false;
  text.remove_prefix(word.size());
  return true;
}

bool IsKnownJavaScriptVersion(const ScriptVersion& version) { return version.major == 1 && version.minor <= 5; }

/// Reads decimal digits, saturating; nullopt when there are none.
std::optional<unsigned> TakeNumber(WideView& text) {
  size_t length = 0;
  unsigned value = 0;
  for (; length < text.size() && IsAsciiDigit(text[length]); ++length) {
    const unsigned digit = text[length] - u'0';
    // The value must not wrap: with a 32-bit unsigned, 4294967297 would become 1 and pass for a
    // known major version.
    value = CheckedAdd(CheckedMultiply(value, 10u).value_or(UINT_MAX), digit).value_or(UINT_MAX);
  }
  if (length == 0) return std::nullopt;
  text.remove_prefix(length);
  return value;
}

/// The media type's word, or nullopt for a type that is no script.
std::optional<ScriptLanguage> TakeTypeWord(WideView& type, bool& precompiled) {
  if (Take(type, "text/")) {
    // The "x-" is optional, so the result is not looked at.
    Take(type, "x-");
    if (Take(type, "jscript") || Take(type, "javascript") || Take(type, "ecmascript"))
      return ScriptLanguage::JavaScript;
    if (Take(type, "vbscript")) return ScriptLanguage::VbScript;
    return std::nullopt;
  }
  if (!Take(type, "application/")) return std::nullopt;
  if (Take(type, "vnd.torvi.jsobj")) {
    precompiled = true;
    return ScriptLanguage::JavaScript;
  }
  Take(type, "x-");
  if (Take(type, "javascript") || Take(type, "ecmascript")) return ScriptLanguage::JavaScript;
  return std::nullopt;
}

ScriptLanguage RecognizeType(WideView type, bool& precompiled) {
  const std::optional<ScriptLanguage> language = TakeTypeWord(type, precompiled);
  if (!language) return ScriptLanguage::Other;
  // The only parameter that scripts know is the version of the language they are written in.
  while (!type.empty() && type.front() == u';') {
    type.remove_prefix(1);
    if (!Take(type, "version=")) return ScriptLanguage::Other;
    const std::optional<ScriptVersion> version = ParseScriptVersion(type);
    if (!version) return ScriptLanguage::Other;
    // The range of known versions binds plain JavaScript only; VBScript and precompiled files pass
    // with any version that parses.
    if (*language == ScriptLanguage::JavaScript && !precompiled && !IsKnownJavaScriptVersion(*version))
      return ScriptLanguage::Other;
    type.remove_prefix(version->length);
  }
  // Leftover text refuses the type: "text/javascript1.5" leaves "1.5" and is Other, while
  // "text/javascript;version=1.5" is used up and is JavaScript.
  return type.empty() ? *language : ScriptLanguage::Other;
}

ScriptLanguage RecognizeLanguage(WideView language) {
  if (StartsWithIgnoreCase(language, std::string_view("livescript"))) return ScriptLanguage::JavaScript;
  for (const std::string_view name : {"jscript", "javascript", "ecmascript"}) {
    if (EqualsIgnoreCase(language, name)) return ScriptLanguage::JavaScript;
  }
  if (EqualsIgnoreCase(language, std::string_view("vbscript"))) return ScriptLanguage::VbScript;
  if (!Take(language, "javascript")) return ScriptLanguage::Other;
  const size_t one = language.find(u'1');
  // A suffix without a "1" is not read as a version, and the name alone decides.
  if (one == language.npos) return ScriptLanguage::JavaScript;
  const std::optional<ScriptVersion> version = ParseScriptVersion(language.substr(one));
  // The parser stops at a ";", so the length is compared too: "1.5;x" gives 3 of 5 characters and
  // is refused.
  const bool known = version && version->length == language.size() - one && IsKnownJavaScriptVersion(*version);
  return known ? ScriptLanguage::JavaScript : ScriptLanguage::Other;
}

}  // namespace

ScriptLanguage ScriptTypeRecognize(std::optional<WideView> type, std::optional<WideView> language, bool* precompiled) {
  bool is_precompiled = false;
  ScriptLanguage result = ScriptLanguage::JavaScript;
  // A type that is not empty decides alone: when it is unknown, the language attribute is not
  // asked. With neither attribute the script is JavaScript.
  if (type && !type->empty()) {
    result = RecognizeType(*type, is_precompiled);
  } else if (language && !language->empty()) {
    result = RecognizeLanguage(*language);
  }
  if (precompiled && result == ScriptLanguage::JavaScript) *precompiled = is_precompiled;
  return result;
}

std::optional<ScriptVersion> ParseScriptVersion(WideView text) {
  const size_t start = text.size();
  ScriptVersion version;
  const std::optional<unsigned> major = TakeNumber(text);
  if (!major) return std::nullopt;
  version.major = *major;
  if (!text.empty() && text.front() == u'.') {
    text.remove_prefix(1);
    const std::optional<unsigned> minor = TakeNumber(text);
    if (!minor) return std::nullopt;
    version.minor = *minor;
  }
  if (!text.empty() && text.front() != u';') return std::nullopt;
  // For "1.5;x" the 5 characters at the start less the 2 left give 3, by which RecognizeType moves
  // on to the ";".
  version.length = start - text.size();
  return version;
}

WideString WrapVbScript(std::span<const WideView> pieces) {
  WideString program = u"__Torvi_Internal_VHVBS(\"VHVBS::BEGIN\\n";
  for (const WideView piece : pieces) {
    for (const char16_t c : piece) {
      // A bare quote, backslash or line break would end or alter the string literal, so each is
      // escaped and the engine's parser turns it back. The pieces join with nothing between them.
      switch (c) {
        case u'"': program += u"\\\""; break;
        case u'\\': program += u"\\\\"; break;
        case u'\n': program += u"\\n"; break;
        case u'\r': program += u"\\r"; break;
        default: program += c;
      }
    }
  }
  program += u"\\nVHVBS::END\");";
  return program;
}

}  // namespace torvi
