/*
 * Answers where a script's code comes from, what language it is in and what its text is, for HTML
 * and SVG elements alike. The source and the precompiled data both come from the text stored on
 * the element under SourceText, or from its inline content when nothing is stored. Naming the
 * language is left to ScriptTypeRecognize.
 */
#include "document/scripts/script_source.h"

#include <algorithm>

#include "document/attributes/attr_objects.h"
#include "document/html_element.h"
#include "document/svg_support.h"
#include "foundation/strings/ascii.h"

namespace torvi {

Url GetScriptUrl(const HtmlElement& script) {
  // Without the SVG engine the address is empty, which reads as an inline script.
  if (script.IsSvg()) return SvgSupport::TryGet() ? SvgSupport::Get().GetHrefUrl(script) : Url();
  return script.GetUrlAttr(HtmlAttr::Src);
}

ScriptLanguage RecognizeScriptType(const HtmlElement& script, bool* precompiled) {
  // SVG keeps its attributes as values, which read back as text.
  if (script.IsSvg()) {
    const std::optional<WideString> type = script.GetAttrAsText(SvgAttr::Type);
    return ScriptTypeRecognize(type ? std::optional<WideView>(*type) : std::nullopt,
                               script.FindTextAttr(HtmlAttr::Language), precompiled);
  }
  return ScriptTypeRecognize(script.FindTextAttr(HtmlAttr::Type), script.FindTextAttr(HtmlAttr::Language), precompiled);
}

WideView GetScriptSource(const HtmlElement& script, WideString& copy) {
  const auto* loaded = script.GetObjectAttr<SourceTextValue>(InternalAttr::SourceText);
  if (!loaded) copy = script.GetTextContent();
  const WideView text = loaded ? WideView(loaded->text) : WideView(copy);
  if (!TrimAsciiSpace(text).starts_with(u"<!--") && !TrimAsciiSpace(text).ends_with(u"-->")) return text;
  if (loaded) copy = loaded->text;

  // The first line is blanked rather than cut, so that positions in error messages stay true.
  if (TrimAsciiSpace(copy).starts_with(u"<!--")) {
    const size_t start = copy.find(u'<');
    // A text without a line break gives npos, so the blanking then runs to its end: "<!-- x"
    // becomes six spaces.
    const size_t end = std::min(copy.find_first_of(u"\r\n", start), copy.size());
    copy.replace(start, end - start, end - start, u' ');
  }
  if (TrimAsciiSpace(copy).ends_with(u"-->")) {
    const size_t line = copy.find_last_of(u"\r\n", copy.rfind(u"-->"));
    // A "//" on the line already hides the mark from the engine, so that line stays. Otherwise the
    // text is cut at the break before the mark.
    if (line != copy.npos && copy.find(u"//", line) == copy.npos) copy.resize(line);
  }
  return copy;
}

std::optional<NarrowString> GetPrecompiledScriptData(const HtmlElement& script) {
  const auto* loaded = script.GetObjectAttr<SourceTextValue>(InternalAttr::SourceText);
  const WideString text = loaded ? loaded->text : script.GetTextContent();
  // U+20AC, for example, has no single byte, and one such character refuses the whole text.
  if (std::ranges::any_of(text, [](char16_t unit) { return unit > 0xFF; })) return std::nullopt;
  return ToLatin1(text);
}

}  // namespace torvi
