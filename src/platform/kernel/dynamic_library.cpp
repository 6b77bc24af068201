/*
 * Keeps at most one dlopen handle; each load first closes the library held before, so symbols
 * taken from that one must no longer be used.
 */
#include "platform/kernel/dynamic_library.h"

#include <dlfcn.h>

#include <string>
#include <utility>

#include "platform/files/device.h"

namespace torvi::platform {

Status DynamicLibrary::Load(std::string_view path) {
  Unload();
  // A name without either slash is put under the device's directory: "codec.dll" becomes
  // "\Windows\codec.dll" before ToHostPath.
  const bool is_bare = path.find_first_of("\\/") == path.npos;
  handle_ = dlopen(ToHostPath((is_bare ? "\\Windows\\" : "") + std::string(path)).c_str(), RTLD_NOW | RTLD_LOCAL);
  return handle_ ? STATUS_OK : STATUS_ERROR;
}

Status DynamicLibrary::LoadFromHost(const char* file_name) {
  Unload();
  handle_ = dlopen(file_name, RTLD_NOW | RTLD_LOCAL);
  return handle_ ? STATUS_OK : STATUS_ERROR;
}

void DynamicLibrary::Unload() {
  if (handle_) dlclose(std::exchange(handle_, nullptr));
}

void* DynamicLibrary::GetSymbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

}  // namespace torvi::platform
