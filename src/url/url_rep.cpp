#include "url/url_rep.h"

#include <utility>

#include "url/storage/url_data_storage.h"
#include "url/url_manager.h"

namespace torvi {
namespace {

UrlId last_url_id = 0;

}  // namespace

UrlRep::UrlRep(UrlName name, ServerName* server, uint32_t context_id)
    : id_(++last_url_id), name_(std::move(name)), server_(server), context_id_(context_id) {}

UrlRep::~UrlRep() {
  if (UrlManager* manager = UrlManager::TryGet()) manager->RemoveFromTable(*this);
}

void UrlRep::Release() {
  if (--references_ > 0) return;
  // The entry would outlive the URL with the marks and hint it had when it took the data; the URL takes them back
  // instead, and the cache makes an entry of it as of any URL that nobody holds. Meanwhile it holds itself.
  if (storage_lent_) {
    ++references_;
    TakeBackLentStorage();
    --references_;
  }
  if (!storage_ || HasMark(UrlMark::Unique)) delete this;
}

const UrlRequestData& UrlRep::Request() const {
  static const UrlRequestData kPlainGet;
  return request_ ? *request_ : kPlainGet;
}

UrlRequestData& UrlRep::EditRequest() {
  if (!request_) request_ = std::make_unique<UrlRequestData>();
  return *request_;
}

UrlDataStorage* UrlRep::Storage() const {
  // A rep is never made const; the storage that comes back is the one it had.
  const_cast<UrlRep*>(this)->TakeBackLentStorage();
  return storage_.get();
}

void UrlRep::TakeBackLentStorage() {
  if (!std::exchange(storage_lent_, false)) return;
  // Without memory for it, the data count as gone from the cache, and are loaded again when needed.
  if (UrlManager* manager = UrlManager::TryGet())
    IgnoreStatus(TrapFrame::Run([&] { manager->Cache().GiveBackLentStorage(*this); }));
}

UrlDataStorage& UrlRep::EnsureDataStorage() {
  TakeBackLentStorage();
  if (!storage_) {
    storage_ = std::make_unique<UrlDataStorage>(*this);
    storage_->Touch();
  }
  return *storage_;
}

void UrlRep::DetachStorage() {
  Unlink();
  storage_.reset();
  for (UrlMark mark : {UrlMark::Generated, UrlMark::DirectoryListing, UrlMark::SentCredentials}) SetMark(mark, false);
}

void UrlRep::LendStorageToCache() {
  Unlink();
  storage_.reset();
  storage_lent_ = true;
}

}  // namespace torvi
