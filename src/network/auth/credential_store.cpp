/*
 * Keeps one host's credentials by service and realm and finds them again by realm, when a
 * challenge names one, or by path prefix, before any challenge.
 */
#include "network/auth/credential_store.h"

#include <algorithm>

namespace torvi {

void CredentialStore::Add(AuthService service, std::shared_ptr<AuthCredentials> credentials) {
  // Keeps at most one entry for a service and realm; the replaced entry's path prefixes go with
  // it. The local pointer holds the old credentials while Remove compares against them.
  if (const auto old = FindByRealm(service, credentials->Realm())) Remove(*old);
  entries_.push_back({service, std::move(credentials), {}});
}

void CredentialStore::AddPath(const AuthCredentials& credentials, std::string_view prefix) {
  for (Entry& entry : entries_)
    if (entry.credentials.get() == &credentials && !std::ranges::count(entry.prefixes, prefix))
      entry.prefixes.emplace_back(prefix);
}

void CredentialStore::Remove(const AuthCredentials& credentials) {
  std::erase_if(entries_, [&](const Entry& entry) { return entry.credentials.get() == &credentials; });
}

std::shared_ptr<AuthCredentials> CredentialStore::FindByRealm(AuthService service, std::string_view realm) const {
  for (const Entry& entry : entries_)
    if (entry.service == service && entry.credentials->Realm() == realm) return entry.credentials;
  return nullptr;
}

std::shared_ptr<AuthCredentials> CredentialStore::FindByPath(AuthService service, std::string_view path) const {
  std::shared_ptr<AuthCredentials> best;
  size_t best_length = 0;
  for (const Entry& entry : entries_) {
    if (entry.service != service) continue;
    for (const NarrowString& prefix : entry.prefixes) {
      // With prefixes "/a" and "/a/b", the path "/a/b/c" takes "/a/b". Of two equally long matches
      // the later entry wins.
      if (prefix.size() < best_length || !path.starts_with(prefix)) continue;
      best = entry.credentials;
      best_length = prefix.size();
    }
  }
  return best;
}

}  // namespace torvi
