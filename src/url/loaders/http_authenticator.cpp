/*
 * Answers the authentication challenges of one server or proxy and puts the resulting
 * authorization on requests. A challenge is kept in `challenge_` and leads to a login from the
 * address, then one from the endpoint's store, and otherwise one from the user; the chosen one
 * lands in `credentials_`, which the next Apply reads. Apply also leaves the digest state against
 * which the proof in the response is checked. AskUser and UseNewCredentials read `challenge_`
 * unchecked, so HandleChallenge must have found one first.
 */
#include "url/loaders/http_authenticator.h"

#include "foundation/strings/ascii.h"
#include "network/names/url_escape.h"
#include "prefs/collections/network_prefs.h"
#include "prefs/language/language_manager.h"
#include "url/url_api.h"
#include "url/url_hand_off_list.h"
#include "url/url_string_ids.h"

namespace torvi {
namespace {

// The count is raised before it is compared: challenges one to four may be answered without the
// user, the fifth goes to the dialog.
constexpr int kMaxSilentRetries = 4;

}  // namespace

// A proxy's service has no scheme, so its credentials are found again whatever scheme the URL has.
// A user name in the address stops the early lookup for a server, and that login gets its turn at
// the first challenge.
HttpAuthenticator::HttpAuthenticator(Party party, const Url& url, const Endpoint& endpoint)
    : party_(party),
      url_(url),
      endpoint_(endpoint),
      service_{party == Party::Proxy ? SchemeType::None : url.GetScheme(), endpoint.port} {
  const bool names_own_user = party == Party::Server && !url.UserName().empty();
  if (!names_own_user && NetworkPrefs::Get().Boolean(NetworkPref::AllowPreAuthentication, url.UniHostName()))
    credentials_ = Store().FindByPath(service_, url.Path());
}

bool HttpAuthenticator::Apply(HttpRequest& request) {
  if (!credentials_) return false;
  const HttpTargetRecord& target = request.Target();
  // For a secure target the proxy reads only the CONNECT that opens the tunnel, so its
  // authorization is computed for that method and the authority, without a body.
  Authorization authorization =
      party_ == Party::Proxy && target.secure
          ? credentials_->GetAuthorization(HttpMethod::Connect, target.Authority(), nullptr)
          : credentials_->GetAuthorization(request.Method(), target.request_uri, request.Body());
  party_ == Party::Proxy ? request.SetProxyAuthorization(authorization.text)
                         : request.Headers().SetValue("Authorization", authorization.text);
  digest_ = authorization.digest;
  // A retry must not go on with the hash of the refused response. Whether a hash exists is also
  // what tells the later steps that the proof covers the body.
  body_hash_.reset();
  if (digest_ && digest_->CoversBody()) body_hash_.emplace();
  Wipe(authorization.text);
  return true;
}

HttpAuthenticator::Reaction HttpAuthenticator::HandleChallenge(const ParameterList& response_headers) {
  challenge_ =
      AuthChallenge::Choose(response_headers, party_ == Party::Proxy ? "Proxy-Authenticate" : "WWW-Authenticate");
  if (!challenge_) return Reaction::Unsupported;
  if (++silent_retries_ > kMaxSilentRetries) return Reaction::AskUser;
  // The exchange sets the flag on first use, so a refused login from the address is not tried
  // again.
  if (party_ == Party::Server && !url_.UserName().empty() && !std::exchange(tried_url_credentials_, true)) {
    UseNewCredentials(PercentDecode(url_.UserName()), PercentDecode(url_.Password()));
    return Reaction::Retry;
  }
  const auto stored = Store().FindByRealm(service_, challenge_->Realm());
  if (!stored) return Reaction::AskUser;
  const bool only_nonce_is_stale = EqualsIgnoreCase(challenge_->parameters.GetValue("stale"), "true");
  // This compares objects, not names: if the store still has the very login just refused, it is
  // dropped, unless only the nonce was stale. If another load has meanwhile stored a different
  // one, that is tried silently.
  if ((stored == credentials_ && !only_nonce_is_stale) || !stored->ProcessChallenge(*challenge_)) {
    Store().Remove(*stored);
    return Reaction::AskUser;
  }
  Use(stored);
  return Reaction::Retry;
}

void HttpAuthenticator::AskUser(MessageHandler* handler, std::function<void(Answer)> done) {
  using enum DialogRequest::Kind;
  // Removal from the store leaves `credentials_` set, so a refused login is still known here: it
  // selects the retry wording and fills in the user name.
  const bool refused = credentials_ && credentials_->Realm() == challenge_->Realm();
  const bool proxy = party_ == Party::Proxy;
  DialogRequest request{.kind = proxy ? (refused ? ProxyRetry : Proxy) : (refused ? ServerRetry : Server),
                        .url = url_,
                        .host_name = endpoint_.server->DisplayName(),
                        .port = endpoint_.port,
                        .user_name = credentials_ ? FromUtf8(credentials_->UserName()) : WideString(),
                        .realm = FromUtf8OrLatin1(challenge_->Realm()),
                        .message = GetLanguageString(refused ? kStringCredentialsRefused
                                                     : proxy ? kStringProxyWantsCredentials
                                                             : kStringServerWantsCredentials),
                        .handler = handler};
  UrlHandOffList::Get().Add(std::move(request),
                            [this, done = std::move(done)](const UrlHandOffList::Credentials* given, bool asked) {
                              // The count is set back before `done` runs, because `done` may start
                              // the next load.
                              silent_retries_ = 0;
                              if (given) UseNewCredentials(given->user_name, given->password);
                              done(given ? Answer::Given : asked ? Answer::Declined : Answer::NobodyToAsk);
                            });
}

// The login is stored before the other side has accepted it; a refusal takes it out again in
// HandleChallenge.
void HttpAuthenticator::UseNewCredentials(std::string_view user_name, std::string_view password) {
  const auto credentials = AuthCredentials::Create(*challenge_, user_name, password);
  Store().Add(service_, credentials);
  Use(credentials);
}

void HttpAuthenticator::Use(std::shared_ptr<AuthCredentials> credentials) {
  credentials_ = std::move(credentials);
  if (party_ == Party::Proxy) return Store().AddPath(*credentials_, "");
  // The folder is kept with its slash: "/docs/a/b.html" gives "/docs/a/".
  Store().AddPath(*credentials_, url_.Path().substr(0, url_.Path().rfind('/') + 1));
  // A server does not get to send the user's credentials to another.
  for (std::string_view space : SplitOnAsciiSpace(challenge_->parameters.GetValue("domain")))
    if (const Url url = UrlApi::GetRelativeUrlNarrow(url_, space); url.IsSameOrigin(url_))
      Store().AddPath(*credentials_, url.Path());
}

// Names are compared after decoding, so "j%40x" in the address equals "j@x". A new password for
// the same name does not count as another login.
bool HttpAuthenticator::UsesAnotherLoginThanAddress() const {
  const bool names_login = !url_.UserName().empty() || !url_.Password().empty();
  return party_ == Party::Server && credentials_ && names_login &&
         credentials_->UserName() != PercentDecode(url_.UserName());
}

void HttpAuthenticator::HashBody(ByteView data) {
  if (body_hash_) body_hash_->Add(data);
}

bool HttpAuthenticator::VerifyAuthenticationInfo(const ParameterList& headers, bool body_complete) {
  const auto header =
      headers.GetJoinedValue(party_ == Party::Proxy ? "Proxy-Authentication-Info" : "Authentication-Info");
  // With nothing to check the answer is true. A proof that covers the body waits for the call made
  // at its end.
  if (!header || !digest_ || (body_hash_ && !body_complete)) return true;
  const ParameterList info = ParameterList::Parse(*header, kCommaParameters);
  const bool accepted = digest_->VerifyAuthenticationInfo(info, body_hash_ ? body_hash_->HashToHex() : "");
  if (accepted) credentials_->Update(info);
  // One proof is checked once; later calls for the same response find no digest and return true.
  digest_.reset();
  body_hash_.reset();
  return accepted;
}

}  // namespace torvi
