#include "shell/main_window/settings_bridge.h"

#include <charconv>
#include <utility>
#include <vector>

#include "embedding/api/credentials.h"
#include "embedding/api/network.h"
#include "embedding/api/settings.h"
#include "foundation/strings/ascii.h"
#include "foundation/strings/url_escapes.h"
#include "shell/framework/localized_string.h"
#include "shell/main_window/main_window.h"

namespace torvi {
namespace {

constexpr WideView kSeparator = u"[$]";
constexpr WideView kCurrentMark = u"[*]";

/// The page's names for the texts of the language file.
constexpr std::pair<WideView, uint32_t> kPageTexts[] = {
    {u"id_1", 0xDC8884C5},   {u"id_1_1", 0x81D5F53C},  {u"id_1_2", 0x5B10773A}, {u"id_1_3", 0x261BAE16},
    {u"id_2", 0x9EF41D61},   {u"id_2_1", 0x01AE03B3},  {u"id_2_3", 0x546A0147}, {u"id_2_4", 0x3F4E5C3C},
    {u"id_2_5", 0xBC067903}, {u"id_2_6", 0x1203B2C0},  {u"id_2_7", 0x568FB3C0}, {u"id_2_8", 0x1D09E730},
    {u"id_2_9", 0x560ABB52}, {u"id_2_10", 0xA8ADF589}, {u"id_3", 0x103DD10A},   {u"id_3_1", 0xCFE2063B},
    {u"id_3_2", 0x83FC1D00}, {u"id_3_3", 0x27654F0A},  {u"id_3_4", 0x7DF070BB}, {u"id_3_5", 0x41EBFBEF},
    {u"id_3_6", 0x23329ACE}, {u"id_3_7", 0x0894D421},  {u"id_4", 0x9BD7967E},   {u"id_4_1", 0x8ABC152E},
    {u"id_4_2", 0x0B011932}, {u"id_5", 0xACF5ACC1},    {u"id_5_1", 0x106BAB62}, {u"id_5_2", 0xD373CAED},
    {u"id_5_3", 0xD5AA564E}, {u"id_5_4", 0x93AEB422},  {u"id_5_5", 0xFFC4F8B9},
};

WideString ListTabs(const MainWindow& window) {
  WideString list;
  for (const auto& tab : window.Tabs()) {
    if (tab->IsSpecial() || tab->GetAddress().empty()) continue;
    if (!list.empty()) list += kSeparator;
    list += tab->GetAddress();
  }
  return list;
}

WideString ListPageTexts() {
  WideString list;
  for (const auto& [key, id] : kPageTexts) list += Concat(key, u'=', GetLocalizedString(id), u'#');
  return list;
}

std::optional<SettingsBridgeReply> ListConnections() {
  const std::vector<WideString> names = ZupoConnectionGetNames();
  if (names.empty()) return std::nullopt;
  const int current = ZupoConnectionGetCurrent();
  WideString list;
  for (int index = 0; const WideString& name : names)
    list += Concat(index++ == current ? kCurrentMark : u"", name, kSeparator);
  return {{u"getAvailConnectionEvent", list}};
}

// The certificate and cookie managers. Their texts come from certificates and servers, so every field is sent
// percent-encoded as UTF-8 (the page decodes it with decodeURIComponent) and no separator can appear inside one.

constexpr WideView kFieldSeparator = u"[|]";

WideString EncodeField(WideView text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  WideString encoded;
  for (const char byte : ToUtf8(text)) {
    const auto c = static_cast<unsigned char>(byte);
    if (IsAsciiAlphanumeric(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      encoded += static_cast<char16_t>(c);
    } else {
      encoded += u'%';
      encoded += static_cast<char16_t>(kHex[c >> 4]);
      encoded += static_cast<char16_t>(kHex[c & 15]);
    }
  }
  return encoded;
}

NarrowString DecodeField(WideView text) {
  NarrowString bytes = ToUtf8(text);
  UrlUnescapeInPlace(bytes);
  return bytes;
}

std::optional<int> ParseNumber(WideView text) {
  const NarrowString digits = ToUtf8(text);
  int number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc() || end != digits.data() + digits.size() || number < 0) return std::nullopt;
  return number;
}

std::optional<ZupoCertificateList> ParseKind(WideView text) {
  const std::optional<int> kind = ParseNumber(text);
  if (kind == 0) return ZupoCertificateList::Personal;
  if (kind == 1) return ZupoCertificateList::Authorities;
  return std::nullopt;
}

/// The kind's number, then one entry for each certificate: its short name, full name, issuer, validity, details,
/// and whether connections to sites using it are allowed and whether the user is warned first.
SettingsBridgeReply ListCertificates(ZupoCertificateList kind) {
  WideString list = ToWideString(static_cast<int>(kind));
  if (ZupoCertificateListOpen(kind)) {
    const int count = ZupoCertificateListCount(kind);
    for (int index = 0; index < count; ++index) {
      const std::optional<ZupoCertificate> certificate = ZupoCertificateGetInfo(kind, index);
      if (!certificate) break;
      const ZupoCertificateTexts& texts = certificate->texts;
      list +=
          Concat(kSeparator, EncodeField(texts.short_name), kFieldSeparator, EncodeField(texts.full_name),
                 kFieldSeparator, EncodeField(texts.issuer), kFieldSeparator, EncodeField(texts.valid_from),
                 kFieldSeparator, EncodeField(texts.valid_to), kFieldSeparator, EncodeField(texts.details),
                 kFieldSeparator, certificate->allow ? u"1" : u"0", kFieldSeparator, certificate->warn ? u"1" : u"0");
    }
    ZupoCertificateListClose(kind, /*keep=*/false);
  }
  return {u"certificateListEvent", std::move(list)};
}

/// "kind index allow warn" keeps the two options of one certificate; "kind index" deletes it. Either way the list
/// is kept at once and sent again.
std::optional<SettingsBridgeReply> ChangeCertificate(const std::vector<WideView>& words, bool remove) {
  if (words.size() != (remove ? 3u : 5u)) return std::nullopt;
  const std::optional<ZupoCertificateList> kind = ParseKind(words[1]);
  const std::optional<int> index = ParseNumber(words[2]);
  if (!kind || !index || !ZupoCertificateListOpen(*kind)) return std::nullopt;
  if (*index < ZupoCertificateListCount(*kind)) {
    if (remove)
      ZupoCertificateDelete(*kind, *index);
    else
      ZupoCertificateSetFlags(*kind, *index, /*warn=*/words[4] == u"1", /*allow=*/words[3] == u"1");
  }
  ZupoCertificateListClose(*kind, /*keep=*/true);
  return ListCertificates(*kind);
}

/// One entry for each stored cookie: its server, path, name, value and expiry (seconds since 1970, 0 for the end of
/// the session).
SettingsBridgeReply ListCookies() {
  WideString list;
  for (const ZupoCookie& cookie : ZupoCookieListGet()) {
    if (!list.empty()) list += kSeparator;
    list += Concat(EncodeField(FromUtf8(cookie.server)), kFieldSeparator, EncodeField(FromUtf8(cookie.path)),
                   kFieldSeparator, EncodeField(FromUtf8(cookie.name)), kFieldSeparator,
                   EncodeField(FromUtf8(cookie.value)), kFieldSeparator, ToWideString(cookie.expires));
  }
  return {u"cookieListEvent", std::move(list)};
}

/// "server path name", each encoded as the list sends it. All three must be given, so that one request never
/// deletes more than the cookie named.
std::optional<SettingsBridgeReply> DeleteCookie(const std::vector<WideView>& words) {
  if (words.size() != 4) return std::nullopt;
  ZupoCookie pattern{.name = DecodeField(words[3]), .server = DecodeField(words[1]), .path = DecodeField(words[2])};
  if (pattern.name.empty() || pattern.server.empty() || pattern.path.empty()) return std::nullopt;
  ZupoCookieDelete(pattern);
  return ListCookies();
}

/// The display mode that the user chose on the page, for every tab.
std::optional<SettingsBridgeReply> ChooseRenderingMode(MainWindow& window, const std::vector<WideView>& words) {
  int mode = 0;
  const std::string text = words.size() == 2 ? ToUtf8(words[1]) : std::string();
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), mode);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  window.GetSettings().ChooseRenderingMode(mode);
  return std::nullopt;
}

/// The requests that change what the browser keeps, which only the settings page may make: the certificate and
/// cookie managers', and the choice of a display mode.
std::optional<SettingsBridgeReply> AnswerManagerRequest(MainWindow& window, WideView request) {
  const std::vector<WideView> words = SplitOnAsciiSpace(request);
  if (words.empty()) return std::nullopt;
  const auto is = [&words](std::string_view name) { return EqualsIgnoreCase(words[0], name); };
  if (is("setRenderingMode")) return ChooseRenderingMode(window, words);
  if (is("getCertificates")) {
    const std::optional<ZupoCertificateList> kind = words.size() == 2 ? ParseKind(words[1]) : std::nullopt;
    if (kind) return ListCertificates(*kind);
    return std::nullopt;
  }
  if (is("setCertificateFlags")) return ChangeCertificate(words, /*remove=*/false);
  if (is("deleteCertificate")) return ChangeCertificate(words, /*remove=*/true);
  if (is("getCookies") && words.size() == 1) return ListCookies();
  if (is("deleteCookie")) return DeleteCookie(words);
  if (is("deleteAllCookies") && words.size() == 1) {
    ZupoCookiesDeleteAll();
    return ListCookies();
  }
  return std::nullopt;
}

}  // namespace

std::optional<SettingsBridgeReply> AnswerSettingsBridgeRequest(MainWindow& window, WideView request,
                                                               bool from_settings_page) {
  if (from_settings_page)
    if (auto reply = AnswerManagerRequest(window, request)) return reply;
  const auto is = [request](std::string_view name) { return EqualsIgnoreCase(request, name); };
  if (is("TabList")) return {{u"tabListEvent", ListTabs(window)}};
  if (is("showDefaultBrowser")) return {{u"showDefaultBrowserEvent", u"0"}};
  if (is("getDefaultBrowser")) return {{u"getDefaultBrowserEvent", u"1"}};
  if (is("getTranslatedStrings")) return {{u"getTranslatedStrEvent", ListPageTexts()}};
  if (is("showConnectionSection")) return {{u"showConnectionSectionEvent", u"0"}};
  if (is("getAutomaticConnection"))
    return {{u"getAutomaticConnectionEvent", ZupoGetSetting(ZupoSetting::AutoDetectNetwork) == 1 ? u"1" : u"0"}};
  if (is("getAvailConnection")) return ListConnections();
  if (is("showTextwrap")) return {{u"showTextwrapEvent", u"0"}};
  if (is("getMinFontsize")) return {{u"getMinFontsizeEvent", ToWideString(window.GetSettings().MinimumFontSize())}};
  // The page shows the display mode of the tab that it was opened from, which the menu may have changed.
  if (is("getRenderingMode")) {
    const ZupoWindow opener = window.SettingsOpener();
    const int mode = opener == ZupoWindow::None ? ZupoGetSetting(ZupoSetting::RenderingMode)
                                                : SettingsRecord::RenderingModeOf(ZupoWindowGetLayoutMode(opener));
    return {{u"getRenderingModeEvent", ToWideString(mode)}};
  }
  return std::nullopt;
}

}  // namespace torvi
