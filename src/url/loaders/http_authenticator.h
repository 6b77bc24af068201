#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "network/auth/credential_store.h"
#include "network/http/http_request.h"
#include "url/url.h"

namespace torvi {

/// One load's dealings with the authentication of one party: its server, or its proxy.
class HttpAuthenticator {
 public:
  enum class Party { Server, Proxy };
  enum class Reaction {
    Retry,        // new credentials are at hand
    AskUser,      // only the user can supply any
    Unsupported,  // the challenge cannot be answered
  };

  HttpAuthenticator(Party party, const Url& url, const Endpoint& endpoint);

  /// Puts the credentials, if there are any, on a request that is otherwise complete. Says whether there were.
  bool Apply(HttpRequest& request);
  Reaction HandleChallenge(const ParameterList& response_headers);
  enum class Answer { Given, Declined, NobodyToAsk };
  /// Calls `done` later with the user's answer.
  void AskUser(MessageHandler* handler, std::function<void(Answer)> done);

  /// Whether the address names another login than the credentials in use.
  bool UsesAnotherLoginThanAddress() const;

  /// Passes the body of the response on, for a proof that covers it.
  void HashBody(ByteView data);
  /// Checks the party's proof of identity, if it gave one, and takes its next nonce.
  bool VerifyAuthenticationInfo(const ParameterList& headers, bool body_complete);

 private:
  CredentialStore& Store() const { return endpoint_.server->Credentials(); }
  void UseNewCredentials(std::string_view user_name, std::string_view password);
  void Use(std::shared_ptr<AuthCredentials> credentials);

  const Party party_;
  const Url url_;
  const Endpoint endpoint_;
  const AuthService service_;
  std::optional<AuthChallenge> challenge_;
  std::shared_ptr<AuthCredentials> credentials_;
  std::optional<DigestState> digest_;
  std::optional<Md5Hash> body_hash_;
  /// Retries since the user was last asked.
  int silent_retries_ = 0;
  bool tried_url_credentials_ = false;
};

}  // namespace torvi
