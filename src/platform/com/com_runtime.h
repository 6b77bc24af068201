// Making objects of registered classes, and the small services that go with them.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/com/com_interfaces.h"

namespace torvi::platform {

inline constexpr uint32_t COINIT_MULTITHREADED = 0;

/// Counts the uses of COM in the process; each successful one is matched by CoUninitialize.
HRESULT CoInitializeEx(void* reserved, uint32_t model);
void CoUninitialize();

/// A class is served by the factory that a program of the process registered for it, or else by the library that
/// HKEY_CLASSES_ROOT "CLSID\{id}\InprocServer32" names in its default value; the library exports
/// "DllGetClassObject", and stays loaded once it has served a class.
HRESULT CoCreateInstance(const Guid& class_id, IUnknown* outer, uint32_t context, const Guid& iid, void** object);
/// A braced class id, or a program id registered with a "CLSID" key; a text in braces is never taken for a program.
HRESULT CLSIDFromString(const char16_t* text, Guid* class_id);
HRESULT CLSIDFromProgID(const char16_t* program_id, Guid* class_id);

/// Serves `class_id` from `factory`, which gets a reference, until CoRevokeClassObject with `cookie`. A class
/// registered twice is served by the later factory.
HRESULT CoRegisterClassObject(const Guid& class_id, IClassFactory* factory, uint32_t context, uint32_t flags,
                              uint32_t* cookie);
HRESULT CoRevokeClassObject(uint32_t cookie);
/// The path of this program while one of its factories serves `class_id`, for lists of what the device has
/// installed; such a class has no library in the registry.
std::optional<std::string> ProcessServerPath(const Guid& class_id);
inline constexpr uint32_t REGCLS_MULTIPLEUSE = 1;

void* CoTaskMemAlloc(size_t size);
void CoTaskMemFree(void* block);

HRESULT CreateBindCtx(uint32_t reserved, IBindCtx** context);
/// A stream over a copy of `bytes`, read from the start, that grows as it is written.
IStream* CreateMemoryStream(std::span<const uint8_t> bytes = {});
/// What has been written to a stream that CreateMemoryStream made.
std::span<const uint8_t> MemoryStreamBytes(IStream* stream);

using DllGetClassObjectFunction = HRESULT (*)(const Guid& class_id, const Guid& iid, void** object);
inline constexpr const char* kDllGetClassObject = "DllGetClassObject";

}  // namespace torvi::platform
