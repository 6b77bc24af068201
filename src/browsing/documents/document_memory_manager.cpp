#include "browsing/documents/document_memory_manager.h"

#include <algorithm>

#include "browsing/frames_document.h"
#include "foundation/time/clock.h"
#include "images/image_manager.h"
#include "prefs/collections/core_prefs.h"
#include "prefs/collections/network_prefs.h"
#include "url/url_api.h"

namespace torvi {
namespace {

/// When trimming keeps running dry, the URL cache is asked to give way, but not all the time.
constexpr int kFailedTrimsBeforeFlush = 20;
constexpr int kSecondsBetweenFlushes = 20;
constexpr size_t kRoomForNewDocument = 400 * 1024;

bool IsCacheEnabled(CorePref cache) {
  return NetworkPrefs::Get().Boolean(NetworkPref::AutomaticRamCache) || CorePrefs::Get().Boolean(cache);
}

size_t KilobytesOf(CorePref pref) { return static_cast<size_t>(std::max(CorePrefs::Get().Integer(pref), 0)) * 1024; }

}  // namespace

void DocumentMemoryManager::SetLimit(size_t bytes) {
  limit_ = bytes;
  ApplyLimit();
}

void DocumentMemoryManager::SetImageCacheSize(size_t bytes) {
  image_cache_size_ = IsCacheEnabled(CorePref::CacheFigs) ? bytes : 0;
  if (ImageManager* images = ImageManager::TryGet()) images->SetCacheSize(image_cache_size_);
}

void DocumentMemoryManager::Add(FramesDocument& document) {
  Remove(document);
  cached_.push_back(&document);
}

void DocumentMemoryManager::Remove(FramesDocument& document) {
  cached_.remove(&document);
  holding_.remove(&document);
}

bool DocumentMemoryManager::Trim(size_t size) {
  if (std::exchange(trimming_, true)) return false;
  const size_t target = GetTotal() - std::min(size, GetTotal());
  bool freed = false;
  // Freeing one document can destroy or cache others, so each is set aside before it is asked.
  const Status status = TrapFrame::Run([&] {
    while (GetTotal() > target && !cached_.empty()) {
      FramesDocument& document = *cached_.front();
      document.Free(FreeExtent::Layout);
      if (GetTotal() <= target) return;
      holding_.splice(holding_.end(), cached_, std::ranges::find(cached_, &document));
      if (!document.Free(FreeExtent::Everything)) continue;
      holding_.remove(&document);
      freed = true;
    }
  });
  cached_.splice(cached_.end(), holding_);
  trimming_ = false;
  if (GetTotal() > target || IsError(status)) NoteFailedTrim();
  return freed;
}

// The document that is shown stays whole until the new one replaces it: without its layout the view would be blank
// while the new page loads, and for good when the address gives a download instead.
void DocumentMemoryManager::MakeRoomForNewDocument() { Trim(kRoomForNewDocument); }

void DocumentMemoryManager::NoteFailedTrim() {
  const int64_t now = CurrentTimeSeconds();
  if (failed_trims_++ <= kFailedTrimsBeforeFlush || now - last_flush_seconds_ <= kSecondsBetweenFlushes) return;
  failed_trims_ = 0;
  last_flush_seconds_ = now;
  UrlApi::PeriodicCleanup();
}

void DocumentMemoryManager::ApplyLimit() {
  if (!IsCacheEnabled(CorePref::CacheDocs)) {
    Trim(kEverything);
  } else if (GetTotal() > limit_) {
    Trim(GetTotal() - limit_);
  }
}

DocumentMemoryModule::DocumentMemoryModule() {
  manager_.SetLimit(KilobytesOf(CorePref::DocumentCacheSize));
  manager_.SetImageCacheSize(KilobytesOf(CorePref::FigureCacheSize));
}

bool DocumentMemoryModule::FreeCachedData(bool top_level) {
  return top_level && manager_.Trim(DocumentMemoryManager::kEverything);
}

}  // namespace torvi
