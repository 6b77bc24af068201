/*
 * Looks up local copies of entities in a list read from an ini file, which is read again when the
 * file's time differs from the remembered one.
 */
#include "xml/loading/xml_entity_file_list.h"

#include <algorithm>

#include "foundation/files/file_object.h"
#include "prefs/files/prefs_file.h"

namespace torvi {

// The pointer leads into entries_, so it holds only until a later call reads the list again.
const XmlEntityFileList::Entry* XmlEntityFileList::Find(WideView public_id, WideView system_url) {
  Refresh();
  const auto found = std::ranges::find_if(
      entries_, [&](const Entry& entry) { return entry.public_id == public_id || entry.system_id == system_url; });
  return found == entries_.end() ? nullptr : &*found;
}

void XmlEntityFileList::Refresh() {
  constexpr WideView kFileName = u"xmlentities.ini";
  FileObject file(kFileName, Folder::UserPrefs);
  if (!file.Exists()) file = FileObject(kFileName, Folder::Ini);
  // modified_ starts out empty, so the first call reads even a file whose time is 0.
  if (modified_ == file.GetLastModified()) return;

  entries_.clear();
  PrefsFile list(file.GetFullPath());
  for (const WideString& section : list.GetSectionNames()) {
    const WideString name = list.ReadString(section, u"Filename");
    // A file name without a backslash is resolved in the resources folder; one with a backslash is
    // used unchanged.
    entries_.push_back({.public_id = list.ReadString(section, u"Public ID"),
                        .system_id = list.ReadString(section, u"System ID"),
                        .path = name.find(u'\\') == name.npos ? ResolvePath(name, Folder::Resources) : name,
                        .always_use_file = list.ReadInt(section, u"Always Use File") != 0});
  }
  modified_ = file.GetLastModified();
}

}  // namespace torvi
