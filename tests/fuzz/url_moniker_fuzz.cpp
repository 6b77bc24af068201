// A stored URL moniker, as a control hands it back to be loaded.
#include "fuzz_support.h"
#include "platform/com/com_runtime.h"
#include "url/url_moniker.h"

using namespace torvi;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::StartEngineOnce();
  platform::IMoniker* moniker = nullptr;
  if (platform::Failed(UrlMonikerCreate(nullptr, nullptr, u"http://example.com/", nullptr, &moniker))) return 0;
  platform::IStream* stream = platform::CreateMemoryStream({data, size});
  // The input may be refused, but a moniker that did load has to be able to save itself.
  if (platform::Succeeded(moniker->Load(stream))) {
    platform::IStream* saved = platform::CreateMemoryStream();
    if (platform::Failed(moniker->Save(saved, true))) __builtin_trap();
    saved->Release();
    char16_t* name = nullptr;
    // The name is the caller's to free, with the allocator that COM prescribes for returned
    // strings.
    if (platform::Succeeded(moniker->GetDisplayName(nullptr, nullptr, &name))) platform::CoTaskMemFree(name);
  }
  stream->Release();
  // The moniker was created before the input was looked at, so it is released whether or not the
  // load succeeded.
  moniker->Release();
  return 0;
}
