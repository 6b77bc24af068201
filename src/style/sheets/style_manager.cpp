/*
 * Assembles the style sheets that belong to no document, in cascade order: built-in styles first,
 * then browser files, then the user's. Two caches feed GetSheets: built-in sheets are found by
 * their full text, files by path and origin. ReloadStyleSheets empties only the file cache, so
 * built-in sheets survive it.
 */
#include "style/style_manager.h"

#include "foundation/files/file_object.h"
#include "prefs/collections/file_prefs.h"
#include "style/cascade/style_settings.h"
#include "style/sheets/default_styles.h"
#include "style/style_sheet.h"
#include "text/files/text_file.h"
#include "url/url_api.h"

namespace torvi {
namespace {

/// Preferences can differ for each host, and every variant makes a sheet.
constexpr size_t kMostBuiltInSheets = 16;

// Gives null when the file cannot be opened or read. Relative addresses in the sheet resolve
// against the file's own location.
Ref<StyleSheet> ReadSheet(const WideString& path, StyleOrigin origin) {
  FileObject file(path);
  TextFileReader reader;
  WideString text;
  if (IsError(reader.Open(file, CharsetSource::CssRule, true)) || IsError(reader.ReadAll(text))) return nullptr;
  return StyleSheet::Parse(text, origin, {.base_url = UrlApi::GetFileUrl(path)});
}

}  // namespace

StyleManager::StyleManager() = default;

StyleManager::~StyleManager() = default;

std::vector<Ref<StyleSheet>> StyleManager::GetSheets(const StyleSettings& settings) {
  Sheets sheets{GetBuiltIn(GetHtmlDefaultStyles()), GetBuiltIn(MakePreferenceStyles(settings))};
  if (settings.quirks) sheets.push_back(GetBuiltIn(GetQuirksModeStyles()));
  if (settings.unstyled_xml) sheets.push_back(GetBuiltIn(GetUnstyledXmlStyles()));
  if (settings.layout_mode != LayoutMode::Normal)
    sheets.push_back(GetBuiltIn(settings.narrow.single_column ? GetSingleColumnStyles() : GetFitToWidthStyles()));

  const FilePrefs& files = FilePrefs::Get();
  AppendFile(files.GetFile(FilePref::BrowserCss, settings.host), StyleOrigin::Browser, sheets);
  if (settings.wml) AppendFile(files.GetFile(FilePref::WmlCss, settings.host), StyleOrigin::Browser, sheets);
  // Turning user sheets off leaves the browser-origin files above in force.
  if (!settings.user_sheets) return sheets;
  AppendFile(files.GetFile(FilePref::LocalCss, settings.host), StyleOrigin::User, sheets);
  for (const LocalCssFile& local : files.LocalCssFiles())
    if (local.enabled) AppendFile(local.path, StyleOrigin::User, sheets);
  return sheets;
}

void StyleManager::ReloadStyleSheets() { files_.clear(); }

Ref<StyleSheet> StyleManager::GetBuiltIn(WideView text) {
  if (const auto found = built_in_by_text_.find(text); found != built_in_by_text_.end()) return found->second;
  // A full cache is emptied outright rather than trimmed. Sheets already collected by GetSheets
  // stay alive through their own references.
  if (built_in_by_text_.size() == kMostBuiltInSheets) built_in_by_text_.clear();
  const CssParseOptions options{.namespaces = {{.uri = u"http://www.w3.org/1999/xhtml"}}};
  return built_in_by_text_.emplace(text, StyleSheet::Parse(text, StyleOrigin::Browser, options)).first->second;
}

void StyleManager::AppendFile(const WideString& path, StyleOrigin origin, Sheets& sheets) {
  auto found = files_.find({path, origin});
  // A null result is stored too, so an unreadable file is not tried again until ReloadStyleSheets.
  if (found == files_.end()) found = files_.emplace(std::pair(path, origin), ReadSheet(path, origin)).first;
  if (found->second) sheets.push_back(found->second);
}

}  // namespace torvi
