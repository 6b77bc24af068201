/*
 * Turns a Content-Type value into the type and charset fields of a response, and writes its stored
 * headers back out as text.
 */
#include "url/storage/url_response.h"

#include "foundation/strings/ascii.h"

namespace torvi {

void UrlResponse::SetMimeType(std::string_view header_value) {
  const ParameterList parameters = ParameterList::Parse(header_value, kCommaOrSemicolonParameters);
  // A first element without a slash, or the wildcard, resets the type to Undetermined, yet the
  // charset is still read below.
  const bool names_type = !parameters.empty() && parameters.front().name.find('/') != NarrowString::npos &&
                          parameters.front().name != "*/*";
  mime_type = names_type ? ToLowerAscii(parameters.front().name) : "";
  content_type = names_type ? ContentTypeFromMimeString(mime_type) : ContentType::Undetermined;
  if (const std::string_view named = parameters.GetValue("charset"); !named.empty()) {
    charset = named;
    // The charset is now named and not inferred.
    charset_setting.clear();
  }
}

NarrowString UrlResponse::HeaderText() const {
  NarrowString text;
  for (const ParameterElement& header : headers) text += header.name + ": " + header.value.value_or("") + "\r\n";
  return text;
}

}  // namespace torvi
