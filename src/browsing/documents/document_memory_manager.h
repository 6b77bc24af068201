#pragma once

#include <cstddef>
#include <cstdint>
#include <list>

#include "document/document_memory_account.h"
#include "foundation/core/engine_module.h"
#include "foundation/singleton.h"

namespace torvi {

class FramesDocument;

/// Keeps the account of the memory that documents hold, and frees those that are only kept in history, oldest first.
class DocumentMemoryManager : public Singleton<DocumentMemoryManager>, public DocumentMemoryAccount {
 public:
  /// Pass to Trim to free every cached document.
  static constexpr size_t kEverything = SIZE_MAX;

  size_t GetLimit() const { return limit_; }
  void SetLimit(size_t bytes);
  size_t GetImageCacheSize() const { return image_cache_size_; }
  void SetImageCacheSize(size_t bytes);

  /// The document stopped being shown.
  void Add(FramesDocument& document);
  /// The document is shown again, or goes away.
  void Remove(FramesDocument& document);

  /// Frees cached documents until the total has fallen by `size`. True when one was freed entirely.
  bool Trim(size_t size);
  /// Before a new document is opened, frees 400 KB of the cached documents, whatever the limit.
  void MakeRoomForNewDocument();
  void ApplyLimit() override;

 private:
  void NoteFailedTrim();

  std::list<FramesDocument*> cached_;
  std::list<FramesDocument*> holding_;  ///< Documents that refused during the running Trim.
  size_t limit_ = 0;
  size_t image_cache_size_ = 0;
  int failed_trims_ = 0;
  int64_t last_flush_seconds_ = 0;
  bool trimming_ = false;
};

/// Owns the DocumentMemoryManager and gives it the limits of the preferences. It starts after the images' module.
class DocumentMemoryModule final : public EngineModule {
 public:
  DocumentMemoryModule();
  bool FreeCachedData(bool top_level) override;

 private:
  DocumentMemoryManager manager_;
};

}  // namespace torvi
