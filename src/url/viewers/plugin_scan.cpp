#include "url/viewers/plugin_scan.h"

#include "foundation/files/folder_lister.h"
#include "foundation/strings/ascii.h"
#include "prefs/collections/viewer_prefs.h"
#include "prefs/files/prefs_file.h"
#include "url/viewers/viewer_manager.h"

namespace torvi {
namespace {

std::vector<PluginType> AnnouncedTypes(const PrefsSection& manifest) {
  const auto items = [&](WideView key) { return Split(manifest.GetValue(key).value_or(u""), u'|'); };
  const std::vector<WideView> mime_types = items(u"MIMEType");
  std::vector<WideView> extensions = items(u"FileExtents");
  std::vector<WideView> descriptions = items(u"FileOpenName");
  extensions.resize(mime_types.size());
  descriptions.resize(mime_types.size());

  std::vector<PluginType> types;
  for (size_t i = 0; i < mime_types.size(); ++i) {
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
    const PrefsSection manifest = PrefsFile(path.substr(0, path.rfind(u'.')) + u".manifest").GetSection(u"Version");
    const std::vector<PluginType> types = AnnouncedTypes(manifest);
    if (types.empty()) continue;

    WideString name(manifest.GetValue(u"ProductName").value_or(u""));
    std::erase(name, u',');
    viewers.AddPluginViewer({path, name, WideString(manifest.GetValue(u"FileDescription").value_or(u""))}, types, true);
  }
}

}  // namespace torvi
