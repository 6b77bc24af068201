/*
 * Turns a fresh host folder into the program's device root for the life of one object, then clears
 * the root and deletes the tree. The destructor sets an empty root, not the one before, so two
 * such objects must not overlap.
 */
#include "support/temporary_device.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "foundation/files/file_object.h"
#include "foundation/files/low_level_file.h"
#include "platform/files/device.h"

namespace torvi {

// mkdtemp replaces the six X in place, so root_ then holds the real name.
TemporaryDevice::TemporaryDevice() : root_(std::filesystem::temp_directory_path() / "torvi-device-XXXXXX") {
  if (!mkdtemp(root_.data())) RaiseError(STATUS_ACCESS_DENIED);
  platform::SetDeviceRoot(root_);
  // Keeps the root in the form the platform reports, which can differ from the text given to it.
  root_ = platform::DeviceRoot();
}

TemporaryDevice::~TemporaryDevice() {
  platform::SetDeviceRoot({});
  IgnoreStatus(platform::DeleteHostTree(root_));
}

std::string TemporaryDevice::HostPath(WideView name, Folder folder) const {
  return HostPathOf(ResolvePath(name, folder));
}

void TemporaryDevice::WriteFile(WideView name, std::string_view content, Folder folder) const {
  FileObject file(name, folder);
  RaiseIfError(file.Open(FILE_WRITE));
  RaiseIfError(file.WriteText(content));
  RaiseIfError(file.Close());
}

std::string TemporaryDevice::ReadFile(WideView name, Folder folder) const {
  std::string content;
  IgnoreStatus(FileObject(name, folder).ReadAll(content));
  return content;
}

void TemporaryDevice::SettleFolders() const {
  namespace fs = std::filesystem;
  const fs::file_time_type past = fs::file_time_type::clock::now() - std::chrono::hours(1);
  // The recursive walk does not yield its own starting folder, so the root is set separately.
  fs::last_write_time(root_, past);
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root_))
    if (entry.is_directory()) fs::last_write_time(entry.path(), past);
}

}  // namespace torvi
