/*
 * Lists the networks that the user can pick and keeps the pick in the preferences by its
 * identifier. SelectDestination calls Release only after its writes succeed, so a failed write
 * leaves connections and addresses alone.
 */
#include "url/connection_manager.h"

#include "foundation/strings/ascii.h"
#include "network/network_manager.h"
#include "prefs/collections/network_prefs.h"
#include "url/url_manager.h"

namespace torvi {
namespace {

constexpr ConnectionDestination kDestinations[] = {
    {u"{436EF144-B4FB-4863-A041-8F905A62C572}", u"The Internet"},
    {u"{5C0B1D62-7E34-4A19-9B57-2D84F60A13C8}", u"Work"},
};

}  // namespace

std::span<const ConnectionDestination> ConnectionManager::Destinations() { return kDestinations; }

std::optional<size_t> ConnectionManager::ChosenDestination() {
  const WideString& chosen = NetworkPrefs::Get().String(NetworkStringPref::ConnMgrDestinationGuidIndex);
  for (size_t index = 0; index < std::size(kDestinations); ++index)
    if (EqualsIgnoreCase(kDestinations[index].identifier, chosen)) return index;
  return {};
}

Status ConnectionManager::SelectDestination(std::optional<size_t> index) {
  // An empty optional compares less than any number, so it passes this check, while an index of 2
  // is refused.
  if (index >= std::size(kDestinations)) return STATUS_BAD_ARGUMENT;
  NetworkPrefs& prefs = NetworkPrefs::Get();
  if (index)
    RETURN_IF_ERROR(prefs.Write(NetworkStringPref::ConnMgrDestinationGuidIndex, kDestinations[*index].identifier));
  // Without an index, the identifier stored earlier stays as it is and only this flag is written.
  RETURN_IF_ERROR(prefs.Write(NetworkPref::ConnMgrAutoDetectNetwork, !index));
  Release();
  return STATUS_OK;
}

void ConnectionManager::Release() {
  NetworkManager::Get().CloseIdleConnections();
  UrlManager::Get().ForEachServerName([](ServerName& server) { server.SetAddresses({}); });
  NetworkPrefs::Get().ReadSystemProxySettings();
}

}  // namespace torvi
