// The exports that the device's installer calls around installing and removing the browser. The library is loaded
// by the installer; it shares only a few names with the browser: its information key, its single-instance mutex and
// its main window's class.
#pragma once

#include <cstdint>

extern "C" {

/// A window of the installer, which owns the question; the installer's own handle, as it passes it.
using SetupWindow = void*;

/// 0 goes on with the installation, 1 cancels it.
[[gnu::visibility("default")]] uint32_t Install_Init(SetupWindow parent, int32_t first_call,
                                                     int32_t previously_installed, const char16_t* install_folder);
[[gnu::visibility("default")]] uint32_t Install_Exit(SetupWindow parent, const char16_t* install_folder,
                                                     uint16_t failed_folders, uint16_t failed_files,
                                                     uint16_t failed_keys, uint16_t failed_values,
                                                     uint16_t failed_shortcuts);
[[gnu::visibility("default")]] uint32_t Uninstall_Init(SetupWindow parent, const char16_t* install_folder);
[[gnu::visibility("default")]] uint32_t Uninstall_Exit(SetupWindow parent);
}
