#pragma once

#include <memory>

#include "url/mime/mime_decoder.h"
#include "url/mime/mime_parts.h"
#include "url/storage/cache_storage.h"

namespace torvi {

class UrlDataStorage;

/// Takes a message (mail, news, web archive) as it arrives and keeps, in its place, the page that shows it. The
/// parts live in URLs of the message's own context, so their names mean them only to the message.
class MimeDisplayStorage : public CacheStorage {
 public:
  /// `arrived` holds what has come so far: nothing, or the whole of a local file.
  MimeDisplayStorage(UrlDataStorage& url_storage, std::shared_ptr<CacheStorage> arrived);
  ~MimeDisplayStorage() override;

  Status StoreData(ByteView data) override;
  Status SetFinished() override;

  const MimeDecoder* Root() const { return root_.get(); }

 private:
  Status WriteArrivedParts();
  void WriteHead();

  UrlDataStorage& url_storage_;
  MimeTree tree_;
  std::unique_ptr<MimeDecoder> root_;
  MimeDisplayWriter display_;
  bool head_written_ = false;
  bool finished_ = false;
};

/// What UrlManager makes for content of type Mime: null for content that it does not decode.
std::shared_ptr<CacheStorage> CreateMimeDisplayStorage(UrlDataStorage& url_storage,
                                                       std::shared_ptr<CacheStorage> arrived);

}  // namespace torvi
