#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>

namespace torvi {

class SvgDocumentContext;
class SvgRenderJob;

/// The render jobs of the SVG documents shown, one for each, the most recently used first. Before a document is
/// added the least recently used one goes when there are 24 already, or when they hold 40 MiB of pixels or more; so a
/// single job larger than that stays until it is the oldest at such a moment.
class SvgImageCache {
 public:
  static constexpr size_t kMaxEntries = 24;
  static constexpr uint64_t kMaxCost = 0x2800000;
  /// What an entry costs beside its pixels.
  static constexpr uint64_t kEntryCost = 1024;

  SvgImageCache();
  SvgImageCache(const SvgImageCache&) = delete;
  SvgImageCache& operator=(const SvgImageCache&) = delete;
  ~SvgImageCache();

  /// The document's job, which becomes the most recently used; null when there is none.
  SvgRenderJob* Find(const SvgDocumentContext& document);
  /// The same, leaving the order alone.
  SvgRenderJob* Peek(const SvgDocumentContext& document) const;
  /// The job becomes the document's, replacing and deleting the one it had.
  SvgRenderJob* Store(const SvgDocumentContext& document, std::unique_ptr<SvgRenderJob> job);
  void Remove(const SvgDocumentContext& document);
  void Clear();
  bool IsEmpty() const { return entries_.empty(); }
  /// Some job renders in slices and waits for its next one.
  bool HasJobBetweenSlices() const;
  size_t size() const { return entries_.size(); }

  /// The pixels of the job's canvas, and the entry.
  static uint64_t GetCost(const SvgRenderJob* job);

 private:
  struct Entry {
    const SvgDocumentContext* document;
    std::unique_ptr<SvgRenderJob> job;
  };

  std::list<Entry>::iterator Lookup(const SvgDocumentContext& document);
  void Trim();

  std::list<Entry> entries_;
};

}  // namespace torvi
