#pragma once

#include <functional>
#include <map>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/messages/timer.h"
#include "foundation/singleton.h"
#include "foundation/strings/url_escapes.h"
#include "network/protocol_comm.h"
#include "url/cookies/cookie_manager.h"
#include "url/names/typed_address.h"
#include "url/storage/url_cache.h"
#include "url/storage/visited_links.h"
#include "url/url.h"
#include "url/url_filter.h"

namespace torvi {

class CacheStorage;
class UrlLoader;

/// Owns the tables of URLs, servers and loaders, and the stores that go with them. Most callers want UrlApi.
class UrlManager : public Singleton<UrlManager> {
 public:
  using LoaderFactory = std::function<CommPtr<UrlLoader>(UrlDataStorage&)>;
  /// Makes the storage that decodes MIME or multipart content as it arrives. `arrived` holds what has come so far:
  /// nothing, or the whole of a local file.
  using DecodingStorageFactory =
      std::function<std::shared_ptr<CacheStorage>(UrlDataStorage&, std::shared_ptr<CacheStorage> arrived)>;

  UrlManager();
  ~UrlManager();

  /// Resolves a UTF-8 reference. From a part of a MIME archive, the archive's own URLs are found first.
  Url LocateUrl(const Url& parent, std::string_view reference, bool unique);
  /// The URL of that name within one context, made when it is missing.
  Url LocateInContext(UrlName name, uint32_t context_id);
  /// For the parts of one MIME archive: their names mean them only to each other. The parts of an archive that came
  /// from the network are as remote as the archive, wherever they claim to be.
  uint32_t NewContextId(bool remote = false);
  bool IsRemoteContext(uint32_t context_id) const { return remote_contexts_.contains(context_id); }
  /// A response is still bringing parts of the context: a load of one of its names that has not come yet waits.
  void BeginFillingContext(uint32_t context_id) { filling_contexts_.insert(context_id); }
  bool IsFillingContext(uint32_t context_id) const { return filling_contexts_.contains(context_id); }
  /// No more parts come: the loads that still wait for one fail.
  void EndFillingContext(uint32_t context_id);
  Url GenerateUniqueUrl();
  /// From now on the name gives another representation.
  void RemoveFromTable(UrlRep& rep);
  /// The URL of that name within one context; null when there is none.
  UrlRep* FindInContext(std::string_view name, uint32_t context_id) const;

  /// `name` is canonical. A name that nobody holds a reference to may go when another is created: keep a counted
  /// reference to one before creating the next.
  ServerName* GetServerName(std::string_view name, bool create);
  void ForEachServerName(const std::function<void(ServerName&)>& action);

  /// The type of a scheme, which becomes a dynamic one when it is not known.
  SchemeType RegisterSchemeName(std::string_view name);
  /// Unknown for a name that was never registered.
  SchemeType FindDynamicScheme(std::string_view name) const;
  void RegisterLoader(SchemeType scheme, LoaderFactory factory) { loaders_[scheme] = std::move(factory); }
  bool HasLoader(SchemeType scheme) const { return loaders_.contains(scheme); }
  /// Null when nothing can load the storage's URL.
  CommPtr<UrlLoader> CreateLoader(UrlDataStorage& storage) const;

  /// Null without a factory.
  std::shared_ptr<CacheStorage> CreateDecodingStorage(UrlDataStorage& storage,
                                                      std::shared_ptr<CacheStorage> arrived) const;

  UrlCache& Cache() { return cache_; }
  CookieManager& Cookies() { return cookies_; }
  VisitedLinks& Visited() { return visited_; }
  const UrlFilter& Filter() const { return filter_; }
  HostNameExpansion& TypedAddresses() { return typed_addresses_; }

  void PeriodicCleanup();
  /// Writes the files of the stores that have changed.
  void FlushPendingStores();

 private:
  using Key = std::pair<uint32_t, std::string_view>;
  /// Names that differ only by escapes of characters that need none are one name.
  struct KeyHash {
    size_t operator()(const Key& key) const { return UrlNameHash()(key.second) + key.first; }
  };
  struct KeyEqual {
    bool operator()(const Key& a, const Key& b) const {
      return a.first == b.first && UrlNameEqual()(a.second, b.second);
    }
  };

  Url CreateUrl(UrlName name, uint32_t context_id);
  void OnHousekeeping();
  /// Drops the server names that nothing else holds and that keep no credentials or secure state.
  void DropUnusedServerNames();

  std::unordered_map<Key, UrlRep*, KeyHash, KeyEqual> table_;
  std::unordered_map<std::string_view, Ref<ServerName>> servers_;
  size_t servers_after_drop_ = 0;
  std::vector<NarrowString> dynamic_schemes_;
  std::map<SchemeType, LoaderFactory> loaders_;
  DecodingStorageFactory decoding_storage_factory_;
  uint32_t last_context_id_ = 0;
  std::unordered_set<uint32_t> remote_contexts_;
  std::unordered_set<uint32_t> filling_contexts_;
  uint64_t last_unique_number_ = 0;
  UrlFilter filter_;
  CookieManager cookies_;
  VisitedLinks visited_;
  HostNameExpansion typed_addresses_;
  UrlCache cache_;
  Timer housekeeping_timer_{[this] { OnHousekeeping(); }};
};

}  // namespace torvi
