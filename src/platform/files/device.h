#pragma once

#include <string>
#include <string_view>

namespace torvi::platform {

// The platform takes all text, paths included, as UTF-8.

/// The host folder that holds the device: `TORVI_DEVICE`, or "torvi9" among the user's data. The first call sets it up.
std::string DeviceRoot();

/// The host folder where the browser's processes meet: their named objects and message sockets.
std::string SharedObjectsFolder();

/// Moves the device to `root`, or back to its usual place when that is empty. The next use makes its folders and
/// installs the files of the program's data folder that it lacks or has in an older version.
void SetDeviceRoot(std::string_view root);

/// The one translation of device paths. Either slash separates. The device's own folders ("\Application Data",
/// "\My Documents", "\Program Files", "\Temp", "\Windows") lie under the root, with case ignored; any other path is
/// the host's. Empty for a path that names nothing.
std::string ToHostPath(std::string_view device_path);
std::string ToDevicePath(std::string_view host_path);

}  // namespace torvi::platform
