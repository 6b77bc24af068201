/*
 * Decides by a fixed list of ports, the scheme's own defaults and a per-host preference whether a
 * load on a port is refused.
 */
#include "network/blocked_ports.h"

#include <algorithm>

#include "foundation/numbers/integer_text.h"
#include "network/headers/parameter_list.h"
#include "network/names/scheme_table.h"
#include "prefs/collections/network_prefs.h"

namespace torvi {

bool IsPortBlocked(WideView host, uint16_t port, SchemeType scheme) {
  static constexpr uint16_t kBlockedPorts[] = {
      1,   7,   9,   11,  13,  15,  17,  19,  20,  21,  22,  23,  25,  37,  42,  43,  53,  70,  77,  79,  80,  109, 110,
      111, 113, 115, 117, 119, 135, 143, 210, 389, 443, 512, 513, 514, 515, 526, 530, 531, 532, 540, 556, 563, 601};
  // Comes first because 80 and 443 are on the list themselves. An http address may use the https
  // port, but not the reverse.
  if (port == DefaultPort(scheme) || (scheme == SchemeType::Http && port == DefaultPort(SchemeType::Https)))
    return false;
  // The search is binary, so the list must stay in ascending order.
  if (!std::ranges::binary_search(kBlockedPorts, port)) return false;
  const NarrowString permitted = NetworkPrefs::Get().Latin1(NetworkStringPref::PermittedPorts, host);
  // A permitted entry that is no number matches no port.
  return std::ranges::none_of(ParameterList::Parse(permitted, kTokenList),
                              [port](const ParameterElement& entry) { return TextToInt64(entry.name) == port; });
}

}  // namespace torvi
