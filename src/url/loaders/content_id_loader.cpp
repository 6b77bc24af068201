#include "url/loaders/content_id_loader.h"

#include "url/url_manager.h"

namespace torvi {

void ContentIdLoader::Load() {
  const uint32_t context = url_.ContextId();
  if (context == 0 || !UrlManager::Get().IsFillingContext(context))
    return storage_->FailLoading(UrlError::FileNotFound);
  waiting_ = true;
}

}  // namespace torvi
