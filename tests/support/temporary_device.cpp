#include "support/temporary_device.h"

#include <cstdlib>
#include <filesystem>

#include "foundation/files/file_object.h"
#include "foundation/files/low_level_file.h"
#include "platform/files/device.h"

namespace torvi {

TemporaryDevice::TemporaryDevice() : root_(std::filesystem::temp_directory_path() / "torvi-device-XXXXXX") {
  if (!mkdtemp(root_.data())) RaiseError(STATUS_ACCESS_DENIED);
  platform::SetDeviceRoot(root_);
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

}  // namespace torvi
