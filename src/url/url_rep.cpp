#include "url/url_rep.h"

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
  if (--references_ == 0 && (!storage_ || HasMark(UrlMark::Unique))) delete this;
}

const UrlRequestData& UrlRep::Request() const {
  static const UrlRequestData kPlainGet;
  return request_ ? *request_ : kPlainGet;
}

UrlRequestData& UrlRep::EditRequest() {
  if (!request_) request_ = std::make_unique<UrlRequestData>();
  return *request_;
}

UrlDataStorage& UrlRep::EnsureDataStorage() {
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

}  // namespace torvi
