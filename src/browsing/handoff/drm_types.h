// What protected content holds, as far as the device's DRM agent must be told before it takes it.
#pragma once

#include <span>
#include <string_view>

#include "foundation/strings/wide_string.h"

namespace torvi {

inline constexpr std::string_view kDrmMessageType = "application/vnd.oma.drm.message";
inline constexpr std::string_view kDrmContentType = "application/vnd.oma.drm.content";
inline constexpr std::string_view kDrmRightsXmlType = "application/vnd.oma.drm.rights+xml";
inline constexpr std::string_view kDrmRightsWbxmlType = "application/vnd.oma.drm.rights+wbxml";

/// The types of a piece of protected content: its own, and the type of what it protects when that can be found.
struct DrmTypes {
  NarrowString inner_type;
  /// 1, or 2 with the inner type.
  int count = 1;
};

/// Reads the types from the first block of content of type `mime_type`: the header of a protected content file, or
/// the parts of a protected message. Whatever the block holds, nothing is read beyond it.
DrmTypes ReadDrmTypes(std::string_view mime_type, std::span<const uint8_t> block);

}  // namespace torvi
