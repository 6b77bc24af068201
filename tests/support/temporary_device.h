#pragma once

#include <string>
#include <string_view>

#include "foundation/files/folder_manager.h"

namespace torvi {

/// A new device, which is the program's while this object lives and is deleted with it.
class TemporaryDevice {
 public:
  TemporaryDevice();
  TemporaryDevice(const TemporaryDevice&) = delete;
  TemporaryDevice& operator=(const TemporaryDevice&) = delete;
  ~TemporaryDevice();

  /// The host folder that holds the device.
  const std::string& Root() const { return root_; }
  std::string HostPath(WideView name, Folder folder = Folder::Absolute) const;

  /// Makes missing folders; raises on failure.
  void WriteFile(WideView name, std::string_view content, Folder folder = Folder::Absolute) const;
  /// Empty when it cannot be read.
  std::string ReadFile(WideView name, Folder folder = Folder::Absolute) const;
  /// Sets the time of every folder of the device an hour back, as if none had changed for a while: the listings that
  /// the device keeps of settled folders are then kept from the next look on, however long a test runs.
  void SettleFolders() const;

 private:
  std::string root_;
};

}  // namespace torvi
