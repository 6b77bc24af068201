#include <algorithm>
#include <array>

#include "prefs/collections/display_prefs.h"
#include "prefs/collections/table_prefs.h"

namespace torvi {
namespace {

using namespace integer_rules;

#define AS_INTEGER_ROW(name, section, key, value, rule) {{PrefsSectionId::section, key}, value, rule},
#define AS_STRING_ROW(name, section, key, value) {{PrefsSectionId::section, key}, value},

constexpr StringRow kCoreStrings[] = {
#define STRING_PREF AS_STRING_ROW
#include "prefs/collections/core_prefs.def"
};
constexpr IntegerRow kCoreIntegers[] = {
#define INTEGER_PREF AS_INTEGER_ROW
#include "prefs/collections/core_prefs.def"
};

constexpr StringRow kNetworkStrings[] = {
#define STRING_PREF AS_STRING_ROW
#include "prefs/collections/network_prefs.def"
};
constexpr IntegerRow kNetworkIntegers[] = {
#define INTEGER_PREF AS_INTEGER_ROW
#include "prefs/collections/network_prefs.def"
};

constexpr StringRow kDisplayStrings[] = {
#define STRING_PREF AS_STRING_ROW
#include "prefs/collections/display_prefs.def"
};

struct RenderingRow {
  std::string_view key;
  int defaults[4];
  IntegerRule rule;
};
constexpr RenderingRow kRenderingRows[] = {
#define RENDERING_SETTING(name, number, key, first, second, third, fourth, rule) \
  {key, {first, second, third, fourth}, rule},
#include "prefs/collections/rendering_modes.def"
};
constexpr IntegerRow kPlainDisplayIntegers[] = {
#define INTEGER_PREF AS_INTEGER_ROW
#define RENDERING_MODE_PREFS
#include "prefs/collections/display_prefs.def"
};

/// The plain rows with the four rendering modes in their midst.
constexpr auto kDisplayIntegers = [] {
  std::array<IntegerRow, std::size(kPlainDisplayIntegers) + kRenderingModeCount * std::size(kRenderingRows)> rows{};
  const IntegerRow* split = kPlainDisplayIntegers + static_cast<size_t>(DisplayPref::FirstRenderingModePref);
  auto next = std::copy(std::begin(kPlainDisplayIntegers), split, rows.begin());
  for (int mode = 0; mode < kRenderingModeCount; ++mode) {
    const auto section = static_cast<PrefsSectionId>(static_cast<int>(PrefsSectionId::Rm1) + mode);
    for (const RenderingRow& row : kRenderingRows) *next++ = {{section, row.key}, row.defaults[mode], row.rule};
  }
  std::copy(split, std::end(kPlainDisplayIntegers), next);
  return rows;
}();
static_assert(kDisplayIntegers[static_cast<size_t>(DisplayPref::Scale)].name.key == "Scale");

constexpr StringRow kDocStrings[] = {
#define STRING_PREF AS_STRING_ROW
#include "prefs/collections/doc_prefs.def"
};
constexpr IntegerRow kDocIntegers[] = {
#define INTEGER_PREF AS_INTEGER_ROW
#include "prefs/collections/doc_prefs.def"
};

constexpr StringRow kViewerStrings[] = {
#define STRING_PREF AS_STRING_ROW
#include "prefs/collections/viewer_prefs.def"
};
constexpr IntegerRow kViewerIntegers[] = {
#define INTEGER_PREF AS_INTEGER_ROW
#include "prefs/collections/viewer_prefs.def"
};

constexpr StringRow kScriptStrings[] = {
#define STRING_PREF AS_STRING_ROW
#include "prefs/collections/script_prefs.def"
};
constexpr IntegerRow kScriptIntegers[] = {
#define INTEGER_PREF AS_INTEGER_ROW
#include "prefs/collections/script_prefs.def"
};

constexpr StringRow kDevToolsStrings[] = {
#define STRING_PREF AS_STRING_ROW
#include "prefs/collections/dev_tools_prefs.def"
};
constexpr IntegerRow kDevToolsIntegers[] = {
#define INTEGER_PREF AS_INTEGER_ROW
#include "prefs/collections/dev_tools_prefs.def"
};

}  // namespace

PrefsTable PrefsTable::Of(PrefsCollectionId collection) {
  switch (collection) {
    case PrefsCollectionId::Core: return {kCoreIntegers, kCoreStrings};
    case PrefsCollectionId::Network: return {kNetworkIntegers, kNetworkStrings};
    case PrefsCollectionId::Display: return {kDisplayIntegers, kDisplayStrings};
    case PrefsCollectionId::Doc: return {kDocIntegers, kDocStrings};
    case PrefsCollectionId::Viewers: return {kViewerIntegers, kViewerStrings};
    case PrefsCollectionId::Script: return {kScriptIntegers, kScriptStrings};
    case PrefsCollectionId::DevTools: return {kDevToolsIntegers, kDevToolsStrings};
    default: return {};
  }
}

}  // namespace torvi
