/*
 * Turns references into shared URL representations and keeps the server names, scheme types and
 * loader factories that go with them. LocateUrl cleans and resolves the text, chooses a context
 * and ends in LocateInContext, which shares one representation for each name and context, or in
 * CreateUrl, which makes one outside the table. The URL and server tables use string views into
 * the objects they point to as keys, so no entry may outlast its object. A timer, started again at
 * each run, trims the cache, writes changed stores and drops unused server names.
 */
#include "url/url_manager.h"

#include <algorithm>

#include "foundation/core/status_condition.h"
#include "foundation/strings/ascii.h"
#include "foundation/time/clock.h"
#include "network/ftp/ftp_server_record.h"
#include "network/http/http_server_record.h"
#include "network/names/scheme_table.h"
#include "url/loaders/content_id_loader.h"
#include "url/loaders/ftp_loader.h"
#include "url/loaders/http_loader.h"
#include "url/loaders/local_loaders.h"
#include "url/mime/mime_display_storage.h"
#include "url/proxy_settings.h"
#include "url/url_api.h"

namespace torvi {
namespace {

constexpr uint32_t kHousekeepingIntervalMs = 60'000;
/// Unused server names go at housekeeping, and also whenever the table has grown to twice what it kept at the last
/// drop and by this many more, so that the hosts of many addresses met between two housekeepings do not pile up.
constexpr size_t kServerNamesBeforeDrop = 256;

template <class Loader>
CommPtr<UrlLoader> MakeLoader(UrlDataStorage& storage) {
  return MakeComm<Loader>(storage);
}

// Compares through CodeUnit because plain char may be signed, and the bytes of UTF-8 text above
// 0x7F would then count as less than a blank.
std::string_view TrimControlsAndBlanks(std::string_view text) {
  while (!text.empty() && CodeUnit(text.front()) <= ' ') text.remove_prefix(1);
  while (!text.empty() && CodeUnit(text.back()) <= ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

UrlManager::UrlManager()
    : loaders_{{SchemeType::Http, MakeLoader<HttpLoader>},
               {SchemeType::Https, MakeLoader<HttpLoader>},
               {SchemeType::Ftp, MakeLoader<FtpLoader>},
               {SchemeType::File, MakeLoader<FileLoader>},
               {SchemeType::Data, MakeLoader<DataLoader>},
               {SchemeType::Internal, MakeLoader<InternalLoader>},
               {SchemeType::ContentId, MakeLoader<ContentIdLoader>}},
      decoding_storage_factory_(CreateMimeDisplayStorage) {
  housekeeping_timer_.Start(kHousekeepingIntervalMs);
  RecordStatusCondition(TrapFrame::Run([this] { cache_.ReadIndex(); }));
}

UrlManager::~UrlManager() {
  // The cache shuts down first, while the other members still exist. The two saves run in separate
  // trap frames, and their results are dropped because nobody is left to act on them.
  cache_.Shutdown();
  IgnoreStatus(TrapFrame::Run([this] { return cookies_.SaveIfChanged(); }));
  IgnoreStatus(TrapFrame::Run([this] { return visited_.SaveIfChanged(); }));
}

Url UrlManager::LocateUrl(const Url& parent, std::string_view reference, bool unique) {
  NarrowString text(TrimControlsAndBlanks(reference));
  std::optional<WideString> fragment;
  // In a script, line breaks and "#" belong to the code, so neither is touched.
  if (!StartsWithIgnoreCase(text, "javascript:")) {
    std::erase_if(text, [](char c) { return c == '\t' || c == '\r' || c == '\n'; });
    // "pa\nge.html#top" gives the text "page.html" and the fragment "top". "page.html#" gives an
    // empty fragment, which differs from none.
    if (const size_t mark = text.find('#'); mark != text.npos) {
      fragment = FromUtf8(std::string_view(text).substr(mark + 1));
      text.resize(mark);
    }
  }
  // A jump within a document stays with that document, even when its URL is unique.
  if (text.empty() && fragment && !unique) return parent.WithRelative(fragment);
  // Without a parent there is no base, and a relative reference may fail to resolve. The caller
  // then gets an empty URL.
  std::optional<UrlName> name = UrlName::Resolve(text, parent.IsEmpty() ? nullptr : &parent.GetRep()->Name());
  if (!name) return {};

  // A decoded message refers to its parts, which live in the message's own context.
  uint32_t parent_context =
      parent.IsEmpty() ? 0 : (parent.ContextId() != 0 ? parent.ContextId() : parent.GetRep()->PartsContextId());
  // The parts that a response names by Content-Id are found only by what that response brought.
  if (parent_context == 0 && !parent.IsEmpty() && name->Type() == SchemeType::ContentId)
    parent_context = parent.GetRep()->ContentIdContextId();
  // From context 3, a name is taken from context 3 if the table has it there; otherwise it means
  // the ordinary URL in context 0. A name whose scheme type is not allowed stays in context 3 even
  // when it is not found.
  const bool within_archive = parent_context != 0 && (table_.contains({parent_context, name->Text()}) ||
                                                      !UrlApi::IsSchemeTypeAllowed(name->Type()));
  const uint32_t context_id = within_archive ? parent_context : 0;
  const Url url = unique ? CreateUrl(std::move(*name), context_id) : LocateInContext(std::move(*name), context_id);
  return fragment ? url.WithRelative(*fragment) : url;
}

Url UrlManager::CreateUrl(UrlName name, uint32_t context_id) {
  // Must come before the name is moved, since the host is read from it. An empty host gives a null
  // server.
  ServerName* server = GetServerName(name.Host(), true);
  Url url(new UrlRep(std::move(name), server, context_id));
  // Every new representation starts as unique; LocateInContext takes the mark away once the table
  // knows it.
  url.GetRep()->SetMark(UrlMark::Unique, true);
  return url;
}

Url UrlManager::LocateInContext(UrlName name, uint32_t context_id) {
  if (const auto found = table_.find({context_id, name.Text()}); found != table_.end()) return Url(found->second);
  Url url = CreateUrl(std::move(name), context_id);
  // The key must view the text inside the representation, because `name` has been moved from. The
  // table holds a bare pointer and does not keep the representation alive.
  table_.emplace(Key(context_id, url.GetRep()->Name().Text()), url.GetRep());
  url.GetRep()->SetMark(UrlMark::Unique, false);
  // Cached entries are restored only for context 0, since names in other contexts mean something
  // just within their archive.
  if (context_id == 0) cache_.RestoreIdleEntry(*url.GetRep());
  return url;
}

void UrlManager::EndFillingContext(uint32_t context_id) {
  // Erased before the waiting loads fail, so that the context no longer counts as filling when
  // their handlers run. A second call does nothing.
  if (filling_contexts_.erase(context_id) == 0) return;
  // Handles first: a failed load may release the last one of its URL, which leaves the table then.
  std::vector<Url> waiting;
  for (const auto& [key, rep] : table_)
    if (key.first == context_id && rep->Storage() && rep->Storage()->IsWaitingForParts()) waiting.emplace_back(rep);
  // Checked again for each URL, because failing one load may have ended or detached another.
  for (const Url& url : waiting)
    if (UrlDataStorage* storage = url.GetRep()->Storage(); storage && storage->IsWaitingForParts())
      storage->FailLoading(UrlError::FileNotFound);
}

uint32_t UrlManager::NewContextId(bool remote) {
  // The first id is 1, so 0 stays free to mean no context.
  ++last_context_id_;
  if (remote) remote_contexts_.insert(last_context_id_);
  return last_context_id_;
}

// The number differs each time, and `unique` keeps the URL out of the table: "torvi:1", then
// "torvi:2".
Url UrlManager::GenerateUniqueUrl() { return LocateUrl({}, "torvi:" + std::to_string(++last_unique_number_), true); }

void UrlManager::RemoveFromTable(UrlRep& rep) {
  // The cache's entry of the name holds this representation's data, not those of the next one.
  rep.TakeBackLentStorage();
  const auto found = table_.find({rep.ContextId(), rep.Name().Text()});
  // A unique representation may bear the same name as one in the table, whose entry must then
  // stay.
  if (found != table_.end() && found->second == &rep) table_.erase(found);
  rep.SetMark(UrlMark::Unique, true);
}

UrlRep* UrlManager::FindInContext(std::string_view name, uint32_t context_id) const {
  const auto found = table_.find({context_id, name});
  return found != table_.end() ? found->second : nullptr;
}

ServerName* UrlManager::GetServerName(std::string_view name, bool create) {
  if (const auto found = servers_.find(name); found != servers_.end()) return found->second.get();
  if (name.empty() || !create) return nullptr;
  // If 100 names were left after the last drop, the next drop comes at 456. Growing the limit with
  // the table keeps the full scan from running at each new name. It runs before the new name is
  // added, which would otherwise have no holder yet and could go at once.
  if (servers_.size() >= 2 * servers_after_drop_ + kServerNamesBeforeDrop) DropUnusedServerNames();
  const auto server = MakeRef<ServerName>(name);
  servers_.emplace(server->Name(), server);
  // When the local reference ends, the table's is the only one left, so the caller must take its
  // own to keep the name.
  return server.get();
}

void UrlManager::ForEachServerName(const std::function<void(ServerName&)>& action) {
  // The action must not create server names: an insertion may rehash the table and invalidate this
  // loop's iterators.
  for (const auto& [name, server] : servers_) action(*server);
}

SchemeType UrlManager::RegisterSchemeName(std::string_view name) {
  const NarrowString lower = ToLowerAscii(name);
  if (lower.empty()) return SchemeType::None;
  if (const SchemeInfo* built_in = FindBuiltInScheme(lower)) return built_in->type;
  // Added only when missing, so that registering a name twice gives the same type.
  if (FindDynamicScheme(lower) == SchemeType::Unknown) dynamic_schemes_.push_back(lower);
  return FindDynamicScheme(lower);
}

SchemeType UrlManager::FindDynamicScheme(std::string_view name) const {
  const auto found = std::ranges::find(dynamic_schemes_, name);
  if (found == dynamic_schemes_.end()) return SchemeType::Unknown;
  // The type follows from the position in the list: the third name registered gets FirstDynamic +
  // 2. Removing or reordering names would change types already handed out. The comparison is
  // exact, so the name must be in lower case.
  return static_cast<SchemeType>(static_cast<int>(SchemeType::FirstDynamic) + (found - dynamic_schemes_.begin()));
}

CommPtr<UrlLoader> UrlManager::CreateLoader(UrlDataStorage& storage) const {
  const Url url = storage.GetUrl();
  // An FTP URL with a proxy is requested from that proxy over HTTP, so the FTP loader is not used.
  if (url.GetScheme() == SchemeType::Ftp && FindProxyFor(url)) return MakeLoader<HttpLoader>(storage);
  const auto factory = loaders_.find(url.GetScheme());
  return factory == loaders_.end() ? nullptr : factory->second(storage);
}

std::shared_ptr<CacheStorage> UrlManager::CreateDecodingStorage(UrlDataStorage& storage,
                                                                std::shared_ptr<CacheStorage> arrived) const {
  return decoding_storage_factory_ ? decoding_storage_factory_(storage, std::move(arrived)) : nullptr;
}

void UrlManager::PeriodicCleanup() { cache_.CheckSize(); }

void UrlManager::FlushPendingStores() {
  // Each store is written on its own, and a failure is recorded without keeping the next ones from
  // being written.
  RecordStatusCondition(cookies_.SaveIfChanged());
  RecordStatusCondition(visited_.SaveIfChanged());
  RecordStatusCondition(cache_.WriteIndexIfChanged());
}

void UrlManager::OnHousekeeping() {
  housekeeping_timer_.Start(kHousekeepingIntervalMs);
  // Trimming comes before writing, so that the index written in this round already reflects it.
  PeriodicCleanup();
  FlushPendingStores();
  HttpServerRecordList::Get().DropUnneeded();
  FtpServerRecordList::Get().DropUnneeded();
  ForEachServerName([](ServerName& server) {
    for (const auto& [port, state] : server.SecureStates()) state->ExpireClientCertificateChoices(CurrentTimeSeconds());
  });
  // Last, so that references to server names released by the steps above count in this round.
  DropUnusedServerNames();
}

void UrlManager::DropUnusedServerNames() {
  std::erase_if(servers_, [](const auto& entry) {
    ServerName& server = *entry.second;
    // One reference is the table's own. Credentials and secure states live in the server name and
    // would be lost with it, so they keep it in the table even when nobody else does.
    return server.RefCount() == 1 && !server.HasCredentials() && server.SecureStates().empty();
  });
  // Sets the base for the next limit in GetServerName.
  servers_after_drop_ = servers_.size();
}

}  // namespace torvi
