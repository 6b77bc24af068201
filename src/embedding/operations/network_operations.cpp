#include "browsing/handoff/content_handoff.h"
#include "embedding/api/network.h"
#include "embedding/core/core_thread.h"
#include "embedding/core/zupo_instance.h"
#include "embedding/services/instance_services.h"
#include "network/network_paths.h"
#include "url/connection_manager.h"
#include "url/cookies/cookie.h"
#include "url/url_api.h"

namespace torvi {
namespace {

InstanceServices& Services() { return ZupoInstance::Get().Services(); }

}  // namespace

ZupoTransfer ZupoTransferCreate(WideView address, WideView path, bool report_data) {
  return CallEngine(Awaited::TransferCreate, [&] { return Services().transfers.Start(address, path, report_data); });
}

void ZupoTransferStop(ZupoTransfer transfer) {
  PostToEngine(Posted::TransferStop, [=] { Services().transfers.Stop(transfer); });
}

void ZupoTransferResume(ZupoTransfer transfer) {
  PostToEngine(Posted::TransferResume, [=] {
    if (TransferItem* item = Services().transfers.Find(transfer)) item->Resume();
  });
}

void ZupoTransferRemove(ZupoTransfer transfer) {
  PostToEngine(Posted::TransferRemove, [=] {
    if (TransferItem* item = Services().transfers.Find(transfer)) TransferManager::Get().ReleaseTransferItem(*item);
  });
}

void ZupoHandOffContent(WideView path, WideView destination, std::string_view content_type, bool open) {
  PostToEngine(Posted::HandOffContent,
               [path = WideString(path), destination = WideString(destination), type = NarrowString(content_type),
                open] { IgnoreStatus(StoreDrmContent(path, destination, type, open)); });
}

void ZupoFeedOpen(WideView address) {
  PostToEngine(Posted::FeedOpen, [address = WideString(address)] { Services().feeds.Subscribe(address); });
}

void ZupoFeedOpenOther(WideView address) {
  PostToEngine(Posted::FeedOpenOther, [address = WideString(address)] { Services().feeds.Unsubscribe(address); });
}

void ZupoFeedCancel() {
  PostToEngine(Posted::FeedCancel, [] { Services().feeds.UpdateAll(); });
}

WideString ZupoUrlGetFileName(WideView address) {
  return CallEngine(Awaited::UrlGetFileName, [&] {
    const Url url = UrlApi::GetUrl(address);
    return url.IsEmpty() ? u"" : url.SuggestedFileName();
  });
}

void ZupoUrlUnload(WideView address) {
  CallEngine(Awaited::UrlUnload, [&] {
    UrlApi::GetUrl(address).Unload();
    return true;
  });
}

void ZupoUrlCleanupNow() {
  PostToEngine(Posted::UrlCleanupNow, [] { UrlApi::PeriodicCleanup(); });
}

void ZupoCacheClear() {
  PostToEngine(Posted::CacheClear, [] {
    UrlApi::ReleaseCachedData();
    UrlApi::ClearPrivateData({.cache = true});
  });
}

namespace {

/// The path as the list gives it: each component from the root down followed by "/", so "/a/b" is "a/b/" and the
/// root is empty.
NarrowString ListedPath(std::string_view path) {
  NarrowString listed;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view component = path.substr(0, slash);
    if (!component.empty()) {
      listed += component;
      listed += '/';
    }
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return listed;
}

}  // namespace

std::vector<ZupoCookie> ZupoCookieListGet() {
  return CallEngine(Awaited::CookieListGet, [] {
    std::vector<ZupoCookie> cookies;
    for (const Cookie* cookie : UrlApi::CollectCookies())
      cookies.push_back({cookie->name, cookie->domain, ListedPath(cookie->path), cookie->value, cookie->expires});
    return cookies;
  });
}

void ZupoCookieDelete(const ZupoCookie& pattern) {
  PostToEngine(Posted::CookieDelete, [=] {
    UrlApi::DeleteMatchingCookies(FromUtf8(pattern.server), FromUtf8(pattern.path), FromUtf8(pattern.name));
  });
}

void ZupoCookiesDeleteAll() {
  PostToEngine(Posted::CookiesDeleteAll, [] { RaiseIfError(UrlApi::DeleteAllCookies()); });
}

std::vector<WideString> ZupoConnectionGetNames() {
  return CallEngine(Awaited::ConnectionGetNames, [] {
    std::vector<WideString> names;
    for (const ConnectionDestination& each : ConnectionManager::Destinations()) names.emplace_back(each.name);
    return names;
  });
}

int ZupoConnectionGetCurrent() {
  return CallEngine(
      Awaited::ConnectionGetCurrent,
      [] {
        const std::optional<size_t> chosen = ConnectionManager::ChosenDestination();
        return chosen ? static_cast<int>(*chosen) : -1;
      },
      -1);
}

Status ZupoNetworkSetup(const char* first_path, const char* second_path) {
  if (!first_path || !second_path) return STATUS_NULL_POINTER;
  // The network layer has taken its folders once the engine runs.
  if (CoreThread::Get().IsRunning()) return STATUS_ERROR;
  constexpr size_t kMaxPathLength = 259;
  const auto convert = [](const char* path) {
    WideString wide = FromUtf8(path);
    if (wide.size() > kMaxPathLength) {
      wide.resize(kMaxPathLength);
      // Half a surrogate pair is no character.
      if (wide.back() >= 0xD800 && wide.back() <= 0xDBFF) wide.pop_back();
    }
    return wide;
  };
  return TrapFrame::Run([&] { NetworkSetPaths(convert(first_path), convert(second_path)); });
}

bool ZupoConnectionSelect(int index) {
  return CallEngine(Awaited::ConnectionSelect, [&] {
    return IsOk(ConnectionManager::SelectDestination(index < 0 ? std::nullopt : std::optional<size_t>(index)));
  });
}

void ZupoRegisterScheme(std::string_view name) {
  PostToEngine(Posted::RegisterScheme, [name = NarrowString(name)] { SchemeStreams::RegisterScheme(name); });
}

void ZupoStreamSetContentType(ZupoStream stream, std::string_view content_type) {
  PostToEngine(Posted::StreamSetContentType, [stream, type = NarrowString(content_type)] {
    if (SchemeLoader* loader = Services().streams.Find(stream)) loader->SetContentType(type);
  });
}

void ZupoStreamWrite(ZupoStream stream, WideView text) {
  PostToEngine(Posted::StreamWrite, [stream, text = WideString(text)] {
    if (SchemeLoader* loader = Services().streams.Find(stream)) loader->Write(text);
  });
}

void ZupoStreamFinish(ZupoStream stream) {
  PostToEngine(Posted::StreamFinish, [=] {
    if (SchemeLoader* loader = Services().streams.Find(stream)) loader->Finish();
  });
}

void ZupoStreamAbort(ZupoStream stream) {
  PostToEngine(Posted::StreamAbort, [=] {
    if (SchemeLoader* loader = Services().streams.Find(stream)) loader->Abort();
  });
}

}  // namespace torvi
