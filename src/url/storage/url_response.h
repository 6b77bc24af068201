#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "network/headers/parameter_list.h"
#include "network/protocol_comm.h"
#include "url/content_type.h"

namespace torvi {

/// What is known about a URL's data.
struct UrlResponse {
  /// From the value of a Content-Type header. A charset parameter replaces the charset.
  void SetMimeType(std::string_view header_value);
  /// The header lines as "Name: value\r\n".
  NarrowString HeaderText() const;

  NarrowString mime_type;
  ContentType content_type = ContentType::Undetermined;
  ContentType forced_type = ContentType::Undetermined;
  NarrowString charset;
  /// For a charset that was only inferred: the forced-encoding setting under which that happened.
  NarrowString charset_setting;
  /// The charset of a referring document of the same origin, for style sheets and scripts.
  NarrowString referrer_charset;
  std::optional<uint64_t> content_length;
  /// Seconds since 1970; 0 when unknown.
  int64_t last_modified = 0;
  SecurityInfo security;

  // HTTP only.
  int status = 0;
  NarrowString reason;
  /// Without Set-Cookie.
  ParameterList headers;
  /// The header lines as the server wrote them, without Set-Cookie; empty for a response that was not read from
  /// the network.
  NarrowString header_block;
  int64_t request_time = 0;
  int64_t response_time = 0;
  /// The stored bytes are not those of the wire, so a range of the one is no range of the other.
  bool was_decoded = false;
  /// The response was malformed; its data serve once.
  bool is_irregular = false;

  friend bool operator==(const UrlResponse&, const UrlResponse&) = default;
};

}  // namespace torvi
