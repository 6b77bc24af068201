#include "prefs/collections/viewer_prefs.h"

#include "foundation/services/system_info.h"
#include "foundation/strings/format.h"
#include "prefs/collections/file_prefs.h"
#include "prefs/files/prefs_file.h"

namespace torvi {
namespace {

constexpr WideView kFileTypes = u"File Types";
constexpr WideView kFileTypeExtensions = u"File Types Extension";

}  // namespace

void ViewerPrefs::ReadAllPrefs(const PrefsInitInfo& info) {
  TablePrefs::ReadAllPrefs(info);
  strings_[Index(ViewerStringPref::PluginPath)].current = SystemInfo::GetPluginPath();
  Slot<WideString>& source_viewer = strings_[Index(ViewerStringPref::SourceViewer)];
  source_viewer.default_value = SystemInfo::GetDefaultTextEditor();
  if (source_viewer.current.empty()) source_viewer.current = source_viewer.default_value;

  ignored_plugins_ = PrefsFile(FilePrefs::Get().GetFile(FilePref::PluginIgnore)).GetSection(u"Plugins to Ignore");
}

bool ViewerPrefs::IsPluginToIgnore(WideView path) const {
  return ignored_plugins_.FindEntry(path.substr(path.find_last_of(u"\\/") + 1)) != nullptr;
}

std::vector<StoredFileType> ViewerPrefs::ReadFileTypes() const {
  const PrefsSection section = context_.file.GetSection(kFileTypes);
  std::vector<StoredFileType> types;
  for (const PrefsEntry& entry : section.Entries())
    types.push_back({entry.key, entry.value.value_or(u""), context_.file.ReadString(kFileTypeExtensions, entry.key)});
  return types;
}

Status ViewerPrefs::WriteFileType(WideView mime_type, int action, const std::array<WideView, 5>& texts,
                                  WideView extension_text, int extension_number) {
  const WideString value =
      Format(u"%i,%s,%s,%s,%s,|%s", static_cast<int16_t>(action), texts[0], texts[1], texts[2], texts[3], texts[4]);
  RETURN_IF_ERROR(context_.file.WriteStringUser(kFileTypes, mime_type, value));
  return context_.file.WriteStringUser(kFileTypeExtensions, mime_type,
                                       Format(u"%s,%i", extension_text, extension_number));
}

void ViewerPrefs::ClearFileTypes() { context_.file.ClearSectionUser(kFileTypes); }

}  // namespace torvi
