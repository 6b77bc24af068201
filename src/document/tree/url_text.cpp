/*
 * Turns the text of an address into a URL: the text is stripped, adjusted for the charset of the
 * document, and only then resolved against the base.
 */
#include "document/tree/url_text.h"

#include <algorithm>

#include "document/document_profile.h"
#include "foundation/strings/ascii.h"
#include "foundation/strings/format.h"
#include "text/encodings/char_converter.h"
#include "url/url_api.h"

namespace torvi {
namespace {

/// Servers expect the query of a link in the charset that they sent the page in.
void EncodeQuery(WideString& text, std::string_view charset) {
  // Without a '#' the end is the size of the text. A '?' behind the '#' belongs to the fragment,
  // so start >= end covers that case as well as a missing query.
  const size_t end = std::min(text.find(u'#'), text.size());
  const size_t start = text.find(u'?');
  if (start >= end || StartsWithIgnoreCase(text, "javascript:") || StartsWithIgnoreCase(text, "data:")) return;
  const WideView query = WideView(text).substr(start, end - start);
  if (std::ranges::all_of(query, [](char16_t c) { return c < 0x80; })) return;
  const std::unique_ptr<CharEncoder> encoder = CreateCharsetEncoder(charset);
  if (!encoder) return;

  // In windows-1252, ?q=é becomes ?q=%E9. A '#' byte is escaped too, since a plain one would begin
  // the fragment.
  WideString escaped;
  for (char byte : encoder->Encode(query)) {
    if (CodeUnit(byte) >= ' ' && CodeUnit(byte) < 0x80 && byte != '#')
      escaped += static_cast<char16_t>(byte);
    else
      AppendFormat(escaped, u"%%%02X", uint32_t{CodeUnit(byte)});
  }
  text.replace(start, end - start, escaped);
}

}  // namespace

WideString StripUrlText(WideView text) {
  WideString stripped(TrimAsciiSpace(text));
  std::erase_if(stripped, [](char16_t c) { return c == '\t' || c == '\n' || c == '\r'; });
  return stripped;
}

Url ResolveUrlText(WideView text, const Url& base, const DocumentProfile* profile) {
  WideString name = StripUrlText(text);
  if (profile && profile->charset() == "iso-2022-jp") {
    // JIS X 0201 has these two where ASCII has the tilde and the backslash.
    std::ranges::replace(name, u'‾', u'~');
    std::ranges::replace(name, u'¥', u'\\');
  }
  if (profile) EncodeQuery(name, profile->charset());
  return UrlApi::GetRelativeUrl(base, name);
}

}  // namespace torvi
