#include "document/profile/meta_elements.h"

#include "document/document_rendering.h"
#include "document/document_tab.h"
#include "document/html_element.h"
#include "document/logical_document.h"
#include "document/tree/url_text.h"
#include "document/tree_layout.h"
#include "foundation/numbers/integer_text.h"
#include "foundation/strings/ascii.h"
#include "network/headers/parameter_list.h"
#include "prefs/collections/display_prefs.h"
#include "text/encodings/charset_names.h"
#include "url/url_api.h"

namespace torvi {
namespace {

/// Text that could be read as far as the META is not in one of these, whatever the META says; and text that is in
/// one has said so by its byte-order mark.
bool IsWideCharset(std::string_view charset) { return charset.starts_with("utf-16") || charset.starts_with("utf-32"); }

bool IsEncodingForced(const DocumentProfile& profile) {
  const DocumentRendering* document = profile.rendering();
  NarrowString forced = document ? document->GetView().GetTab()->GetForcedEncoding() : "";
  if (forced.empty()) forced = DisplayPrefs::Get().Latin1(DisplayStringPref::ForceEncoding, profile.GetHostName());
  return !forced.empty() && !StartsWithIgnoreCase(forced, "AUTODETECT-");
}

bool HandleContentType(WideView content, DocumentProfile& profile) {
  const ParameterList parameters = ParameterList::Parse(ToLatin1(content), kCommaOrSemicolonParameters);
  if (!parameters.Has("charset")) return true;
  const std::string_view named = parameters.GetValue("charset");
  const std::string_view charset = CanonicalCharsetName(named);
  const NarrowString current = profile.charset();
  const Url& url = profile.GetUrl();
  if (current.empty() || IsWideCharset(current) || IsWideCharset(charset) || !url.Charset().empty()) return true;
  if (IsEncodingForced(profile)) {
    url.SetCharset(named);
    profile.SetCharset(named);
    return true;
  }
  // A name that no decoder knows is still the page's word on its charset, so no later one is taken; the text goes on
  // being read as it is.
  if (charset.empty()) {
    url.SetCharset(named);
    profile.SetCharset({});
    return true;
  }
  url.SetCharset(charset);
  profile.SetCharset(charset);
  return charset == current;
}

void HandleRefresh(WideView content, DocumentProfile& profile) {
  const std::optional<RefreshContent> refresh = ParseRefreshContent(content);
  if (!refresh || profile.refresh() || profile.GetUrl().GetScheme() == SchemeType::Attachment) return;
  const Url& base = refresh->address.starts_with(u'#') ? profile.GetUrl() : profile.base_url();
  profile.SetRefresh(
      {refresh->address.empty() ? Url() : ResolveUrlText(refresh->address, base, &profile), refresh->seconds});
}

/// Makes a LINK beside the META for each `<address>; name=value` of a Link header.
void HandleLinkHeaders(WideView content, HtmlElement& parent, DocumentProfile& profile) {
  while ((content = TrimAsciiSpace(content)).starts_with(u'<')) {
    const size_t close = content.find(u'>');
    if (close == content.npos) return;
    size_t end = close;
    for (bool quoted = false; end < content.size() && (quoted || content[end] != ','); ++end)
      quoted ^= content[end] == '"';

    // The parameters are read up to the first that is none of the three a LINK takes; of two of one name, the first
    // counts, as of two attributes.
    std::optional<WideString> rel, type, media;
    for (const ParameterElement& parameter :
         ParameterList::Parse(ToUtf8(content.substr(close + 1, end - close - 1)), kSemicolonParameters)) {
      std::optional<WideString>* const attribute = EqualsIgnoreCase(parameter.name, "rel")     ? &rel
                                                   : EqualsIgnoreCase(parameter.name, "type")  ? &type
                                                   : EqualsIgnoreCase(parameter.name, "media") ? &media
                                                                                               : nullptr;
      if (!attribute) break;
      if (!*attribute) *attribute = FromUtf8(parameter.value.value_or(""));
    }
    const WideString texts[] = {rel.value_or(u""), type.value_or(u""), media.value_or(u"")};
    const HtmlTokenAttr attributes[] = {{HtmlAttr::Href, content.substr(1, close - 1)},
                                        {HtmlAttr::Rel, texts[0]},
                                        {HtmlAttr::Type, texts[1]},
                                        {HtmlAttr::Media, texts[2]}};
    profile.HandleStyleLink(parent.AppendChild(HtmlElement::Construct(&profile, NamespaceIndex::Html, ElementType::Link,
                                                                      attributes, InsertionKind::StyleImport)));
    content.remove_prefix(std::min(end + 1, content.size()));
  }
}

}  // namespace

std::optional<RefreshContent> ParseRefreshContent(WideView content) {
  content = TrimAsciiSpace(content);
  if (content.empty() || (!IsAsciiDigit(content.front()) && content.front() != '.')) return std::nullopt;
  const int seconds = UniAtoi(content);

  WideView address = TrimAsciiSpace(content.substr(std::min(content.find_first_of(u"; \t\r\n"), content.size())));
  if (address.starts_with(u';')) address = TrimAsciiSpace(address.substr(1));
  if (constexpr std::string_view kUrl = "url"; StartsWithIgnoreCase(address, kUrl)) {
    address = TrimAsciiSpace(address.substr(kUrl.size()));
    // "url" that no "=" follows names nothing: the order is not one.
    if (!address.starts_with(u'=')) return std::nullopt;
    address = TrimAsciiSpace(address.substr(1));
  }
  // Enclosing quotes go, and a single quote that opens the address without closing it.
  if (address.size() >= 2 && (address.front() == u'\'' || address.front() == u'"') && address.back() == address.front())
    address = address.substr(1, address.size() - 2);
  else if (address.starts_with(u'\''))
    address.remove_prefix(1);
  return RefreshContent{seconds, address};
}

bool HandleMeta(HtmlElement& meta, DocumentProfile& profile, MetaOrigin origin) {
  const std::optional<WideView> content = meta.FindTextAttr(HtmlAttr::Content);
  if (!content) return true;
  if (EqualsIgnoreCase(meta.GetNameAttr(), "description")) profile.SetDescription(*content);
  if (EqualsIgnoreCase(meta.GetNameAttr(), "viewport") && profile.GetTreeLayout())
    profile.GetTreeLayout()->SetViewportMeta(*content);

  const NarrowString header = ToLowerAscii(ToLatin1(meta.GetTextAttr(HtmlAttr::HttpEquiv)));
  const Url& url = profile.GetUrl();
  if (header == "content-type")
    return origin != MetaOrigin::Parser || profile.IsXml() || HandleContentType(*content, profile);
  if (header == "link" && origin == MetaOrigin::Parser) HandleLinkHeaders(*content, *meta.parent(), profile);
  if (header == "refresh") HandleRefresh(*content, profile);
  if (header == "set-cookie" && url.GetServerName()) UrlApi::SetCookie(url, ToLatin1(*content));
  if ((header == "expires" || header == "pragma" || header == "cache-control") && !content->empty())
    url.ApplyCacheHeader(header, ToLatin1(*content));
  return true;
}

}  // namespace torvi
