#include "browsing/documents/document_feeder.h"

#include "browsing/document_manager.h"
#include "browsing/frames_document.h"
#include "browsing/tab.h"
#include "document/logical_document.h"
#include "document/scripts/document_scripts.h"
#include "document/scripts/script_element_list.h"
#include "foundation/strings/format.h"
#include "prefs/collections/file_prefs.h"
#include "url/pages/internal_page_writer.h"
#include "url/url_data_descriptor.h"

namespace torvi {
namespace {

// In a wrapper an empty src means the document's own address. The plug-in page is never formatted: its EMBED reads
// its size as 100%% as it always has, which lays it out at the full page as 100% would.
constexpr WideView kPluginPage = u"<body style=\"margin: 0;\"><embed src=\"\" width=100%% height=100%%></body>";
constexpr WideView kOverlayPage = u"<body style=\"padding: 0; margin: 0;\"><img src=\"\"></body>";
constexpr WideView kImagePage =
    u"<html><head><link rel='stylesheet' media='screen,projection,tv,handheld' href=\"%s\"></head>"
    u"<body><div><img src=\"\"></div></body></html>";

/// The address that relative ones are resolved against. A script's output takes that of the page that ran it.
Url BaseUrl(const FramesDocument& document) {
  const Url& url = document.GetDocumentUrl();
  const Url& referrer = document.GetDocManager()->GetCurrentUrl();
  return url.IsEmpty() || url.GetScheme() == SchemeType::Javascript ? referrer : url.Final();
}

}  // namespace

DocumentFeeder::DocumentFeeder(FramesDocument& document) : document_(document) {}
DocumentFeeder::~DocumentFeeder() = default;

void DocumentFeeder::Feed(LogicalDocument& logical, bool final) {
  if (text_ended_) return logical.LoadData(BaseUrl(document_), {}, false);
  if (document_.IsWrapper()) {
    text_ended_ = true;
    return logical.LoadData(BaseUrl(document_), WrapperPage(), false);
  }

  const DocumentScripts& scripts = logical.profile().scripts();
  if (scripts.elements()->IsOpen() || (scripts.IsBlockingParser() && !logical.IsXml() && !final)) {
    return logical.LoadData(BaseUrl(document_), {}, !final);
  }
  if (!reader_) OpenReader();
  if (reader_) return FeedFromReader(logical, final);
  if (final || !document_.GetUrl().IsLoading()) {
    text_ended_ = true;
    logical.LoadData(BaseUrl(document_), {}, false);
  }
}

void DocumentFeeder::FeedFromReader(LogicalDocument& logical, bool final) {
  bool more = false;
  if (final) {
    reader_->RetrieveAll();
  } else {
    reader_->RetrieveData(more);
  }
  const WideView text = reader_->Text();
  if (text.empty() && more) return;

  DocumentProfile& profile = logical.profile();
  if (profile.charset().empty() && !reader_->GetConverterName().empty())
    profile.SetCharset(reader_->GetConverterName());
  text_ended_ = !more;
  logical.LoadData(BaseUrl(document_), text, more);
  reader_->ConsumeText(text.size());
  if (!more) reader_.reset();
}

void DocumentFeeder::OpenReader() {
  const Url url = document_.GetUrl();
  if (url.GetScheme() == SchemeType::Javascript) return;
  Tab& window = *document_.GetTab();
  reader_ = url.GetDescriptor({.handler = document_.GetMessageHandler(),
                               .content_type = document_.IsForcedHtml() ? ContentType::Html : ContentType::Undetermined,
                               .forced_encoding = window.GetForcedEncoding(),
                               .xml_marks_broken_bytes = true});
  if (!reader_ || !document_.IsTopDocument()) return;
  window.SetContentContext(url.ContentContextId());
  if (url.GetScheme() == SchemeType::Http && !url.HasMark(UrlMark::Generated)) {
    window.AddToGlobalHistory(url, url.UniName(NameForm::Display));
  }
}

WideString DocumentFeeder::WrapperPage() const {
  if (document_.IsPluginWrapper()) return WideString(kPluginPage);
  if (document_.GetDocumentUrl().GetScheme() == SchemeType::Tv) return WideString(kOverlayPage);
  return Format(kImagePage,
                EscapeMarkup(FilePrefs::Get().GetFileUrlText(FilePref::ImageStyle, document_.GetHostName())));
}

}  // namespace torvi
