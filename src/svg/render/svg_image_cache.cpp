/*
 * Keeps render jobs in a list searched linearly by document address. Find and Store move the entry
 * they hit to the front, which leaves the stalest at the back for Trim. The list owns the jobs, so
 * a returned pointer lasts only until its job is replaced or its entry erased.
 */
#include "svg/render/svg_image_cache.h"

#include <algorithm>

#include "svg/render/svg_canvas.h"
#include "svg/render/svg_render_job.h"

namespace torvi {

// Defined where SvgRenderJob is complete, since destroying the list deletes the jobs.
SvgImageCache::SvgImageCache() = default;
SvgImageCache::~SvgImageCache() = default;

uint64_t SvgImageCache::GetCost(const SvgRenderJob* job) {
  if (!job) return 0;
  const SvgCanvas* canvas = job->canvas();
  if (!canvas || !canvas->HasTarget()) return kEntryCost;
  const Rect target = canvas->target_rect();
  // Widened before multiplying, so large sides cannot overflow int: 100 by 50 pixels cost 4 * 100
  // * 50 + 1024 = 21024.
  return uint64_t{4} * static_cast<uint64_t>(std::max(target.width, 0)) *
             static_cast<uint64_t>(std::max(target.height, 0)) +
         kEntryCost;
}

std::list<SvgImageCache::Entry>::iterator SvgImageCache::Lookup(const SvgDocumentContext& document) {
  const auto found = std::ranges::find(entries_, &document, &Entry::document);
  // Splicing relinks the node, so `found` stays valid.
  if (found != entries_.end()) entries_.splice(entries_.begin(), entries_, found);
  return found;
}

SvgRenderJob* SvgImageCache::Find(const SvgDocumentContext& document) {
  const auto found = Lookup(document);
  return found == entries_.end() ? nullptr : found->job.get();
}

SvgRenderJob* SvgImageCache::Peek(const SvgDocumentContext& document) const {
  const auto found = std::ranges::find(entries_, &document, &Entry::document);
  return found == entries_.end() ? nullptr : found->job.get();
}

void SvgImageCache::Trim() {
  uint64_t cost = 0;
  for (const Entry& entry : entries_) cost += GetCost(entry.job.get());
  // At most one entry goes, so the cost may still be over the limit afterwards.
  if (!entries_.empty() && (entries_.size() >= kMaxEntries || cost >= kMaxCost)) entries_.pop_back();
}

SvgRenderJob* SvgImageCache::Store(const SvgDocumentContext& document, std::unique_ptr<SvgRenderJob> job) {
  auto found = Lookup(document);
  if (found == entries_.end()) {
    // Trimming before the insertion keeps the new entry from being the one dropped.
    Trim();
    entries_.push_front({&document, nullptr});
    found = entries_.begin();
  }
  found->job = std::move(job);
  return found->job.get();
}

void SvgImageCache::Remove(const SvgDocumentContext& document) {
  const auto found = std::ranges::find(entries_, &document, &Entry::document);
  if (found != entries_.end()) entries_.erase(found);
}

void SvgImageCache::Clear() { entries_.clear(); }

bool SvgImageCache::HasJobBetweenSlices() const {
  // An entry's job is null if Store was given null.
  return std::ranges::any_of(entries_, [](const Entry& entry) { return entry.job && entry.job->IsBetweenSlices(); });
}

}  // namespace torvi
