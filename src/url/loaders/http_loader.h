#pragma once

#include <optional>

#include "foundation/messages/timer.h"
#include "network/http/http_request.h"
#include "network/server_name.h"
#include "url/loaders/http_authenticator.h"
#include "url/loaders/url_loader.h"

namespace torvi {

/// Loads http and https URLs, and ftp URLs that go through a proxy: builds the request from the URL, its cookies,
/// credentials and stored data, and acts on the response's status.
class HttpLoader final : public UrlLoader, private HttpRequestListener, private MixedResponseWaiter {
 public:
  explicit HttpLoader(UrlDataStorage& storage);
  ~HttpLoader() override { StopWaitingForParts(); }

  void Load() override;
  void Stop() override;
  bool IsWaitingForParts() const override { return waiting_for_parts_; }

 private:
  enum class Purpose { Fetch, Revalidate, Resume };

  /// A multipart/mixed response of the server that is on its way may bring the data in one of its parts.
  bool WaitsForParts();
  void OnMixedResponsesEnded() override { resume_timer_.Start(0); }
  void StopWaitingForParts();

  void SetBody(HttpRequest& request) const;
  void SetReferrer(HttpRequest& request) const;
  void SetConditions(HttpRequest& request);

  void OnResponseHead(const HttpResponseInfo& response, const SecurityInfo& security) override;
  void OnResponseData(ByteView data) override;
  void OnResponseFinished(const ParameterList& trailers) override;
  void OnTunnelChallenge(const HttpResponseInfo& response) override;
  void OnRequestFailed(UrlError error) override { storage_->FailLoading(error); }

  UrlResponse Describe(const HttpResponseInfo& response, const SecurityInfo& security) const;
  bool HandleConditionalAnswer(const HttpResponseInfo& response, const UrlResponse& described);
  bool HandleChallenge(HttpAuthenticator& party, const HttpResponseInfo& response, UrlError refusal);
  bool HandleRedirect(const UrlResponse& response);
  Url RedirectTargetFor(const Url& location, HttpMethod method) const;
  bool VerifyProofs(const ParameterList& headers, bool body_complete);
  void Restart();
  /// Loads again with the credentials that `party` holds now.
  void RetryWith(const HttpAuthenticator& party, const UrlResponse& refusal);

  HttpTargetRecord target_;
  HttpAuthenticator server_;
  std::optional<HttpAuthenticator> proxy_;
  HttpRequest* request_ = nullptr;
  Purpose purpose_ = Purpose::Fetch;
  bool may_send_conditions_ = true;
  /// Nobody could be asked for a login: the server's refusal is shown as it stands.
  bool shows_refusal_ = false;
  int64_t request_time_ = 0;
  bool waiting_for_parts_ = false;
  bool has_waited_for_parts_ = false;
  Timer resume_timer_{[this] {
    StopWaitingForParts();
    Restart();
  }};
};

}  // namespace torvi
