#include "shell/main_window/settings_bridge.h"

#include <utility>
#include <vector>

#include "embedding/api/network.h"
#include "embedding/api/settings.h"
#include "foundation/strings/ascii.h"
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

}  // namespace

std::optional<SettingsBridgeReply> AnswerSettingsBridgeRequest(const MainWindow& window, WideView request) {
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
  return std::nullopt;
}

}  // namespace torvi
