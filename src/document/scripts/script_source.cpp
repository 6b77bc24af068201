#include "document/scripts/script_source.h"

#include <algorithm>

#include "document/attributes/attr_objects.h"
#include "document/html_element.h"
#include "document/svg_support.h"
#include "foundation/strings/ascii.h"

namespace torvi {

Url GetScriptUrl(const HtmlElement& script) {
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

WideString GetScriptSource(const HtmlElement& script) {
  const auto* loaded = script.GetObjectAttr<SourceTextValue>(InternalAttr::SourceText);
  WideString source = loaded ? loaded->text : script.GetTextContent();

  // The first line is blanked rather than cut, so that positions in error messages stay true.
  if (TrimAsciiSpace(source).starts_with(u"<!--")) {
    const size_t start = source.find(u'<');
    const size_t end = std::min(source.find_first_of(u"\r\n", start), source.size());
    source.replace(start, end - start, end - start, u' ');
  }
  if (TrimAsciiSpace(source).ends_with(u"-->")) {
    const size_t line = source.find_last_of(u"\r\n", source.rfind(u"-->"));
    if (line != source.npos && source.find(u"//", line) == source.npos) source.resize(line);
  }
  return source;
}

std::optional<NarrowString> GetPrecompiledScriptData(const HtmlElement& script) {
  const auto* loaded = script.GetObjectAttr<SourceTextValue>(InternalAttr::SourceText);
  const WideString text = loaded ? loaded->text : script.GetTextContent();
  if (std::ranges::any_of(text, [](char16_t unit) { return unit > 0xFF; })) return std::nullopt;
  return ToLatin1(text);
}

}  // namespace torvi
