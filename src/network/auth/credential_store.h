#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "network/auth/auth_credentials.h"

namespace torvi {

/// The service of a host that credentials are for.
struct AuthService {
  bool operator==(const AuthService&) const = default;

  /// SchemeType::None for a proxy.
  SchemeType scheme;
  uint16_t port;
};

/// The credentials that one host has been given in this session, and the paths where each is known to apply.
class CredentialStore {
 public:
  /// Replaces those of the same realm.
  void Add(AuthService service, std::shared_ptr<AuthCredentials> credentials);
  /// From now on the credentials go unasked with requests for paths that begin with `prefix`.
  void AddPath(const AuthCredentials& credentials, std::string_view prefix);
  void Remove(const AuthCredentials& credentials);

  std::shared_ptr<AuthCredentials> FindByRealm(AuthService service, std::string_view realm) const;
  /// By the longest prefix.
  std::shared_ptr<AuthCredentials> FindByPath(AuthService service, std::string_view path) const;
  bool IsEmpty() const { return entries_.empty(); }

 private:
  struct Entry {
    AuthService service;
    std::shared_ptr<AuthCredentials> credentials;
    std::vector<NarrowString> prefixes;
  };

  std::vector<Entry> entries_;
};

}  // namespace torvi
