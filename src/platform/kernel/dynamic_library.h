#pragma once

#include <string_view>

#include "platform/status_codes.h"

namespace torvi::platform {

/// A library loaded at run time.
class DynamicLibrary {
 public:
  DynamicLibrary() = default;
  DynamicLibrary(const DynamicLibrary&) = delete;
  DynamicLibrary& operator=(const DynamicLibrary&) = delete;
  ~DynamicLibrary() { Unload(); }

  /// `path` is a device path; a bare name is looked for in "\Windows" only.
  Status Load(std::string_view path);
  /// A library of the host's own, by its file name, looked for where the host's loader looks.
  Status LoadFromHost(const char* file_name);
  bool IsLoaded() const { return handle_ != nullptr; }
  void Unload();
  /// Null when it is missing or nothing is loaded.
  void* GetSymbol(const char* name) const;

 private:
  void* handle_ = nullptr;
};

}  // namespace torvi::platform
