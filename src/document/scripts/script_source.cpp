#include "document/scripts/script_source.h"

#include <algorithm>

#include "document/attributes/attr_objects.h"
#include "document/html_element.h"
#include "foundation/strings/ascii.h"
#include "svg/svg_engine.h"

namespace torvi {

Url GetScriptUrl(const HtmlElement& script) {
  return script.IsSvg() ? SvgEngine::GetHrefUrl(script) : script.GetUrlAttr(HtmlAttr::Src);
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

}  // namespace torvi
