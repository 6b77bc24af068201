#pragma once

#include <deque>
#include <memory>

#include "network/content_decoder.h"
#include "network/server_name.h"
#include "url/mime/transfer_decoding.h"
#include "url/storage/cache_storage.h"
#include "url/url.h"

namespace torvi {

class ParameterList;
class UrlDataStorage;

/// A response whose parts replace each other as they come (multipart/x-mixed-replace, server push; also
/// multipart/mixed). Each part gets a storage of its own, and the URL's handlers hear MSG_URL_NEXT_PART when another
/// part follows. Readers take the parts in turn: a new reader gets the oldest part that no reader has taken yet, so
/// that parts which arrive together are each read, and once all are taken, the latest. The URL's type is that of the
/// part whose turn it is.
///
/// A part of multipart/mixed that names an address of the response's own origin by Content-Location is loaded into
/// that URL instead, so that one response can fill several URLs; a URL that is loaded, or loading from elsewhere,
/// keeps what it has, and the part is dropped. What the response's own page loads from the server waits until the
/// response has ended, for it may bring those data. A part that names itself by Content-Id fills that "cid:" URL
/// (or, with a Content-Location too, makes it lead there), which only the pages that this response brought find; their
/// loads of such a name wait for its part while the response arrives.
class MultipartResponseStorage : public CacheStorage {
 public:
  /// `content_type` is the response's Content-Type value. `boundary` may be empty: the first line that begins with
  /// "--" names it then.
  MultipartResponseStorage(UrlDataStorage& url_storage, std::string_view content_type, std::string_view boundary);
  ~MultipartResponseStorage() override;

  Status StoreData(ByteView data) override;
  Status SetFinished() override;
  std::shared_ptr<CacheStorage> CurrentPart() const override { return current_; }
  std::shared_ptr<CacheStorage> TakePartForReader() override;

 private:
  enum class Scan { Preamble, Headers, Body, Epilogue };
  /// Where the body of the part that is read now goes.
  enum class Sink { None, Part, NamedUrl };

  Status Parse(bool final);
  Status HandleLine(std::string_view line);
  /// Nothing, a boundary line, or the final one.
  enum class LineKind { Other, Boundary, Final };
  LineKind KindOf(std::string_view text);
  void StartPart();
  /// The URL of the response's origin that the part names for itself; empty when it names none that it may fill.
  Url NamedUrlOf(const ParameterList& headers) const;
  /// The "cid:" URL of this response that the part names for itself; empty when it names none.
  Url ContentIdUrlOf(const ParameterList& headers) const;
  void StartNamedPart(const Url& url, const ParameterList& headers);
  void StartListedPart(const ParameterList& headers);
  /// Gives the URL the type of the part that the next reader gets.
  void ShowTypeOfNextPart();
  Status DeliverBody(std::string_view bytes);
  /// Turns `bytes`, the transfer-decoded body, into the part's content: false for data that its Content-Encoding
  /// does not account for, also when the part has `ended` before its coded stream did.
  bool DecodeContent(NarrowString& bytes, bool ended);
  Status FinishPart();
  /// A named URL that was not filled to the end is left as a failed load, never as a complete one.
  void AbandonNamedPart();
  /// The loads that waited for this response go on.
  void EndMixedResponse();

  UrlDataStorage& url_storage_;
  /// A multipart/mixed response of a server, whose parts may fill its URLs.
  const bool mixed_;
  NarrowString boundary_;
  Scan scan_ = Scan::Preamble;
  Sink sink_ = Sink::None;
  NarrowString pending_;
  NarrowString header_block_;
  /// The line end after the last body line: it belongs to the part only when no boundary line follows.
  NarrowString held_line_end_;
  TransferDecoder transfer_;
  /// For a part that names a Content-Encoding of its own.
  std::unique_ptr<ContentDecoder> content_decoder_;
  std::shared_ptr<CacheStorage> current_;
  NarrowString current_type_;
  struct UnreadPart {
    std::shared_ptr<CacheStorage> data;
    NarrowString type;
  };
  /// Oldest first.
  std::deque<UnreadPart> unread_;
  Url named_url_;
  /// The load broke off, so what is left is not trusted to fill URLs.
  bool broken_ = false;
  /// Of a multipart/mixed response, until it has ended.
  Ref<ServerName> mixed_server_;
  /// Of a multipart/mixed response: where the URLs of the Content-Id names of its parts are.
  uint32_t content_id_context_ = 0;
  int part_count_ = 0;
};

}  // namespace torvi
