// HTTP authentication (RFC 2617).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "foundation/bytes.h"
#include "network/headers/parameter_list.h"
#include "network/url_types.h"

struct evp_md_ctx_st;

namespace torvi {

class UploadStream;

/// One challenge of a WWW-Authenticate or Proxy-Authenticate header.
struct AuthChallenge {
  enum class Scheme { Basic, Digest };

  /// The strongest challenge that can be answered among the values of `header`.
  static std::optional<AuthChallenge> Choose(const ParameterList& headers, std::string_view header);

  std::string_view Realm() const { return parameters.GetValue("realm"); }

  Scheme scheme;
  ParameterList parameters;
};

/// MD5 over data that come in pieces.
class Md5Hash {
 public:
  Md5Hash();
  void Add(ByteView data);
  /// Ends the hash and gives it in lower-case hexadecimal.
  NarrowString HashToHex();

 private:
  std::unique_ptr<evp_md_ctx_st, void (*)(evp_md_ctx_st*)> context_;
};

/// What went into one Digest answer, for checking the server's proof against.
struct DigestState {
  ~DigestState() { Wipe(secret); }

  /// The request-digest for a method, or with an empty method the "rspauth" value.
  NarrowString Response(std::string_view method, std::string_view body_hash) const;
  /// Whether an Authentication-Info header fits. `body_hash` is that of the response, when "auth-int" is in use.
  bool VerifyAuthenticationInfo(const ParameterList& info, std::string_view body_hash) const;
  bool CoversBody() const { return qop == "auth-int"; }

  NarrowString secret;  // H(A1)
  NarrowString nonce;
  NarrowString client_nonce;
  NarrowString uri;
  std::string_view qop;
  uint32_t count = 0;
};

/// The value of an Authorization or Proxy-Authorization header.
struct Authorization {
  NarrowString text;
  std::optional<DigestState> digest = {};
};

/// A user's name and password for one realm.
class AuthCredentials {
 public:
  static std::shared_ptr<AuthCredentials> Create(const AuthChallenge& challenge, std::string_view user_name,
                                                 std::string_view password);
  /// For a protocol that sends the password itself; its authorization text is the password.
  static std::shared_ptr<AuthCredentials> CreatePlain(std::string_view user_name, std::string_view password);
  virtual ~AuthCredentials() { Wipe(password_); }

  const NarrowString& Realm() const { return realm_; }
  const NarrowString& UserName() const { return user_name_; }

  /// `uri` is the request line's. The text is empty when these credentials cannot serve the request.
  virtual Authorization GetAuthorization(HttpMethod method, std::string_view uri, UploadStream* body) = 0;
  /// Takes a new challenge for the same realm; false when it is of another scheme.
  virtual bool ProcessChallenge(const AuthChallenge& challenge) = 0;
  /// Takes the parameters of an Authentication-Info header.
  virtual void Update(const ParameterList&) {}

 protected:
  AuthCredentials(std::string_view realm, std::string_view user_name, std::string_view password)
      : realm_(realm), user_name_(user_name), password_(password) {}

  NarrowString realm_;
  NarrowString user_name_;
  NarrowString password_;
};

/// "Basic " and the encoded pair; empty when that would be unreasonably long.
NarrowString MakeBasicCredentials(std::string_view user_name, std::string_view password);

}  // namespace torvi
