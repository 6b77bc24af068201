#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "network/content_decoder.h"
#include "network/headers/header_list.h"
#include "network/http/http_response_reader.h"
#include "network/protocol_comm.h"
#include "network/server_name.h"
#include "network/socket_comm.h"
#include "network/upload/upload_stream.h"

namespace torvi {

class HttpProtocol;
class HttpServerRecord;

std::string_view HttpMethodToken(HttpMethod method);

/// Where a request goes.
struct HttpTargetRecord {
  /// A secure request goes through its proxy in a tunnel, and is then like any direct one.
  bool SpeaksToProxy() const { return proxy && !secure; }
  /// "host:port", as CONNECT names it.
  NarrowString Authority() const;
  /// The whole address that is asked for.
  NarrowString Address() const;

  Endpoint origin;
  std::optional<Endpoint> proxy;
  bool secure = false;
  /// The path and query, or for a proxy the whole URL.
  NarrowString request_uri;
};

/// Hears the outcome of an HttpRequest: the head, the decoded body in pieces, and one end. It may drop the request
/// in any of these calls.
class HttpRequestListener {
 public:
  virtual ~HttpRequestListener() = default;
  virtual void OnResponseHead(const HttpResponseInfo& response, const SecurityInfo& security) = 0;
  virtual void OnResponseData(ByteView data) = 0;
  virtual void OnResponseFinished(const ParameterList& trailers) = 0;
  /// The proxy wants credentials before it opens the tunnel. This too is an end.
  virtual void OnTunnelChallenge(const HttpResponseInfo& response) = 0;
  virtual void OnRequestFailed(UrlError error) = 0;
};

/// One HTTP request. Load hands it to its server's record, which may move it from connection to connection; its
/// listener sees a single response whatever had to be repeated.
class HttpRequest final : public ProtocolComm {
 public:
  HttpRequest(HttpRequestListener& listener, HttpMethod method, HttpTargetRecord target);

  HeaderList& Headers() { return headers_; }
  /// User-Agent, Host and the Accept headers; for those the caller has set, the default is a further value.
  void SetDefaultHeaders();
  void SetReferrer(std::string_view referrer);
  /// `version` is the highest among the cookies.
  void SetCookies(std::string_view cookies, int version);
  void SetProxyAuthorization(std::string_view credentials) { proxy_authorization_ = credentials; }
  void SetContentType(std::string_view content_type);
  void SetBody(UploadStream body) { body_.emplace(std::move(body)); }
  /// Resumes a transfer whose first `position` bytes are kept: asks for those bytes first, and once they come as a
  /// range, for the rest. The listener sees one response of the whole resource from its start.
  void SetResumePosition(uint64_t position) {
    resume_ = position > 0 ? std::optional(ResumeRange{position}) : std::nullopt;
  }
  /// Makes caches on the way fetch anew.
  void SetNoCache() { no_cache_ = true; }
  /// The request gets a connection of its own and is never repeated, as if it were a POST.
  void SetFormSubmission() { is_form_submission_ = true; }
  /// The request is one that other connections wait for, so the connection limits must not hold it back.
  void SetUrgent() { counting_ = SocketComm::Counting::NotCounted; }
  /// Whether the body of the response is of use. One that is not, such as that of a redirection, may be read out and
  /// dropped once the request has stopped, so that its connection goes on; a stopped request whose body was wanted
  /// takes its connection with it.
  void SetBodyWanted(bool wanted) { body_wanted_ = wanted; }

  void Load() override;
  void Stop() override;
  void SetProgressInformation(ProgressKind kind, uint64_t number = 0, WideView text = {}) override;

  HttpMethod Method() const { return method_; }
  const HttpTargetRecord& Target() const { return target_; }
  /// Null without a body.
  UploadStream* Body() { return body_ ? &*body_ : nullptr; }
  /// Whether the body is delivered in another form than it has on the wire.
  bool IsDecoding() const { return !decoders_.empty(); }

 private:
  friend class HttpProtocol;
  friend class HttpServerRecord;

  /// Whether sending it twice could do something twice.
  bool HasSideEffects() const;
  bool CanRepeatAfterShortBody() const;
  NarrowString ComposeHeaders(const HttpServerRecord& record);
  NarrowString ComposeTunnelHeaders() const;
  void SetConnectionHeaders(const HttpServerRecord& record);

  void ReceiveHead(const HttpResponseInfo& response, const SecurityInfo& security);
  bool IsAcceptableRange(const HttpResponseInfo& response) const;
  /// The response as the listener sees it: of a resume, the whole resource.
  HttpResponseInfo AsWhole(const HttpResponseInfo& response);
  NarrowString ResumeRangeText() const;
  bool AsksForTheRest() const;
  bool AddDecoders(const HttpResponseInfo& response);
  void ReceiveBody(ByteView data);
  bool Decode(size_t stage, ByteView data);
  void Finish(const ParameterList& trailers);
  void ReportTunnelChallenge(const HttpResponseInfo& response);
  void Fail(UrlError error);
  /// Stops the request and gives the listener that is to hear of its end; null when it has ended before.
  HttpRequestListener* End();

  HttpRequestListener* listener_;
  const HttpMethod method_;
  const HttpTargetRecord target_;
  HeaderList headers_;
  NarrowString proxy_authorization_;
  std::optional<UploadStream> body_;
  struct ResumeRange {
    uint64_t position = 0;
    /// The first answer came as a range from the start, of a resource of this length when it is known.
    bool answered_with_range = false;
    std::optional<uint64_t> end;
    /// The rest is being asked for.
    bool continues = false;
  };
  std::optional<ResumeRange> resume_;
  bool no_cache_ = false;
  bool is_form_submission_ = false;
  bool body_wanted_ = true;
  SocketComm::Counting counting_ = SocketComm::Counting::Counted;

  HttpProtocol* protocol_ = nullptr;
  /// How often it has been on a connection that ended without finishing it.
  int failed_attempts_ = 0;
  bool expects_continue_ = false;

  /// Identifies the response that the listener has been given, so that a repeat can be checked against it.
  std::optional<NarrowString> response_identity_;
  bool response_has_validator_ = false;
  uint64_t received_ = 0;
  uint64_t delivered_ = 0;
  uint64_t delivered_before_attempt_ = 0;
  uint64_t decoded_ = 0;
  std::vector<std::unique_ptr<ContentDecoder>> decoders_;
};

}  // namespace torvi
