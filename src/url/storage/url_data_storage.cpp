/*
 * Takes one URL from the request to the stored result. Load weighs permission and freshness, then
 * serves the stored data, refuses, or starts a loader, which delivers through BeginResponse or
 * BeginResumedResponse and then ReceiveData. Success, failure, redirect and stop all close the
 * load through EndLoad. While awaiting_response_ is set, response_ and data_ may still be those of
 * the load before, so Data() hides them. Since EndLoad empties request_ and the handlers in it,
 * whatever they are to hear has to be posted first.
 */
#include "url/storage/url_data_storage.h"

#include <typeinfo>

#include "foundation/core/status_condition.h"
#include "foundation/files/folder_manager.h"
#include "foundation/messages/message_handler.h"
#include "foundation/time/clock.h"
#include "network/blocked_ports.h"
#include "network/names/scheme_table.h"
#include "prefs/collections/network_prefs.h"
#include "url/loaders/url_loader.h"
#include "url/names/typed_address.h"
#include "url/storage/content_sniffer.h"
#include "url/storage/freshness.h"
#include "url/storage/load_progress.h"
#include "url/url_api.h"
#include "url/url_file_errors.h"
#include "url/url_manager.h"
#include "url/url_messages.h"
#include "url/url_origin.h"
#include "url/url_rep.h"
#include "url/viewers/viewer_manager.h"

namespace torvi {
namespace {

// HandOverTo counts each redirect and CheckPermission refuses when the count is greater than this:
// a load that has followed 20 redirects may still start, the 21st ends in RedirectLoop.
constexpr int kMaxRedirects = 20;

bool IsNetworkScheme(SchemeType scheme) { return IsHttpScheme(scheme) || scheme == SchemeType::Ftp; }

/// One of the pictures that come with the browser.
bool IsInstalledImage(const Url& url) {
  const WideString& folder = FolderManager::Get().GetFolder(Folder::Images);
  const Url images = folder.empty() ? Url() : UrlApi::GetUrl(FileUrlText(folder));
  // Without a folder there is no prefix to compare, and an empty prefix would match every name.
  if (images.IsEmpty()) return false;
  // The search for '%' begins behind the folder's own name, so escapes in the folder's path do not
  // count against the image.
  const NarrowString name = url.Name();
  // An escaped character could be a separator or a step up out of the folder.
  return name.starts_with(images.Name()) && name.find('%', images.Name().size()) == name.npos;
}

}  // namespace

UrlDataStorage::UrlDataStorage(UrlRep& rep) : rep_(rep) {}

UrlDataStorage::~UrlDataStorage() {
  // TrapFrame turns a raised error into a status, so that none leaves the destructor.
  if (data_ && !data_->IsFinished()) IgnoreStatus(TrapFrame::Run([this] { return data_->SetFinished(); }));
}

void UrlDataStorage::Touch() {
  last_used_ms_ = GetRuntimeMS();
  UrlManager::Get().Cache().MarkUsed(rep_);
}

// A use count of 1 means that no reader shares the data. The exact typeid rules out derived
// storages, which may hold more than the bytes in the file. The conditions in the return statement
// cover state outside response and file, which would be lost if just those two were kept.
bool UrlDataStorage::IsSettled() const {
  const CacheStorage* const storage = data_.get();
  const bool plain_cache_file = storage && data_.use_count() == 1 && typeid(*storage) == typeid(CacheStorage) &&
                                data_->GetForm() == CacheStorage::Form::Bytes && data_->IsInCacheFile() &&
                                data_->IsFinished();
  return status_ == LoadStatus::Loaded && plain_cache_file && !loader_ && request_.target_file.empty() &&
         redirect_target_.IsEmpty() && error_ == UrlError::None && error_message_.empty() && !resume_requested_ &&
         !response_.security.information_page;
}

std::shared_ptr<CacheStorage> UrlDataStorage::Data() const {
  // Data that are still here before the new response begins belong to the earlier load, and no
  // reader should take them for the new one.
  if (awaiting_response_ || !data_) return nullptr;
  std::shared_ptr<CacheStorage> part = data_->CurrentPart();
  return part ? part : data_;
}

std::shared_ptr<CacheStorage> UrlDataStorage::TakeDataForReader() {
  if (awaiting_response_ || !data_) return nullptr;
  std::shared_ptr<CacheStorage> part = data_->TakePartForReader();
  return part ? part : data_;
}

void UrlDataStorage::NotifyHandlers(MessageId message, MessageParam detail) {
  for (HandlerRefEntry& entry : request_.handlers.Entries()) {
    // One pending message says all that several would.
    if (message == MSG_URL_DATA_LOADED) RemoveDelayedMessage(entry.handler.get(), message, rep_.Id());
    PostDelayedMessage(entry.handler.get(), message, rep_.Id(), detail);
  }
}

// Error text is stored for ErrorMessage() and goes no further, whereas a delay is both posted to
// the handlers and reported to the windows.
void UrlDataStorage::SetProgress(ProgressKind kind, uint64_t number, WideView text) {
  if (kind == ProgressKind::ErrorText) return SetErrorMessage(text);
  if (kind == ProgressKind::LoadingDelayed) NotifyHandlers(MSG_URL_LOADING_DELAYED);
  ReportProgressToWindows(request_.handlers, kind, number, text);
}

void UrlDataStorage::ReportSecurity() {
  if (IsNetworkScheme(rep_.Name().Type())) ReportSecurityToWindows(request_.handlers, response_.security);
}

// Starting.

bool UrlDataStorage::Load(LoadRequest request) {
  // A Url on the stack holds the rep, and with it this object, until the method returns. EndLoad
  // clears loading_url_ and request_, either of which may have been the last reference. The other
  // methods with a `kept` need it for the same reason.
  const Url kept = GetUrl();
  Touch();
  // A running load takes over the handlers and the target file of the new request; its own
  // referrer, options and policy stay in force.
  if (status_ == LoadStatus::Loading) return Join(std::move(request));
  // DirectToFile may have left a path in request_ before this load. It would be lost with the
  // assignment below, so it moves along unless the new request names a file itself.
  if (request.target_file.empty()) request.target_file = std::move(request_.target_file);
  request_ = std::move(request);
  error_ = UrlError::None;
  error_message_.clear();
  const UrlError refusal = CheckPermission();
  if (refusal == UrlError::None) return CanServeFromStore() ? ServeFromStore() : StartLoader();
  // Whoever else shows the stored data is not to lose them to this refusal.
  if (status_ == LoadStatus::Loaded && data_ && rep_.IsInUse()) {
    // The handlers are told, but status_ stays Loaded and neither data nor response change.
    NotifyHandlers(MSG_URL_LOADING_FAILED, static_cast<MessageParam>(refusal));
    request_ = {};
  } else {
    // With this flag set, FailLoading discards the old data, unless a resume was requested.
    awaiting_response_ = true;
    FailLoading(refusal);
  }
  return false;
}

bool UrlDataStorage::Join(LoadRequest request) {
  if (!request.target_file.empty()) IgnoreStatus(DirectToFile(request.target_file));
  for (HandlerRefEntry& entry : request.handlers.Entries()) {
    request_.handlers.Add(entry.handler.get(), entry.kind_flag);
    // Before the announcement, newcomers simply wait for the common messages. After it they would
    // miss those already sent, so they get their own copies.
    if (!response_announced_) continue;
    PostDelayedMessage(entry.handler.get(), MSG_HEADER_LOADED, rep_.Id());
    PostDelayedMessage(entry.handler.get(), MSG_URL_DATA_LOADED, rep_.Id());
  }
  if (response_announced_) ReportSecurity();
  return true;
}

UrlError UrlDataStorage::CheckPermission() const {
  const Url url = GetUrl();
  // Stands before the by_browser test, so that the limit on redirects holds for the browser's own
  // loads too.
  if (request_.redirects > kMaxRedirects) return UrlError::RedirectLoop;
  if (request_.by_browser) return UrlError::None;
  if (UrlManager::Get().Filter().IsBlocked(url)) return UrlError::NothingToShow;
  if (IsNetworkScheme(url.GetScheme()) && IsPortBlocked(url.UniHostName(), url.Port(), url.GetScheme()))
    return UrlError::BlockedPort;
  if (url.GetScheme() != SchemeType::File) return UrlError::None;
  // The browser's own pages, which may stand under any address, take their style sheets and icons from files.
  const Url& page = request_.referrer;
  const bool from_own_page = page.HasMark(UrlMark::Generated) || page.IsMessagePage();
  if (from_own_page && (url.FileNameExtension() == "css" || IsInstalledImage(url))) return UrlError::None;
  const bool remote_page = IsNetworkScheme(page.GetScheme()) || UrlManager::Get().IsRemoteContext(page.ContextId());
  const bool for_remote_page = request_.options.is_inline && remote_page;
  // The || binds tighter than the ?:, so either condition denies access. A file: picture inside an
  // http page is refused in any case; a file: address that the same page links to, not being
  // inline, is refused only under NoLocalFile.
  return for_remote_page || NetworkPrefs::Get().Boolean(NetworkPref::NoLocalFile) ? UrlError::AccessDenied
                                                                                  : UrlError::None;
}

bool MayFollowRedirect(const LoadRequest& request, const Url& from, const Url& to) {
  return !request.options.same_origin_redirects_only || StaysWithinOrigin(from, to);
}

bool UrlDataStorage::CanServeFromStore() const {
  // A stored redirect is enough by itself, as it has no data; otherwise the data must be there and
  // intact.
  if (status_ != LoadStatus::Loaded || (redirect_target_.IsEmpty() && !(data_ && data_->IsIntact()))) return false;
  // The server answers again, and its redirect ends the load.
  if (!redirect_target_.IsEmpty() && !MayFollowRedirect(request_, GetUrl(), redirect_target_)) return false;
  const SchemeType scheme = GetUrl().GetScheme();
  if (rep_.ContextId() != 0 || scheme == SchemeType::Data) return true;
  // What is generated under a network address is an error page or a listing.
  if (IsNetworkScheme(scheme)) return !rep_.HasMark(UrlMark::Generated) && IsFreshEnough(rep_, request_.options);
  // What has no loader, or was generated under a unique name, cannot be fetched again, so the
  // stored copy serves whatever the policy. Anything else that gets here is loaded anew unless the
  // policy is UseStored.
  const bool can_be_made_again =
      UrlManager::Get().HasLoader(scheme) && !(rep_.HasMark(UrlMark::Unique) && rep_.HasMark(UrlMark::Generated));
  return !can_be_made_again || request_.options.policy == ReloadPolicy::UseStored;
}

bool UrlDataStorage::ServeFromStore() {
  ReportSecurity();
  if (!redirect_target_.IsEmpty()) return HandOverTo(redirect_target_, request_.options.policy);
  NotifyHandlers(MSG_HEADER_LOADED);
  // Keeps FinishLoading from announcing the response a second time.
  response_announced_ = true;
  FinishLoading();
  return true;
}

bool UrlDataStorage::StartLoader() {
  // A redirect or generated text is no base for a conditional or resumed request. With the status
  // Unloaded, status_before_load_ makes CanRevalidate and ResumePosition answer no.
  if (!redirect_target_.IsEmpty() || rep_.HasMark(UrlMark::Generated)) {
    DiscardData();
    status_ = LoadStatus::Unloaded;
    rep_.SetMark(UrlMark::Generated, false);
    rep_.SetMark(UrlMark::DirectoryListing, false);
  }
  // CanRevalidate, ResumePosition and StopLoading judge the old data by this earlier status, since
  // status_ now says Loading.
  status_before_load_ = std::exchange(status_, LoadStatus::Loading);
  awaiting_response_ = true;
  response_announced_ = false;
  loading_url_ = GetUrl();
  if (IsNetworkScheme(rep_.Name().Type()) && NetworkPrefs::Get().Boolean(NetworkPref::OfflineMode)) {
    FailLoading(UrlError::NetworkUnavailable);
    return false;
  }
  const Status status = TrapFrame::Run([this] {
    loader_ = UrlManager::Get().CreateLoader(*this);
    loader_ ? loader_->Load() : FailLoading(UrlError::UnknownScheme);
  });
  RecordStatusCondition(status);
  if (IsError(status)) FailLoading(UrlError::Internal);
  // The loader may end the load before its Load returns, so the answer is read from status_; a
  // load that is already Loaded counts as started.
  return status_ != LoadStatus::Failed;
}

bool UrlDataStorage::IsWaitingForParts() const {
  return status_ == LoadStatus::Loading && loader_ && loader_->IsWaitingForParts();
}

void UrlDataStorage::BeginLoadFromPart() {
  loader_.reset();
  // Nothing of an earlier load, such as a redirect, outlives what the part brings.
  DiscardData();
  // If a loader was waiting, the earlier status is already recorded, and a second exchange would
  // overwrite it with Loading.
  if (status_ != LoadStatus::Loading) status_before_load_ = std::exchange(status_, LoadStatus::Loading);
  awaiting_response_ = true;
  response_announced_ = false;
  loading_url_ = GetUrl();
}

bool UrlDataStorage::IsThirdPartyLoad() const {
  // The referrer counts for inline loads alone: following a link to another site is not a
  // third-party load, unless the URL bears the mark.
  const ServerName* page = request_.options.is_inline ? request_.referrer.GetServerName() : nullptr;
  return rep_.HasMark(UrlMark::ThirdParty) ||
         (page && rep_.Server() && page->OwnerDomain() != rep_.Server()->OwnerDomain());
}

bool UrlDataStorage::CanRevalidate() const {
  // Meaningful until BeginResponse, which replaces the response_ whose validator is tested here.
  return status_before_load_ == LoadStatus::Loaded && request_.options.policy != ReloadPolicy::LoadAnew && data_ &&
         HasValidator(response_) && data_->IsIntact();
}

uint64_t UrlDataStorage::ResumePosition() const {
  const bool was_interrupted = status_before_load_ == LoadStatus::Aborted || status_before_load_ == LoadStatus::Failed;
  // The size of decoded data says nothing about the position in what the server sends, so these
  // start over. An aborted load with 1000 intact, undecoded bytes gives 1000 if a resume was
  // requested; after a complete load the result is 0.
  const bool possible = resume_requested_ && was_interrupted && data_ && !response_.was_decoded && data_->IsIntact();
  return possible && !NetworkPrefs::Get().Boolean(NetworkPref::NoResumeDownload) ? data_->Size() : 0;
}

// What the loader delivers.

void UrlDataStorage::BeginResponse(UrlResponse response, std::shared_ptr<CacheStorage> data) {
  response_ = std::move(response);
  response_.response_time = CurrentTimeSeconds();
  rep_.SetMark(UrlMark::Generated, false);
  // The referrer's character set is passed on within one origin only, its declared one before its
  // hint.
  if (request_.referrer.IsSameOrigin(GetUrl())) {
    const std::string_view charset = request_.referrer.Charset();
    response_.referrer_charset = charset.empty() ? request_.referrer.CharsetHint() : charset;
  }
  const NarrowString judged = ViewerManager::Get().JudgeMimeType(GetUrl(), response_.mime_type);
  if (judged != response_.mime_type) response_.SetMimeType(judged);
  awaiting_response_ = false;
  data_ = data ? std::move(data) : std::make_shared<CacheStorage>();
  // Of a multipart/mixed response, its storage names the context again.
  rep_.SetContentIdContextId(0);
  ReportSecurity();

  const bool needs_decoding =
      response_.content_type == ContentType::Mime || response_.content_type == ContentType::Multipart;
  // Data bound for the user's file skip the decoding storage, so they are saved as they were
  // received.
  if (!request_.target_file.empty()) {
    const Status status = data_->MoveToFile(request_.target_file, CacheStorage::FileOwner::User);
    if (IsError(status)) return FailLoading(StatusToPlatformError(status, loading_url_, u"Save"));
  } else if (needs_decoding && !rep_.HasMark(UrlMark::PluginData)) {
    data_ = UrlManager::Get().CreateDecodingStorage(*this, std::move(data_));
    if (!data_) return FailLoading(UrlError::UnsupportedContent);
  }
  // Without a type the announcement waits until ReceiveData has enough bytes to sniff, or until
  // the load ends.
  if (!response_.mime_type.empty()) AnnounceResponse();
}

// Needs data_, which a ResumePosition above 0 guarantees. The stored response stays except for its
// length, and Reopen is needed because EndLoad had finished the data.
void UrlDataStorage::BeginResumedResponse(std::optional<uint64_t> total_length) {
  response_.content_length = total_length;
  awaiting_response_ = false;
  data_->Reopen();
  AnnounceResponse();
}

void UrlDataStorage::AnnounceResponse() {
  if (response_.mime_type.empty()) {
    // The array is not initialized; only as many bytes as Read reports are sniffed, so a response
    // shorter than kSniffLength, even an empty one, is fine.
    std::array<uint8_t, kSniffLength> start;
    response_.SetMimeType(SniffMimeType(AsText(ByteView(start).first(data_->Read(0, start)))));
  }
  response_announced_ = true;
  NotifyHandlers(MSG_HEADER_LOADED);
}

void UrlDataStorage::ReceiveData(ByteView data) {
  if (const Status status = data_->StoreData(data); IsError(status)) {
    RecordStatusCondition(status);
    return FailLoading(StatusToPlatformError(status, loading_url_, u"Write"));
  }
  if (!response_announced_ && data_->Size() >= kSniffLength) AnnounceResponse();
  if (response_announced_) NotifyHandlers(MSG_URL_DATA_LOADED);
  // The number is the size of this piece, not the total so far.
  SetProgress(ProgressKind::BytesReceived, data.size(), {});
}

void UrlDataStorage::DiscardData() {
  // Readers may still share the storage after data_ lets go of it, and nobody else would finish
  // it.
  if (data_ && !data_->IsFinished()) IgnoreStatus(data_->SetFinished());
  data_.reset();
  response_ = {};
  redirect_target_ = {};
}

void UrlDataStorage::WriteGenerated(ByteView data, CacheStorage::Form form) {
  // The first write opens a new storage and later ones append to it, until the data are finished.
  if (awaiting_response_ || !data_ || data_->IsFinished()) {
    // The response of fetched data does not fit the generated ones. One that was filled in
    // beforehand, while there were no data, is kept, so a caller can set the type first.
    if (data_ && !rep_.HasMark(UrlMark::Generated)) response_ = {};
    data_ = std::make_shared<CacheStorage>(form);
    redirect_target_ = {};
    status_ = LoadStatus::Loading;
    awaiting_response_ = response_announced_ = false;
    rep_.SetMark(UrlMark::Generated, true);
    if (form == CacheStorage::Form::WideText) {
      if (response_.mime_type.empty()) response_.SetMimeType("text/html");
      response_.charset = "utf-16";
    }
    if (!response_.mime_type.empty()) AnnounceResponse();
    Touch();
  }
  // An error is raised to the writer instead of failing the load, which the writer has to end.
  RaiseIfError(data_->StoreData(data));
  if (response_announced_) NotifyHandlers(MSG_URL_DATA_LOADED);
}

// Does not call Touch, so restored data do not pass for just used.
void UrlDataStorage::Restore(UrlResponse response, std::shared_ptr<CacheStorage> data) {
  response_ = std::move(response);
  data_ = std::move(data);
  status_ = LoadStatus::Loaded;
}

Status UrlDataStorage::DirectToFile(WideView path) {
  // While a response is awaited Data() is null, so the path is remembered, for BeginResponse or
  // FinishLoading to use.
  if (const auto data = Data(); data && (status_ == LoadStatus::Loading || status_ == LoadStatus::Loaded))
    return data->MoveToFile(path, CacheStorage::FileOwner::User);
  request_.target_file = path;
  return STATUS_OK;
}

// Ending.

void UrlDataStorage::FinishLoading() {
  const Url kept = GetUrl();
  // A load may end without any data; AnnounceResponse below reads from data_, so an empty storage
  // takes their place.
  if (!data_) data_ = std::make_shared<CacheStorage>();
  Status status = data_->IsFinished() ? STATUS_OK : data_->SetFinished();
  // ServeFromStore and ReuseStoredData come here without BeginResponse, so this move is what
  // brings their data into the user's file.
  if (IsOk(status) && !request_.target_file.empty())
    status = data_->MoveToFile(request_.target_file, CacheStorage::FileOwner::User);
  if (IsError(status)) return FailLoading(StatusToPlatformError(status, kept, u"Write"));
  // The load must end even when describing the response runs out of memory, for nobody else will end it.
  if (!response_announced_) status = TrapFrame::Run([this] { AnnounceResponse(); });
  if (IsError(status)) {
    RecordStatusCondition(status);
    return FailLoading(UrlError::Internal);
  }
  NotifyHandlers(MSG_URL_DATA_LOADED);
  EndLoad(LoadStatus::Loaded);
}

void UrlDataStorage::ReuseStoredData() {
  awaiting_response_ = false;
  // The handlers get MSG_URL_DATA_REUSED in place of MSG_HEADER_LOADED, which FinishLoading would
  // otherwise send.
  response_announced_ = true;
  ReportSecurity();
  NotifyHandlers(MSG_URL_DATA_REUSED);
  FinishLoading();
}

void UrlDataStorage::FailLoading(UrlError error) {
  const Url kept = GetUrl();
  // A typed address may have further candidates; the next one is tried as if the server had
  // redirected there, and the handlers hear of no failure yet.
  if (error == UrlError::HostNotFound) {
    const Url alternative = UrlManager::Get().TypedAddresses().NextCandidate(kept);
    if (!alternative.IsEmpty()) return FollowRedirect({.is_irregular = true}, alternative, request_.options.policy);
  }
  // A download that fails again before any answer keeps what it has, for the next try.
  if (awaiting_response_ && !resume_requested_) DiscardData();
  // Data too short to be sniffed on arrival are announced now, so that the handlers can still show
  // what came before the failure.
  if (!response_announced_ && Data() && data_->Size() > 0) IgnoreStatus(TrapFrame::Run([this] { AnnounceResponse(); }));
  error_ = error;
  NotifyHandlers(MSG_URL_LOADING_FAILED, static_cast<MessageParam>(error));
  EndLoad(LoadStatus::Failed);
}

void UrlDataStorage::FollowRedirect(UrlResponse response, const Url& target, ReloadPolicy policy) {
  response_ = std::move(response);
  response_.response_time = CurrentTimeSeconds();
  // With the data gone, a redirect to the same address cannot be served from the store and asks
  // the server again.
  data_.reset();
  ReportSecurity();
  // A server that sets a cookie may send the client to the very same address.
  redirect_target_ = target == GetUrl() ? Url() : target;
  // For the same address this loads the same storage again. It still counts as a redirect, so a
  // server that keeps doing so runs into kMaxRedirects.
  HandOverTo(target, policy);
}

void UrlDataStorage::RedirectToPart(const Url& target) {
  if (status_ == LoadStatus::Loading && !request_.handlers.IsEmpty())
    return FollowRedirect({.is_irregular = true}, target, request_.options.policy);
  // Nobody waits, so the target is just recorded. With the status Loaded, a later Load finds the
  // redirect and follows it.
  response_ = {.is_irregular = true};
  response_.response_time = CurrentTimeSeconds();
  data_.reset();
  redirect_target_ = target;
  EndLoad(LoadStatus::Loaded);
}

// The target is taken by value: it holds the next URL during the call and stays unchanged when
// redirect_target_, which ServeFromStore passes, is cleared.
bool UrlDataStorage::HandOverTo(Url target, ReloadPolicy policy) {
  const Url kept = GetUrl();
  if (target != kept) NotifyHandlers(MSG_URL_MOVED, target.Id());
  for (UrlMark mark : {UrlMark::PageIcon, UrlMark::PluginData, UrlMark::NoAuthentication, UrlMark::Urgent})
    if (rep_.HasMark(mark)) target.SetMark(mark);
  if (!kept.CharsetHint().empty()) target.SetCharsetHint(kept.CharsetHint());
  UrlDataStorage& next = target.GetRep()->EnsureDataStorage();
  // The order matters. The request moves out before EndLoad, which would drop its handlers, and
  // EndLoad comes before the next Load, which would merely join if `next` is this storage and
  // still Loading.
  LoadRequest request = std::move(request_);
  request.options.policy = policy;
  ++request.redirects;
  EndLoad(LoadStatus::Loaded);

  bool started = false;
  const Status status = TrapFrame::Run([&] { started = next.Load(std::move(request)); });
  if (IsError(status)) {
    // Forgets the redirect, so that a later load asks the server instead of repeating a handover
    // that failed.
    redirect_target_ = {};
    RaiseError(status);
  }
  return started;
}

void UrlDataStorage::StopLoading(MessageHandler* handler) {
  if (status_ != LoadStatus::Loading) return;
  // Null stands for all handlers. As long as one remains, the load goes on for it.
  handler ? request_.handlers.Remove(handler) : request_.handlers.Clear();
  // Generated data are ended by whoever writes them.
  if (!request_.handlers.IsEmpty() || (handler && !loader_)) return;
  const Url kept = GetUrl();
  // If a reload is stopped before its response begins, the complete old data are untouched and
  // count as Loaded again. Once the new response has begun, data_ holds a fragment and the load is
  // Aborted.
  const bool old_data_remain = awaiting_response_ && data_ && status_before_load_ == LoadStatus::Loaded;
  EndLoad(old_data_remain ? LoadStatus::Loaded : LoadStatus::Aborted);
}

void UrlDataStorage::SetStatus(LoadStatus status) {
  const Url kept = GetUrl();
  // Loaded takes the full path through FinishLoading, with its messages, when a response has
  // begun, as after WriteGenerated. Otherwise EndLoad sets the status without telling the
  // handlers.
  if (status == LoadStatus::Loading)
    status_ = status;
  else if (status == LoadStatus::Loaded && status_ == LoadStatus::Loading && !awaiting_response_)
    FinishLoading();
  else
    EndLoad(status);
}

void UrlDataStorage::EndLoad(LoadStatus status) {
  status_ = status;
  // FinishLoading has done this already and reported any error; after a stop or failure the data
  // are incomplete anyway, so the status is dropped.
  if (data_ && !data_->IsFinished()) IgnoreStatus(data_->SetFinished());
  awaiting_response_ = response_announced_ = resume_requested_ = false;
  loader_.reset();
  request_ = {};
  loading_url_ = {};
  Touch();
  UrlManager::Get().Cache().NoteChange();
}

}  // namespace torvi
