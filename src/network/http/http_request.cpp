/*
 * Builds the text a request sends and turns what comes back into a single response for its
 * listener, however many attempts that takes. Load hands the request to its server's record,
 * ComposeHeaders writes the head, and the answer comes in through ReceiveHead, ReceiveBody and
 * Finish, in that order. The counters received_ and delivered_ tie the attempts together: bytes
 * the listener has had are skipped when they come again, and a later head must match the first.
 * Finish, Fail and ReportTunnelChallenge go through End, so the listener hears of one end at most.
 */
#include "network/http/http_request.h"

#include <algorithm>

#include "foundation/strings/ascii.h"
#include "foundation/strings/format.h"
#include "network/http/http_protocol.h"
#include "network/http/http_server_record.h"
#include "network/names/scheme_table.h"
#include "prefs/collections/network_prefs.h"
#include "prefs/user_agent.h"

namespace torvi {
namespace {

constexpr std::string_view kDefaultAccept =
    "text/html, application/xml;q=0.9, application/xhtml+xml, multipart/mixed, image/png, image/jpeg, image/gif, "
    "image/x-xbitmap, */*;q=0.1";
constexpr uint64_t kLargestBodyWithoutExpect = 10240;
/// A repeat reads the delivered bytes again; beyond this many the user had better resume.
constexpr uint64_t kLargestRepeatedBody = 1 << 20;
// Content and transfer codings count together, even those without a decoder; a fourth fails the
// request.
constexpr size_t kMaxCodings = 3;
// Real content is not both this large and this compressible.
constexpr uint64_t kBombSize = 32 << 20;
// Bytes out for each byte in. 40 MiB decoded, divided by 200, is 209715: out of 200000 delivered
// bytes that is refused, out of 300000 it passes.
constexpr uint64_t kBombRatio = 200;

bool IsBodyMethod(HttpMethod method) { return method == HttpMethod::Post || method == HttpMethod::Put; }

}  // namespace

std::string_view HttpMethodToken(HttpMethod method) {
  // The method's value is the index, so the order must be that of HttpMethod, and a new method
  // needs its token at the same place.
  constexpr std::string_view kTokens[] = {"GET",     "POST",   "HEAD",  "CONNECT", "PUT",
                                          "OPTIONS", "DELETE", "TRACE", "SEARCH"};
  return kTokens[static_cast<size_t>(method)];
}

NarrowString HttpTargetRecord::Authority() const { return Format("%s:%d", origin.server->Name(), origin.port); }

NarrowString HttpTargetRecord::Address() const {
  if (SpeaksToProxy()) return request_uri;
  return (secure ? "https://" : "http://") + Authority() + request_uri;
}

HttpRequest::HttpRequest(HttpRequestListener& listener, HttpMethod method, HttpTargetRecord target)
    : listener_(&listener), method_(method), target_(std::move(target)) {}

void HttpRequest::SetDefaultHeaders() {
  const NetworkPrefs& prefs = NetworkPrefs::Get();
  const WideView host = target_.origin.server->UniName();
  const bool default_port = target_.origin.port == DefaultPort(target_.secure ? SchemeType::Https : SchemeType::Http);
  headers_.SetValue("User-Agent", BuildUserAgentString(host));
  headers_.SetValue("Host", default_port ? target_.origin.server->Name() : target_.Authority());
  const NarrowString accept = prefs.Latin1(NetworkStringPref::HttpAccept, host);
  headers_.AddValue("Accept", accept.empty() ? kDefaultAccept : accept);
  if (EndsWithIgnoreCase(target_.request_uri, ".jad")) headers_.AddValue("Accept", "text/vnd.sun.j2me.app-descriptor");
  headers_.AddValue("Accept-Charset", prefs.Latin1(NetworkStringPref::HttpAcceptCharset, host));
  headers_.AddValue("Accept-Encoding", "deflate, gzip, x-gzip, identity, *;q=0");
  headers_.AddValue("Accept-Language", prefs.Latin1(NetworkStringPref::HttpAcceptLanguage, host));
  const WideString& profile = prefs.String(NetworkStringPref::UaProfUrl, host);
  if (!profile.empty() && prefs.Boolean(NetworkPref::UaProfUrlEnabled, host))
    headers_["X-Wap-Profile"].AddValue(ToUtf8(profile), Quoting::Quoted);
}

void HttpRequest::SetReferrer(std::string_view referrer) {
  const bool enabled = NetworkPrefs::Get().Boolean(NetworkPref::EnableReferrer, target_.origin.server->UniName());
  headers_.SetValue("Referer", enabled ? referrer : "");
}

// With version 0 the cookies go out as they are, and Cookie2 tells the server that versioned ones
// are understood too. With version 1, "a=b" becomes "$Version=1; a=b" and Cookie2 is empty.
void HttpRequest::SetCookies(std::string_view cookies, int version) {
  const bool versioned = !cookies.empty() && version > 0;
  headers_.SetValue("Cookie", versioned ? Format("$Version=%d; %s", version, cookies) : NarrowString(cookies));
  headers_.SetValue("Cookie2", cookies.empty() || version == 1 ? "" : "$Version=1");
}

void HttpRequest::SetContentType(std::string_view content_type) {
  const bool senseless = !content_type.empty() && content_type.find('/') == content_type.npos;
  headers_.SetValue("Content-Type", senseless ? "application/x-www-form-urlencoded" : content_type);
}

bool HttpRequest::HasSideEffects() const {
  return is_form_submission_ || IsBodyMethod(method_) || method_ == HttpMethod::Delete;
}

// After a failed attempt, the latest one must have brought new bytes: 500 delivered before it and
// still 500 after it means no, which keeps repeats from going on without progress. Once bytes were
// delivered a validator is needed as well, since without one a changed resource of equal length
// could be joined to the old start.
bool HttpRequest::CanRepeatAfterShortBody() const {
  if (HasSideEffects() || target_.SpeaksToProxy() || delivered_ > kLargestRepeatedBody) return false;
  const bool got_further = failed_attempts_ == 0 || delivered_ > delivered_before_attempt_;
  return got_further && (response_has_validator_ || delivered_ == 0);
}

NarrowString HttpRequest::ComposeHeaders(const HttpServerRecord& record) {
  const HttpServerKnowledge& server = record.Knowledge();
  const NetworkPrefs& prefs = NetworkPrefs::Get();
  const bool old_version = target_.SpeaksToProxy() &&
                           !(prefs.Boolean(NetworkPref::EnableHttp11ForProxy) &&
                             (server.IsKnownHttp11() || prefs.Boolean(NetworkPref::EnableStartWithHttp11ForProxy)));
  const uint64_t length = body_ ? body_->Length() : 0;
  // A server that needs Expect gets it with any body that is not empty. Otherwise the body must
  // have at least 10241 bytes and the server must speak HTTP/1.1 and answer Expect.
  expects_continue_ =
      length > 0 && !old_version &&
      (server.needs_expect || (length > kLargestBodyWithoutExpect && server.http11 && server.answers_expect));
  // An earlier attempt may have read part of the body already.
  if (body_) body_->Rewind();

  // A header stays where it was first named, so this order is the order on the wire of a first composition.
  if (target_.SpeaksToProxy()) headers_.SetValue("Proxy-Authorization", proxy_authorization_);
  headers_.SetValue("Content-Length", body_ || IsBodyMethod(method_) ? std::to_string(length) : "");
  // Content-Length frames the body here, and a Transfer-Encoding set through Headers() would
  // override it for the receiver.
  headers_.SetValue("Transfer-Encoding", "");
  headers_.SetValue("Expect", expects_continue_ ? "100-continue" : "");
  if (no_cache_) {
    headers_.SetValue("Pragma", server.IsKnownHttp11() ? "" : "no-cache");
    headers_.SetValue("Cache-Control", "no-cache");
  }
  SetConnectionHeaders(record);
  if (resume_) headers_.SetValue("Range", ResumeRangeText());
  return Format("%s %s HTTP/1.%d\r\n%s\r\n", HttpMethodToken(method_), target_.request_uri, old_version ? 0 : 1,
                headers_.Text());
}

// Both ends of a range are inclusive, hence the - 1. A resume at 100 asks for "bytes=0-99", then
// for "bytes=100-499" if the resource has 500 bytes, or "bytes=100-" if its length is unknown.
// SetResumePosition keeps no position of 0, so the subtraction cannot wrap.
NarrowString HttpRequest::ResumeRangeText() const {
  const uint64_t position = resume_->position;
  if (!resume_->continues) return Format("bytes=0-%u", position - 1);
  return resume_->end ? Format("bytes=%u-%u", position, *resume_->end - 1) : Format("bytes=%u-", position);
}

void HttpRequest::SetConnectionHeaders(const HttpServerRecord& record) {
  const HttpServerKnowledge& server = record.Knowledge();
  const NarrowString persistence =
      NetworkPrefs::Get().Boolean(NetworkPref::NoConnectionKeepalive) ? "close" : "Keep-Alive";
  const bool old_proxy = target_.SpeaksToProxy() && !server.IsKnownHttp11();
  // A proxy in the way speaks HTTP/1.1 or carries a tunnel, and either way passes TE on to where it belongs.
  const bool offers_codings = !old_proxy && (server.version_known || target_.proxy);
  headers_.SetValue("Proxy-Connection", old_proxy ? persistence : "");
  // TE holds for one hop only, so HTTP wants it named in Connection too; the two lines must change
  // together.
  headers_.SetValue("Connection", old_proxy ? "" : persistence + (offers_codings ? ", TE" : ""));
  headers_.SetValue("TE", offers_codings ? "deflate, gzip, chunked, identity, trailers" : "");
}

// Uses a list of its own, so the proxy does not see the request's other headers, such as cookies.
// The credentials go out here for a tunnel; ComposeHeaders adds them only when it speaks to the
// proxy itself.
NarrowString HttpRequest::ComposeTunnelHeaders() const {
  const NetworkPrefs& prefs = NetworkPrefs::Get();
  const bool http11 =
      prefs.Boolean(NetworkPref::EnableHttp11ForProxy) && prefs.Boolean(NetworkPref::EnableStartWithHttp11ForProxy);
  HeaderList headers;
  headers.SetValue("User-Agent", BuildUserAgentString(target_.origin.server->UniName()));
  headers.SetValue("Host", target_.Authority());
  headers.SetValue("Proxy-Authorization", proxy_authorization_);
  return Format("CONNECT %s HTTP/1.%d\r\n%s\r\n", target_.Authority(), http11 ? 1 : 0, headers.Text());
}

void HttpRequest::Load() { HttpServerRecordList::Get().FindOrCreate(target_).StartRequest(*this); }

void HttpRequest::Stop() {
  listener_ = nullptr;
  // protocol_ is emptied before the call, so a Stop that comes back through RemoveRequest finds
  // nothing left to do.
  if (protocol_) IgnoreStatus(TrapFrame::Run([this] { std::exchange(protocol_, nullptr)->RemoveRequest(*this); }));
}

void HttpRequest::SetProgressInformation(ProgressKind kind, uint64_t number, WideView text) {
  const bool names_host = kind == ProgressKind::WaitingForConnection || kind == ProgressKind::RequestSent ||
                          kind == ProgressKind::RequestQueued;
  if (!names_host || !target_.proxy) return ProtocolComm::SetProgressInformation(kind, number, text);
  ProtocolComm::SetProgressInformation(
      kind, number, Format(u"%s (%s)", target_.origin.server->DisplayName(), target_.proxy->server->DisplayName()));
}

// Only the first head reaches the listener. Later ones are compared with it and return early,
// which leaves the decoders where the delivered bytes brought them. The listener may drop the
// request when it hears of a failure, so nothing is touched after Fail.
void HttpRequest::ReceiveHead(const HttpResponseInfo& response, const SecurityInfo& security) {
  const bool asks_for_rest = resume_ && resume_->continues;
  // The rest of a resumed transfer starts where the bytes asked for first end.
  received_ = asks_for_rest ? resume_->position : 0;
  delivered_before_attempt_ = delivered_;
  const std::string_view tag = response.headers.GetValue("ETag");
  const std::string_view modified = response.headers.GetValue("Last-Modified");
  // A range counts with its whole length, so both parts of a resume look alike: "bytes 0-99/500"
  // and "bytes 100-499/500" each give 206 and 500.
  const uint64_t length =
      response.status == kHttpPartialContent ? response.range_total.value_or(0) : response.content_length.value_or(0);
  NarrowString identity =
      Format("%d %u %s %s %s", response.status, length, tag, modified, response.headers.GetValue("Content-Encoding"));
  if (response_identity_) {
    if (identity != *response_identity_ || (asks_for_rest && response.range_start != resume_->position))
      Fail(UrlError::IncompleteBody);
    return;
  }
  response_identity_ = std::move(identity);
  response_has_validator_ = !tag.empty() || !modified.empty();
  if (!IsAcceptableRange(response)) return Fail(UrlError::BadResponse);
  if (!AddDecoders(response)) return Fail(UrlError::ContentDecoding);
  // Has to follow AddDecoders, because AsWhole asks whether the body is being decoded.
  if (listener_) listener_->OnResponseHead(AsWhole(response), security);
}

bool HttpRequest::IsAcceptableRange(const HttpResponseInfo& response) const {
  // A resume that the server answers with some other range is asked for again in whole by the one that resumes.
  const bool callers_own_range = resume_ || headers_.Find("Range");
  return response.status != kHttpPartialContent || callers_own_range || response.range_start == 0;
}

// A first answer of "bytes 0-99/500" is shown with a content length of 500, while its status stays
// 206. The notes made in resume_ are what lets AsksForTheRest say yes later; with decoders none
// are made.
HttpResponseInfo HttpRequest::AsWhole(const HttpResponseInfo& response) {
  if (!resume_ || response.status != kHttpPartialContent || response.range_start != 0 || IsDecoding()) return response;
  resume_->answered_with_range = true;
  resume_->end = response.range_total;
  HttpResponseInfo whole = response;
  whole.content_length = response.range_total;
  return whole;
}

// For a resume at 100, a resource of 500 bytes has more to ask for, one of exactly 100 is
// complete, and one of 80 never reaches the position.
bool HttpRequest::AsksForTheRest() const {
  if (!listener_ || !resume_ || !resume_->answered_with_range || resume_->continues) return false;
  return delivered_ >= resume_->position && (!resume_->end || delivered_ < *resume_->end);
}

// Codings are listed in the order they were applied, content before transfer, and each decoder
// goes in front so that the last is undone first: gzip content with a deflate transfer coding
// gives deflate, then gzip. A coding without a decoder is passed over.
bool HttpRequest::AddDecoders(const HttpResponseInfo& response) {
  std::vector<NarrowString> codings;
  // Servers label compressed files as compressed content; the user who saves one wants the file as it is.
  if (FindIgnoreCase(response.headers.GetValue("Content-Type"), "gzip") == NarrowString::npos) {
    const NarrowString header = response.headers.GetJoinedValue("Content-Encoding").value_or("");
    for (const ParameterElement& coding : ParameterList::Parse(header, kCommaParameters))
      codings.push_back(coding.name);
  }
  codings.insert(codings.end(), response.transfer_codings.begin(), response.transfer_codings.end());
  if (codings.size() > kMaxCodings) return false;
  for (const NarrowString& coding : codings)
    if (auto decoder = ContentDecoder::Create(coding)) decoders_.insert(decoders_.begin(), std::move(decoder));
  return true;
}

void HttpRequest::ReceiveBody(ByteView data) {
  // With 1000 bytes delivered earlier, a repeat in pieces of 600 skips the first piece and 400
  // bytes of the second, then delivers 200. The inner min keeps the subtraction from wrapping.
  const uint64_t repeated = std::min<uint64_t>(delivered_ - std::min(received_, delivered_), data.size());
  received_ += data.size();
  // Counted before decoding, since Decode measures its output against delivered_.
  delivered_ += data.size() - repeated;
  if (repeated < data.size() && !Decode(0, data.subspan(repeated))) Fail(UrlError::ContentDecoding);
}

// Stage n feeds decoder n, whose output returns as stage n + 1; the stage after the last decoder
// is the listener. decoded_ adds up the output of all decoders. False also results when the
// listener has stopped the request between two pieces.
bool HttpRequest::Decode(size_t stage, ByteView data) {
  if (!listener_) return false;
  if (stage > 0) decoded_ += data.size();
  if (decoded_ > kBombSize && decoded_ / kBombRatio > delivered_) return false;
  if (stage < decoders_.size())
    return decoders_[stage]->Decode(data, [this, stage](ByteView decoded) { return Decode(stage + 1, decoded); });
  listener_->OnResponseData(data);
  return true;
}

// The listener is read before Stop clears it. A second call gives null, so a Fail after the end is
// silent.
HttpRequestListener* HttpRequest::End() {
  HttpRequestListener* listener = listener_;
  Stop();
  return listener;
}

void HttpRequest::Finish(const ParameterList& trailers) {
  // A repeat can end before it has caught up with what was delivered earlier; received_ is then
  // the smaller one.
  if (received_ < delivered_ || !std::ranges::all_of(decoders_, &ContentDecoder::IsComplete))
    return Fail(UrlError::IncompleteBody);
  if (AsksForTheRest()) {
    // Ends the first part of a resume unseen by the listener; ReceiveHead then checks the second
    // head and keeps it back.
    resume_->continues = true;
    return Load();
  }
  if (HttpRequestListener* listener = End()) listener->OnResponseFinished(trailers);
}

void HttpRequest::ReportTunnelChallenge(const HttpResponseInfo& response) {
  if (HttpRequestListener* listener = End()) listener->OnTunnelChallenge(response);
}

void HttpRequest::Fail(UrlError error) {
  if (HttpRequestListener* listener = End()) listener->OnRequestFailed(error);
}

}  // namespace torvi
