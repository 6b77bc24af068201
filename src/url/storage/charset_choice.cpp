/*
 * Chooses the decoder for the bytes of a text resource, in two stages. The first needs no data: it
 * takes a forced charset, else the preferred one, else the one stored with the response. When that
 * gives null, the second looks at the first bytes and goes down a list of sources until one yields
 * a decoder. Both stages share the charset and charset_setting fields of the response, so a choice
 * made for one load can serve the next.
 */
#include "url/storage/charset_choice.h"

#include "foundation/strings/ascii.h"
#include "prefs/collections/display_prefs.h"
#include "text/encodings/char_converter.h"
#include "text/encodings/charset_detector.h"
#include "text/encodings/charset_names.h"
#include "text/encodings/charset_sniffers.h"
#include "url/storage/url_data_storage.h"
#include "url/url_data_descriptor.h"
#include "url/url_rep.h"

namespace torvi {
namespace {

using enum ContentType;

constexpr std::string_view kLastResort = "iso-8859-1";

/// Empty when nothing is forced: the detector then learns the writing system from the language and the host.
NarrowString ForcedSetting(const Url& url, const DescriptorOptions& options) {
  if (url.HasMark(UrlMark::Generated)) return {};
  // A forced_encoding in the options wins over the host's preference, even when it is present but
  // empty.
  return options.forced_encoding.value_or(
      DisplayPrefs::Get().Latin1(DisplayStringPref::ForceEncoding, url.UniHostName()));
}

// "AUTODETECT", in any case and with any ending, names no charset; CreateTextDecoder hands such a
// setting on to the detector.
bool IsForced(std::string_view setting) { return !setting.empty() && !StartsWithIgnoreCase(setting, "AUTODETECT"); }

/// The setting under which a charset was chosen; stored with the response, where no setting reads "AUTODETECT".
NarrowString RecordedSetting(std::string_view setting) {
  return NarrowString(setting.empty() ? "AUTODETECT" : setting);
}

std::unique_ptr<CharDecoder> DecoderFor(std::string_view charset) {
  return charset.empty() ? nullptr : CreateCharsetDecoder(charset);
}

/// A charset that another document suggests must not turn ASCII into something else.
std::unique_ptr<CharDecoder> DecoderForSuggestion(std::string_view charset) {
  // The comparisons below are with exact lower-case names, so they rely on the canonical form.
  const std::string_view name = charset.empty() ? charset : CanonicalCharsetName(charset);
  return name.starts_with("utf-16") || name.starts_with("utf-32") || name == "utf-7" ? nullptr : DecoderFor(name);
}

std::string_view SniffCharset(ContentType type, std::string_view bytes) {
  if (type == Html) return SniffHtmlMetaCharset(bytes);
  if (type == Xml || type == Svg || type == Wml || type == SitePreferences) return SniffXmlDeclarationCharset(bytes);
  return type == Css ? SniffCssCharset(bytes) : SniffByteOrderMark(bytes);
}

NarrowString FallbackCharset(const Url& url, ContentType type) {
  if (type == Html || type == Text || type == Script || type == Css || type == InternetShortcut)
    return DisplayPrefs::Get().Latin1(DisplayStringPref::FallbackHtmlEncoding, url.UniHostName());
  return NarrowString(type == Xml || type == Svg || type == SitePreferences ? "utf-8" : kLastResort);
}

}  // namespace

bool IsTextContentType(ContentType type) {
  constexpr ContentType kTextTypes[] = {Html,
                                        Xml,
                                        Svg,
                                        Wml,
                                        Text,
                                        Script,
                                        Css,
                                        ProxyConfig,
                                        InternetShortcut,
                                        JavaDescriptor,
                                        OmaDownloadDescriptor,
                                        SitePreferences};
  return std::ranges::count(kTextTypes, type) > 0;
}

std::unique_ptr<CharDecoder> CreateDecoderForNamedCharset(const Url& url, const DescriptorOptions& options) {
  const NarrowString setting = ForcedSetting(url, options);
  // Returning here leaves the stored charset alone, so it is there again once nothing is forced.
  if (IsForced(setting)) return DecoderFor(setting);
  UrlResponse& response = url.GetRep()->EnsureDataStorage().Response();
  // A charset chosen under another setting no longer counts. One recorded under "AUTODETECT" is
  // dropped when the setting has become "AUTODETECT-X"; one without a recorded setting stays.
  if (!response.charset_setting.empty() && response.charset_setting != RecordedSetting(setting)) {
    response.charset.clear();
    response.charset_setting.clear();
  }
  return DecoderFor(options.preferred_charset.empty() ? response.charset : options.preferred_charset);
}

std::unique_ptr<CharDecoder> CreateTextDecoder(const Url& url, ContentType type, const DescriptorOptions& options,
                                               std::string_view first_bytes) {
  UrlResponse& response = url.GetRep()->EnsureDataStorage().Response();
  const std::string_view declared = SniffCharset(type, first_bytes);
  if (auto decoder = DecoderFor(declared)) {
    // What the data declare holds under any setting, so charset_setting is not touched.
    response.charset = declared;
    return decoder;
  }
  if (auto decoder = DecoderForSuggestion(url.CharsetHint())) return decoder;

  const NarrowString setting = ForcedSetting(url, options);
  CharsetDetector detector(url.HostName(), setting, response.headers.GetValue("Content-Language"));
  detector.PeekAtBuffer(first_bytes);
  if (auto decoder = DecoderFor(detector.GetDetectedCharset())) return decoder;

  if (auto decoder = type == Css || type == Script ? DecoderForSuggestion(response.referrer_charset) : nullptr) {
    response.charset = response.referrer_charset;
    // The setting is recorded because this charset is only borrowed: when the setting changes,
    // CreateDecoderForNamedCharset drops it.
    response.charset_setting = RecordedSetting(setting);
    return decoder;
  }
  auto decoder = DecoderFor(FallbackCharset(url, type));
  // The preference may name a charset that has no decoder. If this second try fails too, the
  // function raises, so the caller never gets null.
  if (!decoder) decoder = DecoderFor(kLastResort);
  if (!decoder) RaiseError(STATUS_NOT_SUPPORTED);
  return decoder;
}

}  // namespace torvi
