#include "url/storage/visited_links.h"

#include <algorithm>

#include "foundation/time/clock.h"
#include "prefs/collections/network_prefs.h"
#include "url/storage/state_file.h"

namespace torvi {
namespace {

constexpr size_t kMaxLinks = 5000;
constexpr size_t kMaxNameLength = 2048;

enum Tag : uint32_t { kLinkRecord = 2, kName = 3, kVisited = 4 };

constexpr uint32_t kFileVersion = 0x00020000;

StateFile File() { return {u"vlink4.dat", Folder::Home, kFileVersion}; }

bool HasExpired(int64_t visit) { return CurrentTimeSeconds() - visit >= NetworkPrefs::Get().GetVisitedLinkExpiry(); }

}  // namespace

VisitedLinks::VisitedLinks() {
  for (const auto& record : File().Read())
    if (record->Tag() == kLinkRecord) visits_[record->GetStringField(kName)] = record->GetIntField(kVisited);
}

void VisitedLinks::Add(const NarrowString& name) {
  if (name.size() > kMaxNameLength) return;
  if (visits_.size() >= kMaxLinks) DropOldest();
  visits_[name] = CurrentTimeSeconds();
  changed_ = true;
}

void VisitedLinks::DropOldest() {
  visits_.erase(std::ranges::min_element(visits_, {}, [](const auto& visit) { return visit.second; }));
}

bool VisitedLinks::Contains(const NarrowString& name) const {
  const auto visit = visits_.find(name);
  return visit != visits_.end() && !HasExpired(visit->second);
}

Status VisitedLinks::Clear() {
  visits_.clear();
  changed_ = true;
  const Status status = SaveIfChanged();
  File().DeleteBackup();
  return status;
}

Status VisitedLinks::SaveIfChanged() {
  if (!changed_) return STATUS_OK;
  std::erase_if(visits_, [](const auto& visit) { return HasExpired(visit.second); });
  RETURN_IF_ERROR(File().Write([this](const StateFile::RecordWriter& write) {
    for (const auto& visit : visits_) {
      write(kLinkRecord, [&](DataFileRecord& record) {
        record.WriteStringField(kName, visit.first);
        record.WriteIntField(kVisited, static_cast<uint32_t>(visit.second));
      });
    }
  }));
  changed_ = false;
  return STATUS_OK;
}

}  // namespace torvi
