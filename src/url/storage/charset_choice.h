#pragma once

#include <memory>
#include <string_view>

#include "url/content_type.h"

namespace torvi {

class CharDecoder;
class Url;
struct DescriptorOptions;

/// Whether data of this type are text in some charset.
bool IsTextContentType(ContentType type);

/// The decoder for the charset that is forced, preferred or named; null when the data themselves must tell.
std::unique_ptr<CharDecoder> CreateDecoderForNamedCharset(const Url& url, const DescriptorOptions& options);

/// Failing that: by what the first bytes declare, the referring page's hint, detection and the defaults.
std::unique_ptr<CharDecoder> CreateTextDecoder(const Url& url, ContentType type, const DescriptorOptions& options,
                                               std::string_view first_bytes);

}  // namespace torvi
