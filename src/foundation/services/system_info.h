#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/status.h"
#include "foundation/strings/wide_string.h"

namespace torvi {

/// What the engine may ask about the device. The clocks are in foundation/time/clock.h.
class SystemInfo {
 public:
  static constexpr std::string_view GetOSName() { return "Microsoft Windows"; }
  static constexpr std::string_view GetPlatformName() { return "Windows Mobile"; }
  static constexpr WideView GetDefaultTextEditor() { return u"write.exe"; }

  /// The charset of the device's 8-bit code page, such as "windows-1252".
  static NarrowString GetSystemEncoding();
  /// Such as "nb_NO,nb,no_NO,no".
  static WideString GetUserLanguages();
  /// The language of the user interface, numbered as the device numbers languages (0x0409 US English).
  static uint16_t GetUserDefaultUILanguage();
  /// Two letters, or empty.
  static WideString GetCountryCode();
  /// The hosts that bypass the proxy, separated by commas.
  static WideString GetProxyExceptions();
  /// The proxy of the device's connection, the same for every scheme: whether it is on, and its "host:port".
  struct ConnectionProxy {
    bool enabled = false;
    WideString server;
  };
  static ConnectionProxy GetConnectionProxy();
  static WideString GetPluginPath();
  /// How the device describes a file of that name; empty when it knows no such type.
  static WideString GetFileTypeName(WideView file_name);
  /// Starts a program of the device, or opens a document with the program for its type.
  static Status ExecuteApplication(WideView program, WideView parameter = {});
};

}  // namespace torvi
