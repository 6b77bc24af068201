// Saving what a tab shows, and passing on what it does not.
#include <algorithm>

#include "browsing/document_manager.h"
#include "browsing/frames_document.h"
#include "browsing/handoff/content_handoff.h"
#include "browsing/navigation/document_tree_iterator.h"
#include "browsing/saving/page_saver.h"
#include "browsing/tab.h"
#include "foundation/arithmetic.h"
#include "foundation/services/system_info.h"
#include "foundation/strings/ascii.h"
#include "network/url_errors.h"

namespace torvi {

Status Tab::SaveDocument(const Url& url, bool with_files, WideView path) {
  if (path.empty() || url.IsEmpty()) return STATUS_BAD_ARGUMENT;
  if (with_files) return SavePageWithFiles(url, path, forced_encoding_);

  // A page or a text is written as the text that it shows; anything else as the bytes that came.
  const bool has_text = url.GetContentType() == ContentType::Html || url.GetContentType() == ContentType::Text;
  if (has_text && EndsWithIgnoreCase(path, ".txt")) {
    for (DocumentTreeIterator each = DocumentTreeIterator(*this).IncludeStart(); each.Next();) {
      if (each.GetDocument()->GetUrl() == url.Final())
        return each.GetManager()->SaveDocumentAsText(path, forced_encoding_);
    }
  }
  const UrlError error = url.SaveCachedDataAs(path);
  if (error != UrlError::None)
    message_handler_->PostUiRequest({.first_text = ErrorText(error), .second_text = url.UniName(NameForm::Display)});
  return MapPlatformErrorToStatus(error);
}

namespace {

/// The length that the server gave, or -1 when it gave none, so that an unknown size is not told as empty.
int DownloadSize(const Url& url) {
  const std::optional<uint64_t> length = url.ContentLength();
  return length ? SaturateCast<int>(*length) : -1;
}

}  // namespace

WideString Tab::GetSuggestedFileName(const Url& url) const {
  if (url.IsEmpty()) return {};
  // An address whose path ends in a folder, the site's front page among them, names no file: the host does.
  const std::string_view path = url.Final().Path();
  const bool names_no_file = path.empty() || path.ends_with('/');
  if (!names_no_file || url.GetResponseHeader("Content-Disposition"))
    return FileNameForContent(url.SuggestedFileName(), url.GetContentType());
  // A host name less its first label, which is mostly "www"; an address in numbers stays whole.
  WideString host(url.Final().UniHostName());
  const bool is_address =
      host.starts_with(u'[') || std::ranges::all_of(host, [](char16_t c) { return IsAsciiDigit(c) || c == u'.'; });
  if (const size_t dot = host.find(u'.'); dot != WideString::npos && !is_address) host.erase(0, dot + 1);
  std::erase(host, u':');
  return FileNameForContent(host, url.GetContentType());
}

void Tab::OnDownloadRequest(const Url& url, DownloadRequest::Kind kind, WideView folder) {
  GetListener().OnDownloadRequest(commander_, {url.UniName(), url.SuggestedFileName(), NarrowString(url.MimeType()),
                                               DownloadSize(url), kind, WideString(folder)});
}

void Tab::HandOffUrl(const Url& url) { RecordStatusCondition(StartContentHandoff(url, *this)); }

bool Tab::OpenDownloadedFile(WideView path) { return !path.empty() && IsOk(SystemInfo::ExecuteApplication(path)); }

void Tab::ReportUrlShown(const Url& url) { GetListener().OnMailAddress(commander_, url.UniName()); }

}  // namespace torvi
