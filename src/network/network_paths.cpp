#include "network/network_paths.h"

#include <mutex>
#include <optional>

#include "foundation/files/folder_manager.h"

namespace torvi {
namespace {

// Given on the user interface's thread, read on the core thread.
std::mutex paths_lock;
std::optional<std::pair<WideString, WideString>> given_paths;

}  // namespace

void NetworkSetPaths(WideView first, WideView second) {
  std::pair<WideString, WideString> copies{WideString(first), WideString(second)};
  const std::lock_guard lock(paths_lock);
  given_paths = std::move(copies);
}

std::pair<WideString, WideString> NetworkGetPaths() {
  const std::lock_guard lock(paths_lock);
  if (given_paths) return *given_paths;
  return {WideString(kDataFolder), WideString(kDataFolder)};
}

}  // namespace torvi
