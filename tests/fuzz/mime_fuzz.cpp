// A mail or news message, or a web archive, read in pieces as a file of the device, and shown as its page.
#include "foundation/core/message_loop.h"
#include "fuzz_support.h"
#include "network/mime/mime_display_storage.h"
#include "url/storage/url_data_storage.h"
#include "url/url_api.h"
#include "url/url_manager.h"
#include "url/url_rep.h"

using namespace torvi;

namespace {

/// Reads everything a storage holds, so that what it wrote is touched.
void ReadAll(CacheStorage& storage) {
  std::array<uint8_t, 4096> block;
  for (uint64_t offset = 0; const size_t size = storage.Read(offset, block); offset += size) {
    for (volatile uint8_t byte : std::span(block).first(size)) (void)byte;
  }
}

}  // namespace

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
  if (!failed && IsOk(storage->SetFinished())) ReadAll(*storage);
  // The browser's housekeeping keeps the memory cache in bounds; here it runs after every message.
  RunDueMessages();
  UrlManager::Get().PeriodicCleanup();
  return 0;
}
