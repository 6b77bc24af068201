#pragma once

#include <bitset>
#include <memory>

#include "foundation/containers/ref.h"
#include "network/headers/header_list.h"
#include "network/server_name.h"
#include "url/names/url_name.h"
#include "url/storage/cache_entry.h"

namespace torvi {

class UploadElement;
class UrlDataStorage;

/// What the user of a URL has said about its request. It outlives the data, so that a form can be sent again.
struct UrlRequestData {
  HttpMethod method = HttpMethod::Get;
  std::shared_ptr<UploadElement> body;
  NarrowString content_type;
  HeaderList headers;
  WideString mail_subject;
  WideString mail_body;
};

/// What all Url handles of one resource share. It lives while a handle does, and longer while the cache keeps its
/// data; it is in the cache's list exactly while it has a storage.
class UrlRep final : public CacheEntry {
 public:
  UrlRep(UrlName name, ServerName* server, uint32_t context_id);

  UrlRep* AsUrlRep() override { return this; }

  void AddRef() { ++references_; }
  void Release();
  bool IsReferenced() const { return references_ > 0; }
  void AddUse() { ++uses_; }
  void RemoveUse() { --uses_; }
  bool IsInUse() const { return uses_ > 0; }

  UrlId Id() const { return id_; }
  const UrlName& Name() const { return name_; }
  ServerName* Server() const { return server_.get(); }
  uint32_t ContextId() const { return context_id_; }
  /// The context of the MIME parts that this URL's own data show; 0 when they show none.
  uint32_t PartsContextId() const { return parts_context_id_; }
  void SetPartsContextId(uint32_t context_id) { parts_context_id_ = context_id; }
  /// The context of the "cid:" names that this URL's data use: that of the multipart/mixed response which brought
  /// them, whose parts that name themselves by Content-Id it holds; 0 when the data came otherwise.
  uint32_t ContentIdContextId() const { return content_id_context_id_; }
  void SetContentIdContextId(uint32_t context_id) { content_id_context_id_ = context_id; }
  bool HasMark(UrlMark mark) const { return marks_[static_cast<size_t>(mark)]; }
  void SetMark(UrlMark mark, bool on) { marks_[static_cast<size_t>(mark)] = on; }
  std::bitset<32> Marks() const { return marks_; }
  void SetMarks(std::bitset<32> marks) { marks_ = marks; }

  /// The charset that the referring page suggests.
  const NarrowString& CharsetHint() const { return charset_hint_; }
  void SetCharsetHint(std::string_view charset) { charset_hint_ = charset; }

  const UrlRequestData& Request() const;
  UrlRequestData& EditRequest();
  /// Whether anything was said about the request.
  bool HasRequestData() const { return request_ != nullptr; }

  /// Null while nothing is stored. Data that the cache keeps for a held URL in its compact form come back first.
  UrlDataStorage* Storage() const;
  UrlDataStorage& EnsureDataStorage();
  /// Deletes the storage. The caller holds a handle.
  void DetachStorage();
  /// The cache has taken the storage's settled data into an entry of its own, which gives them back when they are
  /// asked for. The caller holds a handle.
  void LendStorageToCache();
  /// Takes back the storage that the cache keeps for this URL, if it keeps one.
  void TakeBackLentStorage();
  /// The cache has dropped the entry that kept this URL's storage.
  void ForgetLentStorage() { storage_lent_ = false; }

 private:
  ~UrlRep();

  const UrlId id_;
  const UrlName name_;
  const Ref<ServerName> server_;
  const uint32_t context_id_;
  uint32_t parts_context_id_ = 0;
  uint32_t content_id_context_id_ = 0;
  int references_ = 0;
  int uses_ = 0;
  std::bitset<32> marks_;
  NarrowString charset_hint_;
  std::unique_ptr<UrlRequestData> request_;
  std::unique_ptr<UrlDataStorage> storage_;
  bool storage_lent_ = false;
};

}  // namespace torvi
