/*
 * Finds plug-in libraries in the folder that the preferences name and enters them in the table of
 * viewers. PluginDllScan reads a library's version resource, AnnouncedTypes turns the lists in it
 * into one record for each type, and AddPluginViewer takes the library and its types together. A
 * library that is to be ignored, has no version data or names no type is passed over, and the scan
 * goes on.
 */
#include "url/viewers/plugin_scan.h"

#include "foundation/files/folder_lister.h"
#include "foundation/strings/ascii.h"
#include "platform/kernel/version_resource.h"
#include "prefs/collections/viewer_prefs.h"
#include "url/viewers/viewer_manager.h"

namespace torvi {
namespace {

/// A value of the block for U.S. English in the Windows Latin-1 code page, in which libraries announce themselves.
std::optional<WideString> AnnouncedValue(const platform::VersionInfo& version, std::string_view name) {
  const std::optional<std::string_view> value =
      version.Query(NarrowString("\\StringFileInfo\\040904E4\\").append(name));
  if (!value) return std::nullopt;
  return FromUtf8(*value);
}

/// One type for each of the MIME types, with the extensions and the name for open dialogs in the same place.
std::vector<PluginType> AnnouncedTypes(const WideString& mime_text, const platform::VersionInfo& version) {
  // A missing list counts as empty. The views from Split point into these strings, which therefore
  // have to live until the loop has copied the items.
  const WideString extension_text = AnnouncedValue(version, "FileExtents").value_or(u"");
  const WideString description_text = AnnouncedValue(version, "FileOpenName").value_or(u"");
  const std::vector<WideView> mime_types = Split(mime_text, u'|');
  std::vector<WideView> extensions = Split(extension_text, u'|');
  std::vector<WideView> descriptions = Split(description_text, u'|');
  // Short lists are padded with empty items and surplus ones cut off: "a/b|c/d" with the
  // extensions "x" gives "x" and an empty item, so index i is valid in each list.
  extensions.resize(mime_types.size());
  descriptions.resize(mime_types.size());

  std::vector<PluginType> types;
  for (size_t i = 0; i < mime_types.size(); ++i) {
    // Empty items are skipped only here: dropping them earlier would shift the types against their
    // extensions and names.
    if (!mime_types[i].empty())
      types.push_back({ToUtf8(mime_types[i]), ToUtf8(extensions[i]), WideString(descriptions[i])});
  }
  return types;
}

}  // namespace

void PluginDllScan(ViewerManager& viewers) {
  const ViewerPrefs& prefs = ViewerPrefs::Get();
  for (const FolderEntry& library :
       ListFolder(Folder::Absolute, u"*.dll", prefs.String(ViewerStringPref::PluginPath))) {
    const WideString& path = library.full_path;
    if (library.is_folder || prefs.IsPluginToIgnore(path)) continue;
    const std::optional<platform::VersionInfo> version = platform::VersionInfo::Read(ToUtf8(path));
    if (!version) continue;
    const std::optional<WideString> mime_types = AnnouncedValue(*version, "MIMEType");
    if (!mime_types) continue;
    const std::vector<PluginType> types = AnnouncedTypes(*mime_types, *version);
    if (types.empty()) continue;

    WideString name = AnnouncedValue(*version, "ProductName").value_or(u"");
    std::erase(name, u',');
    viewers.AddPluginViewer({path, name, AnnouncedValue(*version, "FileDescription").value_or(u"")}, types, true);
  }
}

}  // namespace torvi
