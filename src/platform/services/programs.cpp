/*
 * Starts host programs under the names that the registry maps to them. OpenDocument reduces a path
 * to its extension and hands the host path to LaunchProgram, which looks up the command, spawns it
 * and gives the child to TrackChild.
 */
#include "platform/services/programs.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>
#include <vector>

#include "platform/files/device.h"
#include "platform/registry/registry.h"

namespace torvi::platform {
namespace {

// Without a separator, npos + 1 wraps to 0 and the whole path is the name.
std::string_view FileName(std::string_view path) { return path.substr(path.find_last_of("\\/") + 1); }

/// Nobody waits for launched programs, so each launch clears away those that have ended.
void TrackChild(pid_t child) {
  static std::mutex mutex;
  static std::vector<pid_t> children;
  const std::lock_guard lock(mutex);
  // waitpid gives 0 only while the child still runs; an ended child is reaped here and forgotten.
  std::erase_if(children, [](pid_t earlier) { return waitpid(earlier, nullptr, WNOHANG) != 0; });
  children.push_back(child);
}

}  // namespace

Status LaunchProgram(std::string_view program, std::span<const std::string> arguments) {
  auto command = RegistryKey(RegistryHive::LocalMachine, kProgramsKey).ReadString(FileName(program));
  if (!command) return STATUS_NOT_FOUND;
  // The mapped text is a single program name and is not split at spaces. These pointers borrow
  // from `command` and `arguments`, which outlive the spawn.
  std::vector<char*> argv = {command->data()};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child;
  if (posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return STATUS_NOT_FOUND;
  TrackChild(child);
  return STATUS_OK;
}

Status OpenDocument(std::string_view path) {
  const std::string_view name = FileName(path);
  // Searching only the file name keeps a folder's dot out: "\docs.old\readme" has no extension,
  // and "a.tar.gz" gives ".gz".
  const size_t dot = name.rfind('.');
  if (dot == name.npos) return STATUS_NOT_FOUND;
  std::string host_path = ToHostPath(path);
  if (!host_path.starts_with('/')) host_path.insert(0, "./");  // so that no name reads as an option
  return LaunchProgram(name.substr(dot), {&host_path, 1});
}

}  // namespace torvi::platform
