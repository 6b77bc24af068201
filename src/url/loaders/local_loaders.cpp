/*
 * Fills the storage from sources that need no network: a file or folder on disk, the text of the
 * address itself, or a page made in the program. Each Load does its work in a single call. A step
 * may end the load and clear `storage_`, so it is tested before the next.
 */
#include "url/loaders/local_loaders.h"

#include <algorithm>

#include "foundation/strings/ascii.h"
#include "network/names/url_escape.h"
#include "text/encodings/base64.h"
#include "url/pages/folder_listing_page.h"
#include "url/pages/internal_page_dispatcher.h"
#include "url/url_file_errors.h"

namespace torvi {

// Decoding comes first: "/C:/a%20b" gives "\C:\a b", and an encoded slash becomes a backslash too.
// The result is empty for another scheme or host, and for a path with a null character, which
// would end the path early.
WideString DevicePathOfFileUrl(const Url& url) {
  if (url.GetScheme() != SchemeType::File || url.HostName() != "localhost") return {};
  WideString path = FromUtf8OrLatin1(PercentDecode(url.Path()));
  std::ranges::replace(path, u'/', u'\\');
  return path.find(u'\0') == path.npos ? path : WideString();
}

void FileLoader::Load() {
  const WideString path = DevicePathOfFileUrl(url_);
  FileObject file(path);
  if (file.IsFolder()) return RaiseIfError(FolderListingPage(url_, ListLocalFolder(path)).Generate());
  if (const Status status = file.Open(FILE_READ); IsError(status))
    return storage_->FailLoading(StatusToPlatformError(status, url_, u"Open"));
  const uint64_t size = file.GetLength();
  // The storage is given the file itself, so no ReceiveData follows.
  storage_->BeginResponse({.content_length = size, .last_modified = file.GetLastModified()},
                          std::make_shared<CacheStorage>(path, size, CacheStorage::FileOwner::User));
  if (storage_) storage_->FinishLoading();
}

void DataLoader::Load() {
  const std::string_view text = url_.PathAndQuery();
  // Only the first comma separates; later ones belong to the data.
  const size_t comma = text.find(',');
  if (comma == text.npos) return storage_->FailLoading(UrlError::IllegalAddress);
  const NarrowString header = PercentDecode(text.substr(0, comma));
  NarrowString bytes = PercentDecode(text.substr(comma + 1));
  if (ParameterList::Parse(header, kSemicolonParameters).Has("base64")) {
    NarrowString letters = std::exchange(bytes, {});
    std::erase_if(letters, [](char c) { return IsAsciiSpace(CodeUnit(c)); });
    // Restores left-out padding, counted after the spaces are gone: 6 letters get two '=', 8 get
    // none.
    letters.append((4 - letters.size() % 4) % 4, '=');
    Base64Decode(letters, bytes);
  }
  UrlResponse response{.content_length = bytes.size()};
  response.SetMimeType(header);
  if (response.mime_type.empty()) response.SetMimeType("text/plain");
  storage_->BeginResponse(std::move(response));
  if (storage_) storage_->ReceiveData(AsBytes(bytes));
  if (storage_) storage_->FinishLoading();
}

void InternalLoader::Load() {
  const Status status = InternalPageDispatcher::Get().Generate(url_);
  if (!storage_) return;
  if (IsError(status))
    return storage_->FailLoading(status == STATUS_NOT_FOUND ? UrlError::IllegalAddress : UrlError::Internal);
  // Success without a response begun means that no page was written for the address.
  storage_->IsAwaitingResponse() ? storage_->FailLoading(UrlError::IllegalAddress) : storage_->FinishLoading();
}

}  // namespace torvi
