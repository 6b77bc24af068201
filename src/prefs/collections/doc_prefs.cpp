/*
 * Reads the table of trusted protocols after the ordinary document preferences and looks up its
 * entries by scheme. Entries without a key or value, or with fewer than two fields, are skipped,
 * and at most 32 are kept.
 */
#include "prefs/collections/doc_prefs.h"

#include <algorithm>

#include "foundation/strings/string_utilities.h"
#include "prefs/files/prefs_file.h"

namespace torvi {

void DocPrefs::ReadAllPrefs(const PrefsInitInfo& info) {
  constexpr size_t kMaxTrustedProtocols = 32;
  TablePrefs::ReadAllPrefs(info);

  // Each value is "mode,option,application".
  const PrefsSection section = context_.file.GetSection(u"Trusted Protocols");
  for (const PrefsEntry& entry : section.Entries()) {
    if (entry.key.empty() || !entry.value || trusted_protocols_.size() == kMaxTrustedProtocols) continue;
    const std::vector<WideView> fields = UniStrSplit(*entry.value, u",", u" \t", 3);
    if (fields.size() < 2) continue;
    using enum TrustedProtocol::Mode;
    // For example, "1,0,viewer" gives HandToDevice, option false and application "viewer"; without
    // a third field the application is empty.
    trusted_protocols_.push_back({.protocol = entry.key,
                                  .application = WideString(fields.size() > 2 ? fields[2] : u""),
                                  .mode = fields[0] == u"1"   ? HandToDevice
                                          : fields[0] == u"2" ? Keep
                                                              : HandToApplication,
                                  .option = fields[1] == u"1"});
  }
}

const TrustedProtocol* DocPrefs::FindTrustedProtocol(WideView protocol) const {
  // The match is exact and the first entry wins. The pointer leads into the vector, so adding
  // entries can invalidate it.
  const auto found = std::ranges::find(trusted_protocols_, protocol, &TrustedProtocol::protocol);
  return found == trusted_protocols_.end() ? nullptr : &*found;
}

}  // namespace torvi
