#include "url/pages/internal_page_writer.h"

#include "foundation/strings/ascii.h"
#include "prefs/collections/file_prefs.h"
#include "prefs/language/language_manager.h"
#include "url/names/typed_address.h"
#include "url/storage/url_data_storage.h"
#include "url/url_rep.h"

namespace torvi {
namespace {

constexpr std::pair<PageStyle, FilePref> kStyleFiles[] = {
    {PageStyle::About, FilePref::AboutStyle},
    {PageStyle::Cache, FilePref::CacheStyle},
    {PageStyle::CertificateInfo, FilePref::CertificateInfoCss},
    {PageStyle::Config, FilePref::ConfigStyle},
    {PageStyle::Directory, FilePref::DirStyle},
    {PageStyle::Error, FilePref::ErrorStyle},
    {PageStyle::History, FilePref::HistoryStyle},
    {PageStyle::Image, FilePref::ImageStyle},
    {PageStyle::Info, FilePref::InfoCss},
    {PageStyle::Message, FilePref::MessageStyle},
    {PageStyle::Mime, FilePref::MimeStyle},
    {PageStyle::Plugins, FilePref::PluginsStyle},
    {PageStyle::Warning, FilePref::WarningPageCss},
    {PageStyle::Feeds, FilePref::WebfeedsStyle},
};

}  // namespace

size_t WebAddressRunLength(WideView text) {
  const WideView run = text.substr(0, text.find_first_of(u" \t\r\n<>\""));
  return run.empty() ? 0 : run.find_last_not_of(u".,;!?)") + 1;
}

size_t WebAddressLength(WideView text) {
  if (!StartsWithIgnoreCase(text, "http://") && !StartsWithIgnoreCase(text, "https://") &&
      !StartsWithIgnoreCase(text, "ftp://"))
    return 0;
  return WebAddressRunLength(text);
}

WideString EscapeMarkup(WideView text) {
  WideString markup;
  for (char16_t c : text) {
    if (c == u'&')
      markup += u"&amp;";
    else if (c == u'<')
      markup += u"&lt;";
    else if (c == u'>')
      markup += u"&gt;";
    else if (c == u'"')
      markup += u"&quot;";
    else
      markup += c;
  }
  return markup;
}

WideString TextToMarkup(WideView text, WriteMode mode, WideView link_element) {
  const bool links = mode == WriteMode::EscapedWithLinks || mode == WriteMode::EscapedWithLinksKeepLines;
  const bool lines = mode == WriteMode::EscapedKeepLines || mode == WriteMode::EscapedWithLinksKeepLines;
  if (!links && !lines) return EscapeMarkup(text);
  WideString markup;
  while (!text.empty()) {
    const size_t address_length = links ? WebAddressLength(text) : 0;
    const WideString piece = EscapeMarkup(text.substr(0, std::max<size_t>(address_length, 1)));
    if (lines && text[0] == u'\n') markup += u"<br/>";
    markup += address_length ? Concat(u"<", link_element, u" href=\"", piece, u"\">", piece, u"</", link_element, u">")
                             : piece;
    text.remove_prefix(std::max<size_t>(address_length, 1));
  }
  return markup;
}

void InternalPageWriter::WriteHeadWithTitle(WideView title, PageStyle style, PageKind kind) {
  if (url_.IsEmpty()) return;
  url_.GetRep()->EnsureDataStorage().DiscardData();
  const bool xhtml = kind == PageKind::Xhtml;
  if (xhtml) {
    url_.SetMimeType("application/xhtml+xml");
    Write(
        u"<?xml version=\"1.0\"?>\n<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML Basic 1.0//EN\" "
        u"\"http://www.w3.org/TR/xhtml-basic/xhtml-basic10.dtd\">\n<html xmlns=\"http://www.w3.org/1999/xhtml\">\n");
  } else {
    Write(u"<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01//EN\">\n<html>\n");
  }
  // An empty element closes itself in XML; HTML reads the same closing slash as nothing.
  const WideView end = xhtml ? u" />" : u">";
  WriteFormat(Concat(u"<head>\n<title>%s</title>\n<meta name=\"viewport\" content=\"width=device-width\"", end, u"\n"),
              {title});
  for (const auto& [page_style, file] : kStyleFiles)
    if (page_style == style)
      WriteFormat(Concat(u"<link rel=\"stylesheet\" href=\"%s\"", end, u"\n"),
                  {FileUrlText(FilePrefs::Get().GetFile(file))});
}

void InternalPageWriter::WriteHeadWithTitle(StringId title, PageStyle style, PageKind kind) {
  WriteHeadWithTitle(GetLanguageString(title), style, kind);
}

void InternalPageWriter::OpenBody(WideView heading, WideView id) {
  id.empty() ? Write(u"</head>\n<body>\n") : WriteFormat(u"</head>\n<body id=\"%s\">\n", {id});
  if (!heading.empty()) WriteFormat(u"<h1>%s</h1>\n", {heading});
}

void InternalPageWriter::OpenBody(StringId heading, WideView id) { OpenBody(GetLanguageString(heading), id); }

void InternalPageWriter::WriteText(StringId text) { WriteText(GetLanguageString(text)); }

void InternalPageWriter::WriteFormat(WideView markup, std::initializer_list<WideView> texts) {
  constexpr WideView kPlaceholder = u"%s";
  WideString filled;
  for (WideView text : texts) {
    const size_t position = markup.find(kPlaceholder);
    if (position == markup.npos) break;
    filled += Concat(markup.substr(0, position), EscapeMarkup(text));
    markup.remove_prefix(position + kPlaceholder.size());
  }
  Write(filled += markup);
}

void InternalPageWriter::EndDocument() {
  Write(u"</body></html>");
  url_.WriteDocumentDataFinished();
}

}  // namespace torvi
