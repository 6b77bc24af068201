#pragma once

#include <cstdint>
#include <string_view>

namespace torvi {

/// What the engine takes a resource to be. The numbers are stored in the cache index.
enum class ContentType : uint8_t {
  Html = 0,
  Xml = 1,
  Svg = 2,
  Wml = 4,
  Wbmp = 5,
  Text = 8,
  Gif = 9,
  Jpeg = 10,
  Xbm = 11,
  Tga = 12,
  Bmp = 13,
  Wav = 15,
  Midi = 16,
  Multipart = 25,
  UserCertificate = 26,
  CaCertificate = 27,
  PemFile = 28,
  Mime = 30,
  Script = 31,
  Png = 32,
  Css = 34,
  ProxyConfig = 35,
  Pkcs12 = 36,
  Other = 37,
  Undetermined = 38,
  InternetShortcut = 39,
  Icon = 40,
  JavaDescriptor = 41,
  OmaDownloadDescriptor = 42,
  OmaDrm = 43,
  SitePreferences = 44,
};

/// True for the raster formats that the image manager decodes.
constexpr bool IsImageContentType(ContentType type) {
  using enum ContentType;
  return type == Wbmp || type == Gif || type == Jpeg || type == Bmp || type == Png || type == Icon;
}

/// True for the text formats that the XML parser reads.
constexpr bool IsXmlContentType(ContentType type) {
  using enum ContentType;
  return type == Xml || type == Svg || type == Wml;
}

/// The usual MIME type of a content type; empty for Other and Undetermined.
std::string_view ContentTypeToMimeString(ContentType type);

/// The content type of a MIME type without parameters, in any case; Other when it has no code of its own.
ContentType ContentTypeFromMimeString(std::string_view mime_type);

}  // namespace torvi
