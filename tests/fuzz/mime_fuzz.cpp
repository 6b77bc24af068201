// A mail or news message, or a web archive, read in pieces as a file of the device, and shown as its page.
#include "fuzz_support.h"
#include "stored_data.h"
#include "url/mime/mime_display_storage.h"
#include "url/storage/url_data_storage.h"
#include "url/url_api.h"
#include "url/url_rep.h"

using namespace torvi;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartEngineOnce();
  const fuzz::Pieces input(data, size, 64);
  const Url message = UrlApi::GetUrlNarrow("file:///fuzz/message.eml", true);
  UrlDataStorage& url_storage = message.GetRep()->EnsureDataStorage();
  url_storage.Response().SetMimeType("message/rfc822");
  std::shared_ptr<CacheStorage> storage = CreateMimeDisplayStorage(url_storage, nullptr);
  if (!storage) return 0;
  bool failed = false;
  input.Each([&](std::string_view piece, bool) {
    if (!failed) failed = IsError(storage->StoreData(AsBytes(piece)));
  });
  if (!failed && IsOk(storage->SetFinished())) fuzz::ReadAll(*storage);
  fuzz::RunCacheHousekeeping();
  return 0;
}
