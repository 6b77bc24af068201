// The first block of protected content or a protected message, as the hand-off reads it for the DRM agent.
#include <cstdint>
#include <span>

#include "browsing/handoff/drm_types.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::span<const uint8_t> block(data + 1, size - 1);
  const torvi::DrmTypes types =
      torvi::ReadDrmTypes(data[0] & 1 ? torvi::kDrmMessageType : torvi::kDrmContentType, block);
  if (types.count != (types.inner_type.empty() ? 1 : 2)) __builtin_trap();
  if (types.inner_type.size() > block.size()) __builtin_trap();
  return 0;
}
