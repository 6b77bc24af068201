// The members of Url that load, and that tell of the response and the stored data.
#include <algorithm>

#include "foundation/strings/ascii.h"
#include "foundation/strings/string_utilities.h"
#include "network/names/url_escape.h"
#include "url/pages/internal_page_writer.h"
#include "url/storage/freshness.h"
#include "url/storage/url_data_storage.h"
#include "url/url.h"
#include "url/url_api.h"
#include "url/url_data_descriptor.h"
#include "url/url_file_errors.h"
#include "url/url_rep.h"
#include "url/viewers/viewer_manager.h"

namespace torvi {
namespace {

// Gives an empty response while there is no storage or its response has not come, so that the
// getters need no checks of their own. The result refers to the storage or to the static object,
// so views taken from it must not outlast the storage's response.
const UrlResponse& ResponseOf(const UrlDataStorage* storage) {
  static const UrlResponse kNoResponse;
  return storage && !storage->IsAwaitingResponse() ? storage->Response() : kNoResponse;
}

CacheStorage* DataOf(const UrlDataStorage* storage) { return storage ? storage->Data().get() : nullptr; }

/// A server chooses this name, so it must not lead out of the folder or hide the file.
WideString SafeFileName(WideView name) {
  constexpr size_t kMaxLength = 200;
  // Without a separator, find_last_of gives npos, and adding one wraps to zero, which keeps the
  // whole name.
  name = name.substr(name.find_last_of(u"/\\") + 1);
  // Cuts from the front, so that a long name keeps its extension: of 250 code units the last 200
  // stay.
  name = name.substr(name.size() - std::min(name.size(), kMaxLength));
  // Leading dots would hide the file on some systems, and a name of dots alone would mean a
  // folder. "../../.profile" has become ".profile" by now and ends as "profile"; ".." ends empty,
  // and the caller must then find another name.
  WideString safe(name.substr(std::min(name.find_first_not_of(u". "), name.size())));
  safe.erase(safe.find_last_not_of(u". ") + 1);
  const auto is_unsafe = [](char16_t c) {
    // The code points that embed, override or isolate text direction can make an extension appear
    // elsewhere in the name than it is.
    const bool changes_direction = (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
    return c < u' ' || changes_direction || WideView(u":*?\"<>|").find(c) != WideView::npos;
  };
  std::ranges::replace_if(safe, is_unsafe, u'_');
  return safe;
}

}  // namespace

// Redirects. A chain always ends, since the URL that was loaded last has no target.

Url Url::GetRedirectTarget() const { return rep_ && rep_->Storage() ? rep_->Storage()->RedirectTarget() : Url(); }

// Looks at this URL's own storage, not at the end of the chain.
bool Url::IsRedirected() const { return rep_ && rep_->Storage() && !rep_->Storage()->RedirectTarget().IsEmpty(); }

Url Url::Final() const {
  Url url = *this;
  // A target without a fragment inherits the one before it. If a#x leads to b and b to c#y, the
  // result is c#y; if c has no fragment, it is c#x.
  for (Url target; !(target = url.GetRedirectTarget()).IsEmpty(); url = target)
    if (!target.fragment_) target.fragment_ = url.fragment_;
  return url;
}

UrlId Url::FinalId() const { return Final().Id(); }

// Follows redirects and creates nothing, so that a mere query leaves an unloaded URL without
// storage.
UrlDataStorage* Url::FindStorage() const { return rep_ ? Final().rep_->Storage() : nullptr; }

// Creates the storage when it is missing, and dereferences the representation unchecked: callers
// make sure first that the URL is not null.
UrlDataStorage& Url::Storage() const { return Final().rep_->EnsureDataStorage(); }

// Loading.

bool Url::Load(MessageHandler* handler, const Url& referrer, const LoadOptions& options) const {
  if (!rep_) return false;
  LoadRequest request{.referrer = referrer, .options = options};
  request.handlers.Add(handler, options.is_inline);
  // Starts at this URL's own storage rather than at the final one, so a new load asks the original
  // address again.
  return rep_->EnsureDataStorage().Load(std::move(request));
}

Status Url::LoadLocalNow() const {
  if (!UrlApi::IsLocalSchemeType(GetScheme())) return STATUS_NOT_SUPPORTED;
  rep_->EnsureDataStorage().Load({.options = {}, .by_browser = true});
  // Status is read straight after Load returns, so this works only for loaders that finish within
  // the call. That is why other schemes are turned away above.
  return IsLoaded() ? STATUS_OK : MapPlatformErrorToStatus(GetLoadError());
}

void Url::StopLoading(MessageHandler* handler) const {
  if (UrlDataStorage* storage = FindStorage()) storage->StopLoading(handler);
}

MessageHandler* Url::FirstLoadingHandler() const { return IsLoading() ? Storage().Handlers().First() : nullptr; }

LoadStatus Url::GetLoadStatus() const {
  const UrlDataStorage* storage = FindStorage();
  return storage ? storage->GetStatus() : LoadStatus::NotLoaded;
}

// FindStorage is tested first, since Storage alone would create one just to report that there is
// no error.
UrlError Url::GetLoadError() const { return FindStorage() ? Storage().Error() : UrlError::None; }

WideView Url::ErrorMessage() const { return FindStorage() ? WideView(Storage().ErrorMessage()) : WideView(); }

void Url::SetErrorMessage(WideView text) const {
  if (rep_) Storage().SetErrorMessage(text);
}

// The response.

ContentType Url::GetContentType() const {
  const UrlResponse& response = ResponseOf(FindStorage());
  // A forced type wins over the one from the response until it is set back to Undetermined.
  return response.forced_type != ContentType::Undetermined ? response.forced_type : response.content_type;
}

void Url::ForceContentType(ContentType type) const {
  if (rep_) Storage().Response().forced_type = type;
}

std::string_view Url::MimeType() const { return ResponseOf(FindStorage()).mime_type; }

void Url::SetMimeType(std::string_view content_type) const {
  if (rep_) Storage().Response().SetMimeType(content_type);
}

std::string_view Url::Charset() const { return ResponseOf(FindStorage()).charset; }

void Url::SetCharset(std::string_view charset) const {
  if (!rep_) return;
  Storage().Response().charset = charset;
  Storage().Response().charset_setting.clear();
}

// Reads this URL's own storage, unlike the header and type getters: a URL that redirects with 302
// to a page with 200 reports 302 here. The response text does the same.
int Url::HttpResponseCode() const { return ResponseOf(rep_ ? rep_->Storage() : nullptr).status; }

std::string_view Url::HttpResponseText() const { return ResponseOf(rep_ ? rep_->Storage() : nullptr).reason; }

std::optional<NarrowString> Url::GetResponseHeader(std::string_view name) const {
  return ResponseOf(FindStorage()).headers.GetJoinedValue(name);
}

NarrowString Url::AllResponseHeaders() const { return ResponseOf(FindStorage()).HeaderText(); }

NarrowString Url::RawResponseHeaders() const {
  const UrlResponse& response = ResponseOf(FindStorage());
  // Without the block as received, the text is put together from the parsed headers.
  return response.header_block.empty() ? response.HeaderText() : response.header_block;
}

void Url::ApplyCacheHeader(std::string_view name, std::string_view value) const {
  if (FindStorage()) Storage().Response().headers.Add(name, value);
}

Url Url::GetContentLocation() const {
  const std::string_view location = ResponseOf(FindStorage()).headers.GetValue("Content-Location");
  return location.empty() ? Url() : UrlApi::GetRelativeUrlNarrow(Final(), location);
}

time_t Url::LastModified() const { return ResponseOf(FindStorage()).last_modified; }

std::optional<uint64_t> Url::ContentLength() const {
  // After the load the stored size counts; before that only the size the response announced is
  // known, and it may be absent.
  return IsLoaded() ? GetContentSize() : ResponseOf(FindStorage()).content_length;
}

uint64_t Url::GetContentSize() const {
  const CacheStorage* data = DataOf(FindStorage());
  return data ? data->Size() : 0;
}

bool Url::MustRevalidate() const {
  const UrlResponse& response = ResponseOf(FindStorage());
  // The expiry is examined only for a completely loaded GET with a status code; everything else
  // gives false.
  return response.status != 0 && IsLoaded() && Final().GetHttpMethod() == HttpMethod::Get &&
         HasExplicitlyExpired(response);
}

SecurityLevel Url::GetSecurityLevel() const { return ResponseOf(FindStorage()).security.level; }

WideView Url::SecurityText() const { return ResponseOf(FindStorage()).security.description; }

Url Url::SecurityInformation() const {
  const std::shared_ptr<const Url>& page = ResponseOf(FindStorage()).security.information_page;
  return page ? *page : Url();
}

WideString Url::SuggestedFileName() const {
  const std::string_view disposition = ResponseOf(FindStorage()).headers.GetValue("Content-Disposition");
  WideString name = SafeFileName(ParameterList::Parse(disposition, kSemicolonParameters).GetDecodedValue("filename"));
  const Url url = Final();
  // Decoding comes before the clean-up, so that an escaped slash also separates folders:
  // "/x/a%2Fb.txt" gives "b.txt". A path without a leading slash offers no name.
  if (name.empty() && url.Path().starts_with('/')) name = SafeFileName(FromUtf8OrLatin1(PercentDecode(url.Path())));
  if (name.empty()) name = u"default";
  const Viewer* viewer = ViewerManager::Get().FindViewerForContentType(MimeType());
  // Adds the viewer's first extension only when the name has none: "report" with the list
  // "htm,html" becomes "report.htm".
  if (viewer && !viewer->extensions.empty() && !UniFileExtension(name))
    name += u'.' + FromLatin1(Split(viewer->extensions, ',').front());
  return name;
}

// The stored data.

std::unique_ptr<UrlDataDescriptor> Url::GetDescriptor(const DescriptorOptions& options) const {
  const Url url = options.follow_redirects ? Final() : *this;
  // A null URL leaves the storage null, which the next line turns into a null result.
  UrlDataStorage* storage = rep_ ? url.rep_->Storage() : nullptr;
  if (!DataOf(storage)) return nullptr;
  storage->Touch();
  return std::make_unique<UrlDataDescriptor>(url, storage->TakeDataForReader(), options);
}

bool Url::PrepareForViewing() const {
  const CacheStorage* data = DataOf(FindStorage());
  // Data that is still arriving is not checked for damage. With no data at all, only an internal
  // page may go on.
  if (!data || IsLoading() || data->IsIntact()) return data || GetScheme() == SchemeType::Internal;
  // Damaged data is dropped from the final URL, which holds it, so that a later load does not meet
  // it again.
  Final().Unload();
  return false;
}

Status Url::EnsureCacheLoaded() const {
  CacheStorage* data = DataOf(FindStorage());
  if (!data) return STATUS_NOT_FOUND;
  return data->IsInFile() ? STATUS_OK : data->MoveToCacheFile();
}

WideString Url::LocalFilePath() const {
  const CacheStorage* data = DataOf(FindStorage());
  return data ? data->FilePath() : WideString();
}

UrlError Url::SaveCachedDataAs(WideView path) const {
  CacheStorage* data = DataOf(FindStorage());
  if (!data) return UrlError::FileNotFound;
  // Data may exist after a failed or aborted load, but it would be saved as if it were the whole.
  if (GetLoadStatus() == LoadStatus::Failed || GetLoadStatus() == LoadStatus::Aborted) return UrlError::IncompleteBody;
  return StatusToPlatformError(data->SaveAs(path), *this, u"Save");
}

UrlError Url::CopyDataToFile(WideView path) const {
  // Creates the storage when needed, so the file can be named before the load starts.
  return rep_ ? StatusToPlatformError(Storage().DirectToFile(path), *this, u"Save") : UrlError::OperationFailed;
}

void Url::Unload() const {
  if (!rep_ || !rep_->Storage()) return;
  // The storage may hold the last other handle, and this one may belong to somebody who goes with it.
  const Url kept = *this;
  // The load is stopped while the storage is still attached to the representation.
  kept.rep_->Storage()->StopLoading(nullptr);
  kept.rep_->DetachStorage();
}

void Url::ReleaseUnusedStorage() const {
  const UrlDataStorage* storage = rep_ ? rep_->Storage() : nullptr;
  // Works on this URL alone, without following redirects. A storage in use or still loading stays.
  if (!storage || rep_->IsInUse() || storage->GetStatus() == LoadStatus::Loading) return;
  // Only a complete load that may be stored is worth keeping; failed and aborted ones go.
  if (storage->GetStatus() != LoadStatus::Loaded || ForbidsStoring(*rep_)) Unload();
}

// Generated data.

void Url::WriteDocumentData(WideView text, WriteMode mode) const {
  if (!rep_) return;
  const WideString markup = mode == WriteMode::Raw ? WideString() : TextToMarkup(text, mode);
  // The view now points into `markup`, which must therefore live until the data is written. Raw
  // text is passed on without a copy.
  if (mode != WriteMode::Raw) text = markup;
  // The length is in bytes, two for each code unit: five characters of plain ASCII text give ten.
  rep_->EnsureDataStorage().WriteGenerated(
      {reinterpret_cast<const uint8_t*>(text.data()), text.size() * sizeof(char16_t)}, CacheStorage::Form::WideText);
}

void Url::WriteDocumentDataNarrow(std::string_view bytes) const {
  if (rep_) rep_->EnsureDataStorage().WriteGenerated(AsBytes(bytes), CacheStorage::Form::Bytes);
}

void Url::WriteDocumentDataFinished() const {
  if (rep_ && rep_->Storage()) rep_->Storage()->FinishLoading();
}

}  // namespace torvi
