#include "url/mime/mime_display_storage.h"

#include <array>

#include "foundation/core/status_condition.h"
#include "foundation/strings/ascii.h"
#include "network/names/scheme_table.h"
#include "prefs/collections/display_prefs.h"
#include "prefs/collections/file_prefs.h"
#include "url/mime/mime_parts.h"
#include "url/mime/multipart_response_storage.h"
#include "url/names/typed_address.h"
#include "url/storage/url_data_storage.h"
#include "url/url_manager.h"
#include "url/url_rep.h"

namespace torvi {
namespace {

constexpr size_t kReadBlock = 16 * 1024;

ParameterList RootHeaders(const UrlDataStorage& url_storage) {
  ParameterList headers;
  const Url url = url_storage.GetUrl();
  const MimeTypeCode code = MimeTypeCodeOf(url_storage.Response().mime_type);
  const bool is_multipart =
      code == MimeTypeCode::Multipart || code == MimeTypeCode::Alternative || code == MimeTypeCode::Related;
  const std::optional<NarrowString> content_type = url.GetResponseHeader("Content-Type");
  // A file, and a message of any kind, hold their own header block; a server sends that of a multipart body in its
  // response headers instead.
  if (!is_multipart || url.GetScheme() == SchemeType::File || !content_type) {
    headers.Add("Content-Type", "message/rfc822");
  } else {
    headers.Add("Content-Type", *content_type);
  }
  return headers;
}

const MimeDecoder& MessageOf(const MimeDecoder& root) {
  const auto* message = dynamic_cast<const MimeContainerDecoder*>(&root);
  if (root.TypeCode() == MimeTypeCode::Message && message && !message->Children().empty())
    return *message->Children().front();
  return root;
}

}  // namespace

MimeDisplayStorage::MimeDisplayStorage(UrlDataStorage& url_storage, std::shared_ptr<CacheStorage> arrived)
    : url_storage_(url_storage) {
  UrlRep& rep = *url_storage.GetUrl().GetRep();
  tree_.message_url = url_storage.GetUrl();
  const SchemeType scheme = url_storage.GetUrl().GetScheme();
  tree_.context_id = UrlManager::Get().NewContextId(IsHttpScheme(scheme) || scheme == SchemeType::Ftp);
  rep.SetPartsContextId(tree_.context_id);
  url_storage.Response().charset = "utf-8";
  // The user's encoding is what text that names no charset of its own is read in.
  tree_.default_charset =
      DisplayPrefs::Get().Latin1(DisplayStringPref::ForceEncoding, url_storage.GetUrl().UniHostName());
  root_ = CreateMimeDecoder(RootHeaders(url_storage), tree_, nullptr);
  if (!arrived) return;
  std::array<uint8_t, kReadBlock> block;
  for (uint64_t offset = 0; const size_t size = arrived->Read(offset, block); offset += size)
    RaiseIfError(StoreData(ByteView(block).first(size)));
  if (arrived->IsFinished()) RaiseIfError(SetFinished());
}

MimeDisplayStorage::~MimeDisplayStorage() = default;

Status MimeDisplayStorage::StoreData(ByteView data) {
  if (finished_) return STATUS_OK;
  RETURN_IF_ERROR(TrapFrame::Run([&] { root_->LoadData(AsText(data)); }));
  return WriteArrivedParts();
}

Status MimeDisplayStorage::SetFinished() {
  if (!finished_) {
    RETURN_IF_ERROR(TrapFrame::Run([&] { root_->FinishLoading(); }));
    finished_ = true;
    RETURN_IF_ERROR(WriteArrivedParts());
  }
  return CacheStorage::SetFinished();
}

// The page grows as the message arrives: each part is shown once it has come whole, after those before it, and the
// list of attachments closes the page at the end.
Status MimeDisplayStorage::WriteArrivedParts() {
  if (!head_written_) {
    // The title is the message's subject, which its own header block gives.
    const bool knows_subject = root_->TypeCode() != MimeTypeCode::Message || &MessageOf(*root_) != root_.get();
    if (!finished_ && !knows_subject) return STATUS_OK;
    WriteHead();
  }
  const Status status = TrapFrame::Run([&] { root_->Display(display_); });
  if (IsError(status)) return status;
  if (finished_) display_.Write("</body></html>\r\n");
  const NarrowString written = display_.TakeText();
  return written.empty() ? STATUS_OK : CacheStorage::StoreData(AsBytes(written));
}

void MimeDisplayStorage::WriteHead() {
  head_written_ = true;
  display_.Write("<!DOCTYPE html>\r\n<html><head><meta charset=\"utf-8\">\r\n<title>");
  display_.WriteEscaped(WideView(DecodeEncodedWords(MessageOf(*root_).Headers().GetValue("Subject"))));
  display_.Write("</title>\r\n<link rel=\"stylesheet\" href=\"");
  display_.WriteEscaped(FileUrlText(FilePrefs::Get().GetFile(FilePref::MimeStyle)));
  display_.Write("\">\r\n</head>\r\n<body>\r\n");
  // What the URL holds from now on is the page, which a document can show while the rest comes.
  url_storage_.Response().content_type = ContentType::Html;
}

std::shared_ptr<CacheStorage> CreateMimeDisplayStorage(UrlDataStorage& url_storage,
                                                       std::shared_ptr<CacheStorage> arrived) {
  std::shared_ptr<CacheStorage> storage;
  const Status status = TrapFrame::Run([&] {
    if (url_storage.Response().content_type != ContentType::Multipart) {
      storage = std::make_shared<MimeDisplayStorage>(url_storage, std::move(arrived));
      return;
    }
    const NarrowString content_type = url_storage.GetUrl().GetResponseHeader("Content-Type").value_or("");
    const NarrowString boundary =
        ToUtf8(ParameterList::Parse(content_type, kSemicolonParameters).GetDecodedValue("boundary"));
    auto parts = std::make_shared<MultipartResponseStorage>(url_storage, content_type, boundary);
    if (arrived) {
      std::array<uint8_t, kReadBlock> block;
      for (uint64_t offset = 0; const size_t size = arrived->Read(offset, block); offset += size)
        RaiseIfError(parts->StoreData(ByteView(block).first(size)));
      if (arrived->IsFinished()) RaiseIfError(parts->SetFinished());
    }
    storage = std::move(parts);
  });
  RecordStatusCondition(status);
  return IsOk(status) ? storage : nullptr;
}

}  // namespace torvi
