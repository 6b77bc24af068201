/*
 * Serves URLs of registered schemes with text that the user interface writes. Load() files the
 * loader under a new stream handle and sends that handle with the request; the answers come back
 * through Find() to Write(), Finish() or Abort().
 */
#include "embedding/services/scheme_streams.h"

#include "browsing/tab.h"
#include "embedding/core/zupo_instance.h"
#include "embedding/services/instance_services.h"
#include "url/url_manager.h"

namespace torvi {

void SchemeLoader::Load() {
  ZupoInstance& instance = ZupoInstance::Get();
  const MessageHandler* const handler = RequestingHandler();
  const ZupoSchemeRequest request{instance.Services().streams.Add(*this), url_.UniName(),
                                  FromLatin1(url_.SchemeName())};
  // When nobody takes the request, no answer will come, so the load fails now.
  if (!instance.Raise(ZUPO_EVENT_SCHEME_REQUEST, instance.HandleOf(handler ? handler->GetTab() : nullptr), request))
    Abort();
}

void SchemeLoader::Write(WideView text) {
  // The response header goes out once, before the first data.
  if (storage_ && !std::exchange(has_responded_, true)) {
    UrlResponse response;
    response.SetMimeType(content_type_);
    response.charset = "utf-8";
    storage_->BeginResponse(std::move(response));
  }
  if (storage_ && !text.empty()) storage_->ReceiveData(AsBytes(ToUtf8(text)));
}

void SchemeLoader::Finish() {
  // Begins the response if nothing was written, so that an empty document also has its header.
  Write({});
  if (storage_) storage_->FinishLoading();
}

void SchemeLoader::Abort() {
  if (storage_) storage_->FailLoading(UrlError::UnknownScheme);
}

void SchemeStreams::RegisterScheme(std::string_view name) {
  UrlManager& urls = UrlManager::Get();
  const SchemeType type = urls.RegisterSchemeName(name);
  // A type that already has a loader keeps it, so registering a name twice changes nothing.
  if (type == SchemeType::None || type == SchemeType::Javascript || urls.HasLoader(type)) return;
  urls.RegisterLoader(type, [](UrlDataStorage& storage) { return MakeComm<SchemeLoader>(storage); });
}

ZupoStream SchemeStreams::Add(SchemeLoader& loader) {
  // Entries whose loader has gone are cleared here, at the next load.
  std::erase_if(loaders_, [](const auto& each) { return !each.second; });
  return loaders_.emplace(NewHandle<ZupoStream>(), &loader).first->first;
}

SchemeLoader* SchemeStreams::Find(ZupoStream stream) const {
  const auto found = loaders_.find(stream);
  return found != loaders_.end() && found->second && found->second->IsOpen() ? found->second.get() : nullptr;
}

}  // namespace torvi
