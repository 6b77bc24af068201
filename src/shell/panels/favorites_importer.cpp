/*
 * Copies favourites from the registry and from shortcut files into the bookmarks. Run first finds
 * or creates the target folder, then the two import passes feed titles and addresses to Add, and
 * one save at the end writes the result. The member target_ is the folder that new entries go
 * into; ImportFolder switches it while it walks a subfolder and puts it back afterwards.
 */
#include "shell/panels/favorites_importer.h"

#include <array>

#include "foundation/strings/ascii.h"
#include "platform/files/device.h"
#include "platform/files/file_system.h"
#include "platform/registry/registry.h"

namespace torvi {
namespace {

constexpr std::string_view kUrlValue = "URL";
constexpr std::string_view kShortcutExtension = ".url";
constexpr std::string_view kAddressKey = "URL=";
/// Longer addresses are cut: no page could use them anyway.
constexpr size_t kMaxAddressLength = 2048;
/// More than a shortcut file ever holds.
constexpr uint64_t kMaxShortcutFileBytes = 64 * 1024;
/// Folders deeper than this are left out, so a loop of links cannot run for ever.
constexpr int kMaxFolderDepth = 16;

// Gives an empty string for a file that cannot be read or is over the limit: 65536 bytes still
// pass, 65537 do not.
std::string ReadSmallFile(const std::string& host_path) {
  platform::File file;
  if (IsError(file.Open(host_path, {.read = true})) || file.Length() > kMaxShortcutFileBytes) return {};
  std::string content(file.Length(), '\0');
  size_t count = 0;
  if (IsError(file.Read({reinterpret_cast<uint8_t*>(content.data()), content.size()}, count))) return {};
  // A read may deliver fewer bytes than the length asked for; the zero padding must not reach the
  // parser.
  content.resize(count);
  return content;
}

}  // namespace

WideString FavoritesImporter::ReadUrlFile(const std::string& host_path) {
  const std::string content = ReadSmallFile(host_path);
  for (std::string_view line : Split(std::string_view(content), '\n')) {
    // Also removes the carriage return that a Windows line ending leaves after the split.
    line = TrimAsciiSpace(line);
    // The key must begin the line, so BASEURL= does not match. The first match decides the result.
    if (!StartsWithIgnoreCase(line, kAddressKey)) continue;
    std::string_view address = line.substr(kAddressKey.size());
    // The address ends at the first blank: URL=abc def gives abc. Without a blank, find_first_of
    // returns npos and the length limit is the smaller value.
    address = address.substr(0, std::min(address.find_first_of(" \t"), kMaxAddressLength));
    // The placeholder of a shortcut that points nowhere.
    if (EqualsIgnoreCase(address, "url")) return {};
    return FromUtf8(address);
  }
  return {};
}

ZupoNodeId FavoritesImporter::Run(bool importing) {
  constexpr ZupoHotlist kList = ZupoHotlist::Bookmarks;
  const ZupoNodeId root = ZupoHotlistGetRoot(kList);
  // Add puts new entries into target_, so it has to be the root while the target folder itself is
  // added.
  target_ = root;
  target_ = Add(kTargetFolderName, {}, /*is_folder=*/true);
  if (!target_) return 0;
  // The registry goes first, so when a shortcut file has the same title, its address replaces the
  // registry's.
  ImportRegistry();
  if (importing) ImportFolder(platform::ToHostPath(ToUtf8(kFavoritesFolder)), 0);
  ZupoHotlistSave(kList);
  // Read back from the store because Add may have found the folder somewhere other than under the
  // root.
  const std::optional<ZupoNode> folder = ZupoHotlistGetNode(kList, target_);
  return folder ? folder->parent : 0;
}

void FavoritesImporter::ImportRegistry() {
  const platform::RegistryKey favorites(platform::RegistryHive::CurrentUser, kRegistryKey);
  for (const std::string& name : favorites.SubkeyNames()) {
    const platform::RegistryKey entry(platform::RegistryHive::CurrentUser, std::string(kRegistryKey) + "\\" + name);
    const std::optional<std::string> address = entry.ReadString(kUrlValue);
    // The subkey's name is the title; a subkey without the address value is passed over.
    if (address) Add(FromUtf8(name), FromUtf8(address->substr(0, kMaxAddressLength)), false);
  }
}

void FavoritesImporter::ImportFolder(const std::string& host_path, int depth) {
  // The first call has depth 0, so levels 0 to 16 are read; a folder one level further down gets
  // an entry but no contents.
  if (depth > kMaxFolderDepth) return;
  for (const platform::FolderItem& item : platform::ListHostFolder(host_path)) {
    const std::string path = host_path + "/" + item.name;
    if (item.info.is_folder) {
      const ZupoNodeId outer = target_;
      target_ = Add(FromUtf8(item.name), {}, /*is_folder=*/true);
      if (target_) ImportFolder(path, depth + 1);
      // Restored even when the folder could not be added, so that the items after it land beside
      // it and not inside.
      target_ = outer;
      continue;
    }
    if (!EndsWithIgnoreCase(item.name, kShortcutExtension)) continue;
    // News.url becomes News. A file named just .url leaves an empty title, which Add refuses.
    const std::string_view title = std::string_view(item.name).substr(0, item.name.size() - kShortcutExtension.size());
    Add(FromUtf8(title), ReadUrlFile(path), false);
  }
}

// Gives 0 for an empty title. An entry that is found stays in the folder it is in and is not moved
// to target_.
ZupoNodeId FavoritesImporter::Add(WideView title, WideView address, bool is_folder) {
  constexpr ZupoHotlist kList = ZupoHotlist::Bookmarks;
  if (title.empty()) return 0;
  // An entry of that title anywhere in the bookmarks takes the favourite, so that a second run adds nothing new.
  if (const ZupoNodeId found = ZupoHotlistFindByTitle(kList, title)) {
    ZupoHotlistUpdate(kList, found, {.title = WideString(title), .address = WideString(address)});
    return found;
  }
  return ZupoHotlistAdd(kList, target_,
                        {.title = WideString(title), .address = WideString(address), .is_folder = is_folder});
}

}  // namespace torvi
