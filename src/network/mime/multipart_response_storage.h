#pragma once

#include <memory>

#include "network/mime/transfer_decoding.h"
#include "url/storage/cache_storage.h"

namespace torvi {

class UrlDataStorage;

/// A response whose parts replace each other as they come (multipart/x-mixed-replace, server push; also
/// multipart/mixed). Each part gets a storage of its own; a reader gets the part that is current when it starts and
/// keeps it, and the URL's handlers hear MSG_URL_NEXT_PART when a part is complete and another one follows.
class MultipartResponseStorage : public CacheStorage {
 public:
  /// `boundary` may be empty: the first line that begins with "--" names it then.
  MultipartResponseStorage(UrlDataStorage& url_storage, std::string_view boundary);

  Status StoreData(ByteView data) override;
  Status SetFinished() override;
  std::shared_ptr<CacheStorage> CurrentPart() const override { return current_; }

  int PartCount() const { return part_count_; }

 private:
  enum class Scan { Preamble, Headers, Body, Epilogue };

  Status Parse(bool final);
  Status HandleLine(std::string_view line);
  /// Nothing, a boundary line, or the final one.
  enum class LineKind { Other, Boundary, Final };
  LineKind KindOf(std::string_view text);
  void StartPart();
  Status DeliverBody(std::string_view bytes);
  Status FinishPart();

  UrlDataStorage& url_storage_;
  NarrowString boundary_;
  Scan scan_ = Scan::Preamble;
  NarrowString pending_;
  NarrowString header_block_;
  /// The line end after the last body line: it belongs to the part only when no boundary line follows.
  NarrowString held_line_end_;
  TransferDecoder transfer_;
  std::shared_ptr<CacheStorage> current_;
  /// The part that is being written; readers see it once its headers are in.
  bool writing_part_ = false;
  int part_count_ = 0;
};

}  // namespace torvi
