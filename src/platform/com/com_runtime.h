// Making objects of registered classes, and the small services that go with them.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "platform/com/com_interfaces.h"

namespace torvi::platform {

inline constexpr uint32_t COINIT_MULTITHREADED = 0;

/// Counts the uses of COM in the process; each successful one is matched by CoUninitialize.
HRESULT CoInitializeEx(void* reserved, uint32_t model);
void CoUninitialize();

/// A class is registered under HKEY_CLASSES_ROOT "CLSID\{id}\InprocServer32", whose default value names its
/// library; the library exports "DllGetClassObject", and stays loaded once it has served a class.
HRESULT CoCreateInstance(const Guid& class_id, IUnknown* outer, uint32_t context, const Guid& iid, void** object);
/// A braced class id, or a program id registered with a "CLSID" key.
HRESULT CLSIDFromString(const char16_t* text, Guid* class_id);
HRESULT CLSIDFromProgID(const char16_t* program_id, Guid* class_id);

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
