#include "browsing/handoff/drm_types.h"

#include <algorithm>

#include "foundation/strings/ascii.h"

namespace torvi {
namespace {

constexpr uint8_t kContentFormatVersion = 1;
constexpr std::string_view kLineBreak = "\r\n";
constexpr std::string_view kHeadersEnd = "\r\n\r\n";
constexpr std::string_view kContentTypeHeader = "Content-type:";

/// A protected content file begins with its version, the lengths of its content type and content URI, and then the
/// content type.
std::string_view ContentFormatType(std::string_view data) {
  if (data.size() < 3 || static_cast<uint8_t>(data[0]) != kContentFormatVersion) return {};
  const size_t length = static_cast<uint8_t>(data[1]);
  if (length > data.size() - 3) return {};
  return data.substr(3, length);
}

size_t FindIgnoringCase(std::string_view text, std::string_view wanted, size_t from = 0) {
  if (from > text.size()) return text.npos;
  const auto found = std::ranges::search(text.substr(from), wanted, kSameIgnoringCase);
  return found.empty() ? text.npos : static_cast<size_t>(found.begin() - text.begin());
}

/// The value of the first Content-type header from `from` on, up to its line's end; nullopt without one.
std::optional<std::string_view> PartType(std::string_view data, size_t from) {
  const size_t header = FindIgnoringCase(data, kContentTypeHeader, from);
  if (header == data.npos) return std::nullopt;
  std::string_view value = data.substr(header + kContentTypeHeader.size());
  value = value.substr(0, value.find(kLineBreak));
  return TrimAsciiSpace(value);
}

DrmTypes MessageTypes(std::string_view data) {
  DrmTypes types;
  const size_t boundary_end = data.find(kLineBreak);
  if (boundary_end == data.npos || boundary_end == 0) return types;
  const std::string_view boundary = data.substr(0, boundary_end);
  const std::optional<std::string_view> first = PartType(data, boundary_end);
  if (!first) return types;

  if (EqualsIgnoreCase(*first, kDrmContentType)) {
    const size_t body = data.find(kHeadersEnd, boundary_end);
    if (body == data.npos) return types;
    types.inner_type = NarrowString(ContentFormatType(data.substr(body + kHeadersEnd.size())));
  }
  // A second part, such as the content that a rights object of the first part unlocks, names the inner type.
  const size_t next = data.find(boundary, 1);
  if (next != data.npos) {
    if (const std::optional<std::string_view> second = PartType(data, next + boundary.size()))
      types.inner_type = NarrowString(*second);
  }
  types.count = types.inner_type.empty() ? 1 : 2;
  return types;
}

}  // namespace

DrmTypes ReadDrmTypes(std::string_view mime_type, std::span<const uint8_t> block) {
  const std::string_view data(reinterpret_cast<const char*>(block.data()), block.size());
  if (mime_type == kDrmContentType) {
    DrmTypes types;
    types.inner_type = NarrowString(ContentFormatType(data));
    types.count = types.inner_type.empty() ? 1 : 2;
    return types;
  }
  if (mime_type == kDrmMessageType) return MessageTypes(data);
  return {};
}

}  // namespace torvi
