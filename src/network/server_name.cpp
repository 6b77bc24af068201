#include "network/server_name.h"

#include <algorithm>

#include "foundation/strings/ascii.h"
#include "foundation/time/clock.h"
#include "network/auth/credential_store.h"
#include "network/names/idna.h"
#include "prefs/collections/network_prefs.h"

namespace torvi {
namespace {

constexpr double kAddressLifetimeMs = 10 * 60 * 1000;

/// Under a country's domain these name a registry, as in "co.uk" and "com.au".
constexpr std::string_view kRegistryLabels[] = {"ac",   "co",  "com",  "ed", "edu", "gen", "go", "gob",
                                                "gouv", "gov", "govt", "gr", "lg",  "ltd", "me", "mil",
                                                "ne",   "net", "nhs",  "or", "org", "plc", "sch"};

}  // namespace

ServerName::ServerName(std::string_view name) : name_(name), wide_name_(FromLatin1(name)) {
  if (const auto address = platform::SocketAddress::FromText(name, 0)) {
    addresses_ = {*address};
    is_ip_address_ = true;
  }
}

ServerName::~ServerName() = default;

WideString ServerName::DisplayName() const {
  if (name_.find("xn--") == name_.npos) return wide_name_;
  const WideString top_level = Concat(u':', WideView(wide_name_).substr(wide_name_.rfind(u'.') + 1), u':');
  const bool trusted =
      FindIgnoreCase(NetworkPrefs::Get().String(NetworkStringPref::IdnaWhiteList), top_level) != WideView::npos;
  return trusted ? IdnaToUnicode(name_) : wide_name_;
}

bool ServerName::IsInDomain(std::string_view domain) const {
  if (name_ == domain) return true;
  return !is_ip_address_ && name_.ends_with(domain) && name_[name_.size() - domain.size() - 1] == '.';
}

std::string_view ServerName::OwnerDomain() const {
  std::vector<std::string_view> labels = Split(name_, '.');
  if (labels.back().empty()) labels.pop_back();
  if (is_ip_address_ || labels.size() <= 2) return name_;
  const bool under_registry = labels.back().size() == 2 && std::ranges::count(kRegistryLabels, labels.end()[-2]);
  return std::string_view(name_).substr(
      static_cast<size_t>(labels.end()[under_registry ? -3 : -2].data() - name_.data()));
}

void ServerName::SetAddresses(std::vector<platform::SocketAddress> addresses) {
  if (is_ip_address_) return;
  addresses_ = std::move(addresses);
  addresses_expire_ms_ = GetRuntimeMS() + kAddressLifetimeMs;
}

bool ServerName::IsAddressValid() const {
  return is_ip_address_ || (!addresses_.empty() && GetRuntimeMS() < addresses_expire_ms_);
}

CredentialStore& ServerName::Credentials() {
  if (!credentials_) credentials_ = std::make_unique<CredentialStore>();
  return *credentials_;
}

bool ServerName::HasCredentials() const { return credentials_ && !credentials_->IsEmpty(); }

void ServerName::ForgetCredentials() { credentials_.reset(); }

void ServerName::EndMixedResponse(UrlId response) {
  const auto found = std::ranges::find(mixed_responses_, response);
  if (found != mixed_responses_.end()) mixed_responses_.erase(found);
  if (IsSendingMixedResponse(response)) return;
  std::vector<MixedResponseWaiter*> resumed;
  std::erase_if(mixed_response_waiters_, [&](const auto& entry) {
    if (entry.first != response) return false;
    resumed.push_back(entry.second);
    return true;
  });
  for (MixedResponseWaiter* waiter : resumed) waiter->OnMixedResponsesEnded();
}

}  // namespace torvi
