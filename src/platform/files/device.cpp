#include "platform/files/device.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/files/file_system.h"

namespace torvi::platform {
namespace {

constexpr const char* kDeviceFolders[] = {"Application Data", "My Documents", "Program Files", "Temp", "Windows"};
constexpr const char* kSharedObjectsFolder = "/.objects";

std::mutex root_mutex;
std::string root_path;
bool root_is_set_up = false;

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

std::string UsualRoot() {
  if (std::string root = Environment("TORVI_DEVICE"); !root.empty()) return root;
  const std::string data_home = Environment("XDG_DATA_HOME");
  return (data_home.empty() ? Environment("HOME") + "/.local/share" : data_home) + "/torvi9";
}

/// The program's own file, as the kernel resolved it when it started the program: one call, where a search of the
/// link's path would read every name along it.
std::string ProgramPath() {
  std::string path(PATH_MAX, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  path.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return path;
}

/// Empty when the path does not exist.
std::string RealPath(const std::string& path) {
  const std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), std::free);
  return real ? real.get() : "";
}

int64_t Nanoseconds(const timespec& time) { return int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec; }

/// A folder open for looking up the names in it.
class OpenFolder {
 public:
  OpenFolder(int parent, const char* name) : descriptor_(openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;
  ~OpenFolder() {
    if (descriptor_ >= 0) close(descriptor_);
  }

  bool IsOpen() const { return descriptor_ >= 0; }
  int Descriptor() const { return descriptor_; }

  /// The names in the folder but "." and "..", each with whether the listing already tells that it is a folder.
  std::vector<std::pair<std::string, bool>> Names() const {
    std::vector<std::pair<std::string, bool>> names;
    alignas(dirent64) char buffer[4096];
    for (ssize_t count; (count = getdents64(descriptor_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < count;) {
        const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..") names.emplace_back(name, entry->d_type == DT_DIR);
        at += entry->d_reclen;
      }
    }
    std::ranges::sort(names);
    return names;
  }

 private:
  int descriptor_;
};

/// Copies each file of `source` that `target` lacks or has older, and likewise in the folders below. The names are
/// looked up from the open folders, so that the kernel does not walk both long paths again for each of them.
void InstallFolder(const OpenFolder& source, const OpenFolder& target, const std::string& source_path,
                   const std::string& target_path) {
  for (const auto& [name, listed_as_folder] : source.Names()) {
    struct stat from {};
    if (!listed_as_folder && fstatat(source.Descriptor(), name.c_str(), &from, 0) != 0) continue;
    if (listed_as_folder || S_ISDIR(from.st_mode)) {
      mkdirat(target.Descriptor(), name.c_str(), kPrivateFolderMode);
      const OpenFolder source_folder(source.Descriptor(), name.c_str());
      const OpenFolder target_folder(target.Descriptor(), name.c_str());
      if (source_folder.IsOpen() && target_folder.IsOpen())
        InstallFolder(source_folder, target_folder, source_path + '/' + name, target_path + '/' + name);
      continue;
    }
    struct stat installed {};
    if (fstatat(target.Descriptor(), name.c_str(), &installed, 0) != 0 ||
        Nanoseconds(installed.st_mtim) < Nanoseconds(from.st_mtim))
      IgnoreStatus(CopyHostFile(source_path + '/' + name, target_path + '/' + name, /*durable=*/false));
  }
}

/// Several processes may do this at once, so each file appears whole or not at all.
void InstallFolder(const std::string& source, const std::string& target) {
  IgnoreStatus(MakeHostFolders(target));
  const OpenFolder source_folder(AT_FDCWD, source.c_str());
  const OpenFolder target_folder(AT_FDCWD, target.c_str());
  if (source_folder.IsOpen() && target_folder.IsOpen()) InstallFolder(source_folder, target_folder, source, target);
}

void SetUpRoot() {
  if (root_path.empty()) root_path = UsualRoot();
  IgnoreStatus(MakeHostFolders(root_path + kSharedObjectsFolder));
  if (std::string real = RealPath(root_path); !real.empty()) root_path = std::move(real);
  for (const char* folder : kDeviceFolders) mkdir((root_path + '/' + folder).c_str(), kPrivateFolderMode);
  const std::string program = ProgramPath();
  InstallFolder(program.substr(0, program.rfind('/')) + "/data", root_path + "/Application Data/Torvi9");
  root_is_set_up = true;
}

/// The names along an absolute path, with "." and ".." worked out.
std::vector<std::string> SplitPath(std::string_view path) {
  std::vector<std::string> names;
  while (!path.empty()) {
    const std::string_view name = path.substr(0, path.find('/'));
    path.remove_prefix(std::min(name.size() + 1, path.size()));
    if (name == "..") {
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.emplace_back(name);
    }
  }
  return names;
}

bool IsDeviceFolder(const std::string& name) {
  return std::ranges::any_of(kDeviceFolders, [&](const char* folder) { return strcasecmp(folder, name.c_str()) == 0; });
}

/// The names in a folder as they were when its modification time was `modified_ns`.
struct FolderNames {
  int64_t modified_ns = 0;
  std::vector<std::string> names;
};

// A start looks for many files that are not there, each in the case that the code writes, and each would read its
// folder through again. A folder's time changes whenever a name in it comes or goes, so a listing holds while the
// time is the same; one that changed within the last seconds may change again within the same tick of the file
// system's clock, and is read afresh every time.
constexpr int64_t kSettledNanoseconds = 2'000'000'000;
std::mutex listings_mutex;
std::unordered_map<std::string, FolderNames> listings;

std::vector<std::string> ReadNames(const std::string& folder) {
  std::vector<std::string> names;
  const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(folder.c_str()), closedir);
  while (const dirent* entry = listing ? readdir(listing.get()) : nullptr) names.emplace_back(entry->d_name);
  return names;
}

/// The name in `folder` that is `name` but for case, from a listing kept while the folder stays unchanged. Tells in
/// `is_folder` whether `folder` is one at all.
std::optional<std::string> FindIgnoringCase(const std::string& folder, const std::string& name,
                                            bool* is_folder = nullptr) {
  struct stat status;
  const bool found_folder = stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
  if (is_folder) *is_folder = found_folder;
  if (!found_folder) return std::nullopt;
  const int64_t modified = Nanoseconds(status.st_mtim);
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  const bool settled = Nanoseconds(now) - modified >= kSettledNanoseconds;
  const auto find = [&](const std::vector<std::string>& names) -> std::optional<std::string> {
    for (const std::string& each : names)
      if (strcasecmp(each.c_str(), name.c_str()) == 0) return each;
    return std::nullopt;
  };
  if (!settled) return find(ReadNames(folder));
  const std::lock_guard lock(listings_mutex);
  FolderNames& kept = listings[folder];
  if (kept.modified_ns != modified || kept.names.empty()) kept = {modified, ReadNames(folder)};
  return find(kept.names);
}

/// The path of `name` in `folder`, in the case of the entry that is there.
std::string JoinIgnoringCase(const std::string& folder, const std::string& name) {
  std::string path = folder + '/' + name;
  if (access(path.c_str(), F_OK) == 0) return path;
  if (const std::optional<std::string> found = FindIgnoringCase(folder, name)) return folder + '/' + *found;
  return path;
}

}  // namespace

std::string DeviceRoot() {
  const std::lock_guard lock(root_mutex);
  if (!root_is_set_up) SetUpRoot();
  return root_path;
}

std::string SharedObjectsFolder() { return DeviceRoot() + kSharedObjectsFolder; }

void SetDeviceRoot(std::string_view root) {
  const std::lock_guard lock(root_mutex);
  std::string(root).swap(root_path);
  root_is_set_up = false;
}

std::string ToHostPath(std::string_view device_path) {
  if (device_path.find('\0') != device_path.npos) return {};
  std::string path(device_path);
  std::ranges::replace(path, '\\', '/');
  if (!path.starts_with('/')) return path;
  const std::vector<std::string> names = SplitPath(path);
  if (names.empty() || !IsDeviceFolder(names.front())) return path;
  path = DeviceRoot();
  // A path that is there as written needs no search for the case of each name, and one whose folder is there as
  // written needs it for the last name alone.
  std::string as_written = path;
  for (const std::string& name : names) as_written.append("/").append(name);
  if (access(as_written.c_str(), F_OK) == 0) return as_written;
  if (names.size() > 1) {
    const std::string folder = as_written.substr(0, as_written.rfind('/'));
    bool is_folder = false;
    const std::optional<std::string> found = FindIgnoringCase(folder, names.back(), &is_folder);
    if (is_folder) return found ? folder + '/' + *found : as_written;
  }
  for (const std::string& name : names) path = JoinIgnoringCase(path, name);
  return path;
}

std::string ToDevicePath(std::string_view host_path) {
  const std::string root = DeviceRoot() + '/';
  if (host_path.starts_with(root)) {
    const std::vector<std::string> names = SplitPath(host_path.substr(root.size()));
    if (!names.empty() && IsDeviceFolder(names.front())) host_path.remove_prefix(root.size() - 1);
  }
  std::string path(host_path);
  std::ranges::replace(path, '/', '\\');
  return path;
}

}  // namespace torvi::platform
