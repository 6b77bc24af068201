#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "foundation/containers/ref.h"
#include "foundation/strings/wide_string.h"
#include "network/url_types.h"
#include "platform/net/socket.h"

namespace torvi {

class CredentialStore;

/// What the secure layer remembers about one port of a server.
class SecureServerState {
 public:
  virtual ~SecureServerState() = default;
  virtual void ForgetCertificateDecisions() = 0;
  virtual void InvalidateAllSessions() = 0;
  /// Called about once a minute, with the seconds since 1970.
  virtual void ExpireClientCertificateChoices(int64_t now) = 0;
  /// The server has named itself as IIS, some versions of which end secure connections in their own way.
  virtual void MarkServerSoftware(bool version_5_or_later) = 0;
};

/// A load that waits while a server sends a multipart/mixed response, whose parts may bring its data.
class MixedResponseWaiter {
 public:
  /// The response that it waited for has ended.
  virtual void OnMixedResponsesEnded() = 0;

 protected:
  ~MixedResponseWaiter() = default;
};

/// One host. The UrlManager keeps a single record for each, so records are compared by address.
class ServerName : public RefCounted<ServerName> {
 public:
  /// `name` is in canonical form: lower-case ASCII, international labels as "xn--".
  explicit ServerName(std::string_view name);
  ~ServerName();

  const NarrowString& Name() const { return name_; }
  /// The same text in UTF-16: the key of per-host preferences.
  const WideString& UniName() const { return wide_name_; }
  /// International labels decoded, where the "IDNA White List" trusts the top-level domain.
  WideString DisplayName() const;

  /// True for `domain` itself and for every host below it.
  bool IsInDomain(std::string_view domain) const;
  /// The shortest domain of this host that one owner can hold: "example.co.uk" for "www.example.co.uk".
  std::string_view OwnerDomain() const;

  /// The looked-up addresses stay valid for some minutes; an empty list forgets them.
  void SetAddresses(std::vector<platform::SocketAddress> addresses);
  const std::vector<platform::SocketAddress>& Addresses() const { return addresses_; }
  bool IsAddressValid() const;

  CredentialStore& Credentials();
  bool HasCredentials() const;
  void ForgetCredentials();

  /// The multipart/mixed responses of this server that are arriving, by URL. What the pages they bring use from the
  /// server may come in their parts, so those loads wait for them to end.
  void BeginMixedResponse(UrlId response) { mixed_responses_.push_back(response); }
  void EndMixedResponse(UrlId response);
  bool IsSendingMixedResponse(UrlId response) const { return std::ranges::count(mixed_responses_, response) > 0; }
  void AddMixedResponseWaiter(UrlId response, MixedResponseWaiter& waiter) {
    mixed_response_waiters_.push_back({response, &waiter});
  }
  void RemoveMixedResponseWaiter(MixedResponseWaiter& waiter) {
    std::erase_if(mixed_response_waiters_, [&](const auto& entry) { return entry.second == &waiter; });
  }

  /// By port; filled by the secure layer.
  std::map<uint16_t, std::unique_ptr<SecureServerState>>& SecureStates() { return secure_states_; }

 private:
  NarrowString name_;
  WideString wide_name_;
  bool is_ip_address_ = false;
  std::vector<platform::SocketAddress> addresses_;
  double addresses_expire_ms_ = 0;
  std::unique_ptr<CredentialStore> credentials_;
  std::map<uint16_t, std::unique_ptr<SecureServerState>> secure_states_;
  std::vector<UrlId> mixed_responses_;
  std::vector<std::pair<UrlId, MixedResponseWaiter*>> mixed_response_waiters_;
};

/// A server and one of its ports.
struct Endpoint {
  bool operator==(const Endpoint&) const = default;

  Ref<ServerName> server;
  uint16_t port = 0;
};

}  // namespace torvi
