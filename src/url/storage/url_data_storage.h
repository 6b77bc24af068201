#pragma once

#include <memory>

#include "foundation/messages/handler_ref_list.h"
#include "network/protocol_comm.h"
#include "url/storage/cache_storage.h"
#include "url/storage/url_response.h"
#include "url/url.h"

namespace torvi {

class UrlLoader;
class UrlRep;

/// One load as it travels along a chain of redirects.
struct LoadRequest {
  /// The kind flag marks the handler of an inline load.
  HandlerRefList handlers;
  Url referrer = {};
  LoadOptions options = {};
  int redirects = 0;
  /// The browser wants the data for itself, so what is forbidden to pages does not apply.
  bool by_browser = false;
  /// The user's file that the data are to go into.
  WideString target_file = {};
};

/// Whether a load may go on from `from` to `to`, where a redirect, be it the server's answer or one that is stored,
/// sends it. A load that keeps to one origin ends at the redirect instead, with the redirect's own response.
bool MayFollowRedirect(const LoadRequest& request, const Url& from, const Url& to);

/// The loading state and stored data of one URL. It starts the loader, takes what that delivers, and tells the
/// handlers.
class UrlDataStorage {
 public:
  explicit UrlDataStorage(UrlRep& rep);
  ~UrlDataStorage();

  // For Url.

  bool Load(LoadRequest request);
  void StopLoading(MessageHandler* handler);
  Status DirectToFile(WideView path);
  /// Makes the next load go on behind the incomplete data, if the server allows it.
  void RequestResume() { resume_requested_ = true; }
  /// Forgets data and response, but not a running load: what is generated next is its result.
  void DiscardData();
  void WriteGenerated(ByteView data, CacheStorage::Form form);
  /// Takes finished data from the cache index.
  void Restore(UrlResponse response, std::shared_ptr<CacheStorage> data);

  LoadStatus GetStatus() const { return status_; }
  void SetStatus(LoadStatus status);
  UrlError Error() const { return error_; }
  const WideString& ErrorMessage() const { return error_message_; }
  void SetErrorMessage(WideView text) { error_message_ = text; }
  const Url& RedirectTarget() const { return redirect_target_; }
  HandlerRefList& Handlers() { return request_.handlers; }
  /// While a loader works towards its response, Response() is still that of the load before.
  bool IsAwaitingResponse() const { return awaiting_response_; }
  UrlResponse& Response() { return response_; }
  const UrlResponse& Response() const { return response_; }
  /// Null while there is nothing to read. Of a response in parts, the part that is shown now.
  std::shared_ptr<CacheStorage> Data() const;
  /// As Data, for a new reader: of data in parts, the part that is its turn.
  std::shared_ptr<CacheStorage> TakeDataForReader();

  /// Marks the data as just used.
  void Touch();
  double LastUsedMs() const { return last_used_ms_; }
  /// For data that the cache gives back after they were idle.
  void SetLastUsedMs(double ms) { last_used_ms_ = ms; }
  /// No load runs or is to follow, and the data are complete in a cache file that nothing else reads: the response
  /// and that file are all there is to the storage.
  bool IsSettled() const;

  // For loaders. FinishLoading, FailLoading, FollowRedirect and ReuseStoredData each end the load and drop the loader.

  Url GetUrl() const { return Url(&rep_); }
  const LoadRequest& CurrentLoad() const { return request_; }
  /// The load is for a page of another site, so its cookies are third-party ones.
  bool IsThirdPartyLoad() const;
  /// Whether complete data are stored that the server could confirm.
  bool CanRevalidate() const;
  /// The size of the stored data when the load is to go on behind them, else 0.
  uint64_t ResumePosition() const;

  /// Its loader has asked for nothing yet, since a response in parts that is on its way may bring the data.
  bool IsWaitingForParts() const;
  /// A part of another response brings the data, which the caller delivers as this load's response; the loader
  /// that waited, if any, is dropped.
  void BeginLoadFromPart();
  /// New data follow. With `data` they are all there, in a file for instance.
  void BeginResponse(UrlResponse response, std::shared_ptr<CacheStorage> data = nullptr);
  /// The data that follow continue the stored ones.
  void BeginResumedResponse(std::optional<uint64_t> total_length);
  void ReceiveData(ByteView data);
  void FinishLoading();
  void FailLoading(UrlError error);
  void FollowRedirect(UrlResponse response, const Url& target, ReloadPolicy policy);
  /// A part of a response in parts says that these data are those of `target`: a load that is on its way goes on
  /// there, and later ones follow as they follow a stored redirect. The load that waited, if any, is dropped.
  void RedirectToPart(const Url& target);
  void ReuseStoredData();
  void SetProgress(ProgressKind kind, uint64_t number, WideView text);
  void NotifyHandlers(MessageId message, MessageParam detail = 0);

 private:
  bool CanServeFromStore() const;
  bool Join(LoadRequest request);
  bool ServeFromStore();
  UrlError CheckPermission() const;
  bool StartLoader();
  bool HandOverTo(Url target, ReloadPolicy policy);
  void AnnounceResponse();
  void ReportSecurity();
  void EndLoad(LoadStatus status);

  UrlRep& rep_;
  LoadStatus status_ = LoadStatus::NotLoaded;
  UrlError error_ = UrlError::None;
  WideString error_message_;
  UrlResponse response_;
  std::shared_ptr<CacheStorage> data_;
  Url redirect_target_;
  double last_used_ms_ = 0;

  LoadRequest request_;
  CommPtr<UrlLoader> loader_;
  /// Keeps the URL alive while its loader runs.
  Url loading_url_;
  LoadStatus status_before_load_ = LoadStatus::NotLoaded;
  bool awaiting_response_ = false;
  bool response_announced_ = false;
  bool resume_requested_ = false;
};

}  // namespace torvi
