/*
 * Carries a load from the URL to its storage: Load builds the request, OnResponseHead decides by
 * status whether the body is wanted, and the data and finish callbacks pass it on. A challenge
 * that can be answered or a resumption that fails leads back to Load through Restart, or to
 * another URL through FollowRedirect. The handlers called from OnResponseHead return true when
 * they have dealt with the response, and it then goes no further. `storage_` may become null when
 * the load ends, so it is tested after calls that can end it.
 */
#include "url/loaders/http_loader.h"

#include "foundation/core/status_condition.h"
#include "foundation/strings/ascii.h"
#include "foundation/time/clock.h"
#include "network/names/scheme_table.h"
#include "network/names/url_escape.h"
#include "network/upload/upload_element.h"
#include "url/pages/notice_pages.h"
#include "url/proxy_settings.h"
#include "url/storage/freshness.h"
#include "url/url_api.h"
#include "url/url_hand_off_list.h"
#include "url/url_manager.h"
#include "url/url_rep.h"

namespace torvi {
namespace {

HttpTargetRecord TargetOf(const Url& url) {
  HttpTargetRecord target{{url.GetServerName(), url.Port()}, FindProxyFor(url), url.GetScheme() == SchemeType::Https};
  // An HTTP proxy learns the FTP login from the address.
  const NameForm form = url.GetScheme() == SchemeType::Ftp ? NameForm::WithPassword : NameForm::WithoutUserInfo;
  // A proxy that reads the request needs the whole address to know where to send it; otherwise
  // path and query are enough, such as "/x?y".
  target.request_uri = target.SpeaksToProxy() ? url.Name(form) : NarrowString(url.PathAndQuery());
  return target;
}

// 307 and 308 ask for the same request at the new address; the other redirects may turn a POST
// into a GET.
bool KeepsMethod(int status) { return status == kHttpTemporaryRedirect || status == kHttpPermanentRedirect; }

// Covers 300 to 303, 307 and 308. A 304 is not among them, as it confirms stored data and names no
// new address.
bool IsRedirect(int status) {
  return (status >= kHttpMultipleChoices && status <= kHttpSeeOther) || KeepsMethod(status);
}

constexpr uint32_t kLongestWaitForPartsMs = 10'000;

bool IsSafe(HttpMethod method) { return method == HttpMethod::Get || method == HttpMethod::Head; }

/// The header lines as they came, less those that set cookies and the lines that continue them: what pages may read
/// of a response never shows its cookies.
NarrowString WithoutCookieLines(std::string_view block) {
  NarrowString kept;
  bool dropping = false;
  while (!block.empty()) {
    const size_t end = block.find('\n');
    // The line keeps its '\n' and so has at least one character, even when blank. That makes
    // front() valid and lets the loop advance.
    const std::string_view line = block.substr(0, end == block.npos ? block.size() : end + 1);
    block.remove_prefix(line.size());
    // A continuing line leaves `dropping` as it is and shares the fate of the line before: after
    // "Set-Cookie: a=1;" a line " path=/" goes too.
    const bool continues = line.front() == ' ' || line.front() == '\t';
    if (!continues) {
      const std::string_view name = TrimAsciiSpace(line.substr(0, line.find(':')));
      dropping = EqualsIgnoreCase(name, "Set-Cookie") || EqualsIgnoreCase(name, "Set-Cookie2");
    }
    if (!dropping) kept += line;
  }
  return kept;
}

/// What If-Range may name: a weak tag does not promise the same bytes.
std::string_view StrongValidator(const UrlResponse& response) {
  // With a weak tag and no Last-Modified the result is empty, and SetConditions then does not
  // resume.
  const std::string_view tag = response.headers.GetValue("ETag");
  return tag.empty() || tag.starts_with("W/") ? response.headers.GetValue("Last-Modified") : tag;
}

/// RFC 2616 §13.5.3
void MergeConfirmation(UrlResponse& stored, const UrlResponse& confirmation) {
  // A confirmation comes without a body, so its Content- headers must not replace those that
  // describe the stored one.
  const auto describes_body = [](const ParameterElement& header) {
    return StartsWithIgnoreCase(header.name, "Content-");
  };
  // These go even if the confirmation lacks them: an old Age beside the new response time would
  // give a wrong age.
  for (std::string_view name : {"Age", "Date"}) stored.headers.Remove(name);
  // Removal and adding are separate passes so that a header the confirmation holds twice keeps
  // both values; in a single pass the second would remove the first.
  for (const ParameterElement& header : confirmation.headers)
    if (!describes_body(header)) stored.headers.Remove(header.name);
  for (const ParameterElement& header : confirmation.headers)
    if (!describes_body(header)) stored.headers.Add(header.name, header.value);
  stored.request_time = confirmation.request_time;
  stored.response_time = CurrentTimeSeconds();
  stored.security = confirmation.security;
}

}  // namespace

// `server_` is built from `target_`, so `target_` must stay declared before it. `proxy_` stays
// empty when the URL has no proxy, and must be tested before use.
HttpLoader::HttpLoader(UrlDataStorage& storage)
    : UrlLoader(storage), target_(TargetOf(url_)), server_(HttpAuthenticator::Party::Server, url_, target_.origin) {
  if (target_.proxy) proxy_.emplace(HttpAuthenticator::Party::Proxy, url_, *target_.proxy);
}

// Runs again for each retry and builds a new request from the URL's data each time. Headers and
// body come before the authorization, which may be computed from the method, the address and the
// body.
void HttpLoader::Load() {
  // No request is made yet; `resume_timer_` comes back here through Restart.
  if (WaitsForParts()) return;
  const UrlRequestData& wanted = url_.GetRep()->Request();
  auto request = MakeComm<HttpRequest>(static_cast<HttpRequestListener&>(*this), wanted.method, target_);
  request->Headers().SetAll(wanted.headers);
  request->SetDefaultHeaders();
  SetReferrer(*request);
  SetBody(*request);
  SetConditions(*request);
  if (url_.HasMark(UrlMark::FormSubmission)) request->SetFormSubmission();
  if (url_.HasMark(UrlMark::Urgent)) request->SetUrgent();
  const CookieHeader cookies =
      UrlManager::Get().Cookies().GetCookieHeader(url_, {.third_party = storage_->IsThirdPartyLoad()});
  request->SetCookies(cookies.text, cookies.version);
  if (server_.Apply(*request) || cookies.came_with_credentials) url_.SetMark(UrlMark::SentCredentials);
  if (cookies.came_with_password) url_.SetMark(UrlMark::HasPassword);
  if (proxy_) proxy_->Apply(*request);
  request_time_ = CurrentTimeSeconds();
  // The pointer is taken before ownership moves to AttachLower; `request_` only refers to the
  // request.
  request_ = request.get();
  AttachLower(std::move(request));
  request_->Load();
}

// Used from callbacks and the timer, where no caller of Load is there to take an error. The trap
// turns it into a status, which fails the load if Load has not already ended it.
void HttpLoader::Restart() {
  const Status status = TrapFrame::Run([this] { Load(); });
  RecordStatusCondition(status);
  if (IsError(status) && storage_) storage_->FailLoading(UrlError::Internal);
}

bool HttpLoader::WaitsForParts() {
  ServerName& server = *url_.GetServerName();
  // What a page uses may come in the response in parts that brought the page; a page itself does not wait.
  const LoadRequest& load = storage_->CurrentLoad();
  const UrlId page = load.referrer.Id();
  const bool may_come_in_parts = load.options.is_inline && IsSafe(url_.GetRep()->Request().method);
  // A load waits once at most: when Restart calls Load again, `has_waited_for_parts_` lets it
  // through.
  if (has_waited_for_parts_ || !may_come_in_parts || !server.IsSendingMixedResponse(page)) return false;
  waiting_for_parts_ = has_waited_for_parts_ = true;
  server.AddMixedResponseWaiter(page, *this);
  // A response that goes on and on does not hold the others back for long.
  resume_timer_.Start(kLongestWaitForPartsMs);
  return true;
}

// May be called repeatedly, as Stop, the timer and the destructor do: the exchange lets only the
// first call after a wait began remove the waiter.
void HttpLoader::StopWaitingForParts() {
  resume_timer_.Stop();
  if (std::exchange(waiting_for_parts_, false)) url_.GetServerName()->RemoveMixedResponseWaiter(*this);
}

void HttpLoader::Stop() {
  StopWaitingForParts();
  // The callback given to AskUser holds this loader, so an open question is withdrawn first. An
  // error here is ignored because the loader must still be stopped.
  if (storage_) IgnoreStatus(TrapFrame::Run([this] { UrlHandOffList::Get().Remove(url_.Id()); }));
  UrlLoader::Stop();
}

void HttpLoader::SetReferrer(HttpRequest& request) const {
  const Url& referrer = storage_->CurrentLoad().referrer;
  // RFC 2616 §15.1.3; nor does a server learn of local addresses, or of one that holds a password.
  const bool may_tell =
      referrer.GetScheme() == SchemeType::Http || (referrer.GetScheme() == SchemeType::Https && target_.secure);
  if (!may_tell) return;
  NarrowString text = referrer.Name(NameForm::WithoutUserInfo);
  // Cuts off the query, which may hold form data. Without a '?' find gives npos and the text stays
  // whole.
  if (referrer.HasMark(UrlMark::HasPassword)) text = text.substr(0, text.find('?'));
  request.SetReferrer(text);
}

// A body set for GET or HEAD is left out, which RedirectTargetFor relies on when it copies the
// request data whole.
void HttpLoader::SetBody(HttpRequest& request) const {
  const UrlRequestData& wanted = url_.GetRep()->Request();
  if (!wanted.body || IsSafe(wanted.method)) return;
  request.SetBody(wanted.body->Prepare());
  request.Headers().SetAll(wanted.body->Headers());
  // A type among the URL's own headers wins, then one the body brought, such as a multipart type
  // with its boundary, then `content_type`, and at last the form default. The first is set again
  // because the body's headers may have replaced it.
  if (const HeaderValueList* type = wanted.headers.Find("Content-Type"))
    request.SetContentType(type->Text());
  else if (!request.Headers().Find("Content-Type"))
    request.SetContentType(wanted.content_type.empty() ? "application/x-www-form-urlencoded" : wanted.content_type);
}

void HttpLoader::SetConditions(HttpRequest& request) {
  const UrlResponse& stored = storage_->Response();
  const ReloadPolicy policy = storage_->CurrentLoad().options.policy;
  if (policy == ReloadPolicy::LoadAnew || policy == ReloadPolicy::Conditional) request.SetNoCache();
  // Reset before the early return, since an earlier run of Load may have left another purpose, by
  // which the answer would be misread.
  purpose_ = Purpose::Fetch;
  if (!may_send_conditions_ || request.Method() != HttpMethod::Get) return;
  // Resuming comes before revalidating. It needs a strong validator, since If-Range must make the
  // server send the whole file if it has changed; otherwise old and new bytes would be joined.
  if (storage_->ResumePosition() > 0 && HasValidator(stored) && !StrongValidator(stored).empty()) {
    purpose_ = Purpose::Resume;
    request.SetResumePosition(storage_->ResumePosition());
    request.Headers().SetValue("If-Range", StrongValidator(stored));
    // The resume position counts bytes as stored, so the rest must not arrive compressed.
    request.Headers().SetValue("Accept-Encoding", "identity");
  } else if (storage_->CanRevalidate()) {
    purpose_ = Purpose::Revalidate;
    request.Headers().SetValue("If-Modified-Since", stored.headers.GetValue("Last-Modified"));
    request.Headers().SetValue("If-None-Match", stored.headers.GetValue("ETag"));
  }
}

UrlResponse HttpLoader::Describe(const HttpResponseInfo& response, const SecurityInfo& security) const {
  // The length the server gives counts encoded bytes; for a body that is decoded on the way it
  // says nothing about the size delivered, so it is left unknown.
  UrlResponse described{.content_length = request_->IsDecoding() ? std::nullopt : response.content_length,
                        .last_modified = ParseHttpDate(response.headers.GetValue("Last-Modified")).value_or(0),
                        .security = security,
                        .status = response.status,
                        .reason = response.reason,
                        .headers = response.headers,
                        .header_block = WithoutCookieLines(response.header_block),
                        .request_time = request_time_,
                        .was_decoded = request_->IsDecoding(),
                        .is_irregular = response.is_irregular};
  // The header list loses its cookies like the block above. OnResponseHead gives the cookie store
  // the headers of the response itself, not these.
  described.headers.Remove("Set-Cookie");
  described.headers.Remove("Set-Cookie2");
  for (const ParameterElement& header : response.headers)
    if (EqualsIgnoreCase(header.name, "Content-Type")) described.SetMimeType(*header.value);
  return described;
}

// The order matters: challenges and proofs come first, then conditional answers and redirects, and
// only what is left is stored as data.
void HttpLoader::OnResponseHead(const HttpResponseInfo& response, const SecurityInfo& security) {
  const int status = response.status;
  // Until the response turns out to be the data asked for, its body is of no use.
  request_->SetBodyWanted(false);
  if (status == kHttpProxyAuthenticationRequired && target_.SpeaksToProxy() &&
      HandleChallenge(*proxy_, response, UrlError::ProxyAuthorizationFailed))
    return;
  // Comes before the server's challenge is handled, so that cookies sent with a 401 are already
  // there when the retry collects its own.
  UrlManager::Get().Cookies().HandleSetCookieHeaders(url_, response.headers,
                                                     {.third_party = storage_->IsThirdPartyLoad()});
  if (status == kHttpUnauthorized && HandleChallenge(server_, response, UrlError::AuthorizationFailed)) return;
  if (!VerifyProofs(response.headers, false)) return;
  // A request such as POST may have changed what the address stands for. A refusal that is
  // answered with a login has returned before this.
  if (!IsSafe(request_->Method())) UrlManager::Get().Cache().Invalidate(url_);

  UrlResponse described = Describe(response, security);
  if (HandleConditionalAnswer(response, described) || (IsRedirect(status) && HandleRedirect(described))) return;
  const bool for_navigation =
      !storage_->CurrentLoad().options.is_inline && RequestingHandler() && RequestingHandler()->GetOwner();
  // A page load that brings no content ends here, with an error of its own for each status; an
  // inline load goes on with the empty response.
  if (for_navigation && (status == kHttpNoContent || status == kHttpResetContent))
    return storage_->FailLoading(status == kHttpNoContent ? UrlError::NothingToShow : UrlError::ResetContent);
  // An error page must not take the place of a file that is being downloaded.
  if (status >= kHttpBadRequest && !storage_->CurrentLoad().target_file.empty())
    return storage_->FailLoading(UrlError::FileNotFound);
  // Set before BeginResponse, which may end the load.
  request_->SetBodyWanted(true);
  storage_->BeginResponse(std::move(described));
}

// False means that the response is to be handled like any other: also for a resumed load when the
// server sends the whole file with 200.
bool HttpLoader::HandleConditionalAnswer(const HttpResponseInfo& response, const UrlResponse& described) {
  if (purpose_ == Purpose::Revalidate && response.status == kHttpNotModified) {
    MergeConfirmation(storage_->Response(), described);
    storage_->ReuseStoredData();
    return true;
  }
  if (purpose_ != Purpose::Resume) return false;
  // The request asks again for the bytes kept before it asks for the rest, and so delivers the whole file.
  if (response.status == kHttpPartialContent && !described.was_decoded && response.range_start == 0) return false;
  // What gets past this is a 206 that was decoded or does not start at byte 0, or a 416. Neither
  // can be joined to the kept bytes.
  if (response.status != kHttpPartialContent && response.status != kHttpRangeNotSatisfiable) return false;
  // Without this the restarted load would ask for the same range and could get the same answer
  // again and again.
  may_send_conditions_ = false;
  Restart();
  return true;
}

// False leaves the refusal to the caller, which may show its body. The party sees the challenge
// before `may_ask` counts, so stored logins are tried even where the user may not be asked.
bool HttpLoader::HandleChallenge(HttpAuthenticator& party, const HttpResponseInfo& response, UrlError refusal) {
  const HttpAuthenticator::Reaction reaction = party.HandleChallenge(response.headers);
  if (reaction == HttpAuthenticator::Reaction::Retry) {
    RetryWith(party, Describe(response, {}));
    return true;
  }
  // After NobodyToAsk the load runs again with `shows_refusal_` set; the next refusal then gives
  // false here and its body becomes the page.
  const bool may_ask = UrlHandOffList::Get().HasListener() && !url_.HasMark(UrlMark::NoAuthentication) &&
                       !url_.HasMark(UrlMark::PageIcon) && !shows_refusal_;
  if (reaction == HttpAuthenticator::Reaction::Unsupported || !may_ask) return false;
  AttachLower(nullptr);
  SetProgressInformation(ProgressKind::WaitingForCredentials);
  party.AskUser(RequestingHandler(),
                [this, &party, refusal, described = Describe(response, {})](HttpAuthenticator::Answer answer) {
                  using enum HttpAuthenticator::Answer;
                  if (answer == Declined) return storage_->FailLoading(refusal);
                  // The refusal was not kept while waiting, so it is fetched again.
                  shows_refusal_ = answer == NobodyToAsk;
                  answer == Given ? RetryWith(party, described) : Restart();
                });
  return true;
}

void HttpLoader::RetryWith(const HttpAuthenticator& party, const UrlResponse& refusal) {
  if (!party.UsesAnotherLoginThanAddress()) return Restart();
  // The address would go on naming a login that is not the one in use: the same address without a login takes its
  // place, and the credentials, kept for its path, are sent to it at once.
  const Url plain = UrlApi::GetUrlNarrow(url_.NameWithRelative(NameForm::WithoutUserInfo));
  // RedirectTargetFor carries method and body over, so a POST that was refused is sent again as a
  // POST.
  storage_->FollowRedirect(refusal, RedirectTargetFor(plain, url_.GetRep()->Request().method),
                           storage_->CurrentLoad().options.policy);
}

void HttpLoader::OnTunnelChallenge(const HttpResponseInfo& response) {
  if (HandleChallenge(*proxy_, response, UrlError::ProxyAuthorizationFailed)) return;
  // The challenge is read again only to pick the error: one that could have been answered means
  // the login failed or could not be asked for. The proxy's page is not shown, as it does not come
  // from the server in the address.
  const bool understood = AuthChallenge::Choose(response.headers, "Proxy-Authenticate").has_value();
  storage_->FailLoading(understood ? UrlError::ProxyAuthorizationFailed : UrlError::AuthenticationUnsupported);
}

// False means there is no redirect to follow, as when Location is missing, and the response is
// handled like any other.
bool HttpLoader::HandleRedirect(const UrlResponse& response) {
  const std::string_view location_text = response.headers.GetValue("Location");
  if (location_text.empty()) return false;
  const Url location = UrlApi::GetRelativeUrlNarrow(url_, PercentEncode(location_text, ""));
  const SchemeType scheme = location.GetScheme();
  // A load that keeps to its origin ends at a redirect to a file as at one to any other origin.
  if (!location.IsEmpty() && !MayFollowRedirect(storage_->CurrentLoad(), url_, location)) return false;
  if (location.IsEmpty() || UrlApi::IsLocalSchemeType(scheme)) {
    storage_->FailLoading(UrlError::RedirectRefused);
    return true;
  }
  const HttpMethod sent = request_->Method();
  // A POST answered with 302 becomes a GET, with 307 it stays a POST; a HEAD stays a HEAD either
  // way.
  const HttpMethod method = KeepsMethod(response.status) || sent == HttpMethod::Head ? sent : HttpMethod::Get;
  // A form goes on to another server, and an address goes to another program, only when the user follows the link.
  if ((!IsHttpScheme(scheme) && scheme != SchemeType::Ftp) || (!IsSafe(method) && !location.IsSameOrigin(url_))) {
    RaiseIfError(MovedDocumentPage(url_, location).Generate());
    return true;
  }
  const ReloadPolicy policy = storage_->CurrentLoad().options.policy;
  // After a POST a stored copy of the target may predate the change, so UseStored becomes
  // Conditional. LoadAnew is kept, being the stricter.
  const bool must_ask_server = (!IsSafe(sent) || policy == ReloadPolicy::UseStored) && policy != ReloadPolicy::LoadAnew;
  storage_->FollowRedirect(response, RedirectTargetFor(location, method),
                           must_ask_server ? ReloadPolicy::Conditional : policy);
  return true;
}

Url HttpLoader::RedirectTargetFor(const Url& location, HttpMethod method) const {
  const UrlRequestData& wanted = url_.GetRep()->Request();
  const bool keeps_headers = !wanted.headers.IsEmpty() && location.IsSameOrigin(url_);
  // A plain GET needs no request data of its own, so the location serves as it is.
  if (method == HttpMethod::Get && !keeps_headers) return location;
  const Url target = UrlApi::GetUrl(location.UniNameWithRelative(NameForm::WithPassword), true);
  UrlRequestData& request = target.GetRep()->EditRequest();
  request = wanted;
  request.method = method;
  // The headers were set for the first origin and do not go to another.
  if (!keeps_headers) request.headers = {};
  if (IsSafe(method)) return target;
  // Only a request that still carries its body stays a form submission. HasPassword makes
  // SetReferrer cut the query later.
  for (UrlMark mark : {UrlMark::FormSubmission, UrlMark::HasPassword}) target.SetMark(mark, url_.HasMark(mark));
  return target;
}

bool HttpLoader::VerifyProofs(const ParameterList& headers, bool body_complete) {
  if (!server_.VerifyAuthenticationInfo(headers, body_complete))
    storage_->FailLoading(UrlError::AuthorizationFailed);
  else if (target_.SpeaksToProxy() && !proxy_->VerifyAuthenticationInfo(headers, body_complete))
    storage_->FailLoading(UrlError::ProxyAuthorizationFailed);
  // A failed proof ends the load, which clears `storage_`; callers must stop on false.
  return storage_ != nullptr;
}

void HttpLoader::OnResponseData(ByteView data) {
  // Hashing comes first because ReceiveData may end the load.
  server_.HashBody(data);
  if (proxy_) proxy_->HashBody(data);
  storage_->ReceiveData(data);
}

// The proof may stand in the trailers or in the headers. One in the headers that covers the body
// was put off at the head and is checked now.
void HttpLoader::OnResponseFinished(const ParameterList& trailers) {
  if (!VerifyProofs(trailers, true) || !VerifyProofs(storage_->Response().headers, true)) return;
  // With 3000 bytes of 5000 the load fails as incomplete. An unknown length compares as not less,
  // so the load then finishes.
  const bool rest_is_missing =
      purpose_ == Purpose::Resume && storage_->Data()->Size() < storage_->Response().content_length;
  rest_is_missing ? storage_->FailLoading(UrlError::IncompleteBody) : storage_->FinishLoading();
}

}  // namespace torvi
