/*
 * Makes COM objects by finding a class factory, first among those registered in the process and
 * otherwise through a library named in the registry, and asking it for the instance.
 * CoInitializeEx has to run before CoCreateInstance, which refuses while the use counter is zero;
 * registering factories and looking up class ids don't check it. The counter is atomic, while the
 * factory table and the map of loaded libraries each have their own mutex. The rest turns class
 * ids and program ids into Guid values and supplies task memory, bind contexts and in-memory
 * streams, the last two as reference-counted objects that the caller owns.
 */
#include "platform/com/com_runtime.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/com/com_ref_counted.h"
#include "platform/kernel/dynamic_library.h"
#include "platform/kernel/system_error.h"
#include "platform/registry/registry.h"

namespace torvi::platform {
namespace {

std::atomic<int> g_com_uses = 0;

/// The libraries that have served a class, by path; they stay loaded while the process runs.
DllGetClassObjectFunction LoadServer(const std::string& path) {
  static std::mutex mutex;
  // Allocated once and never deleted, so no static destructor unloads a library at exit while
  // objects made from it may still exist.
  static auto* const servers = new std::map<std::string, std::unique_ptr<DynamicLibrary>>;
  // Held across the load as well, so two threads asking for the same path cannot both load it.
  const std::lock_guard lock(mutex);
  auto found = servers->find(path);
  if (found == servers->end()) {
    auto library = std::make_unique<DynamicLibrary>();
    // A failed load is not stored, so the next request for this path tries again.
    if (IsError(library->Load(path))) return nullptr;
    found = servers->emplace(path, std::move(library)).first;
  }
  return reinterpret_cast<DllGetClassObjectFunction>(found->second->GetSymbol(kDllGetClassObject));
}

/// The factories that the process serves classes from, by cookie; the newest registration of a class counts.
struct ClassTable {
  std::mutex mutex;
  // Cookies only count up from 1, so the map's key order is the order of registration, and the 0
  // that a failed registration leaves behind names no entry.
  uint32_t last_cookie = 0;
  // Each pointer here owns one reference, taken by CoRegisterClassObject and given back by
  // CoRevokeClassObject.
  std::map<uint32_t, std::pair<Guid, IClassFactory*>> factories;
};

ClassTable& Classes() {
  static auto* const table = new ClassTable;
  return *table;
}

/// The registered factory of `class_id` with a reference, or null.
IClassFactory* RegisteredFactory(const Guid& class_id) {
  ClassTable& table = Classes();
  const std::lock_guard lock(table.mutex);
  // Walks from the highest cookie down. If cookies 1 and 3 serve the same class, 3 is found; once
  // 3 is revoked, 1 serves the class again.
  for (auto entry = table.factories.rbegin(); entry != table.factories.rend(); ++entry) {
    if (entry->second.first != class_id) continue;
    // The reference is taken under the lock; otherwise a concurrent revoke could release the
    // factory before the caller holds it.
    entry->second.second->AddRef();
    return entry->second.second;
  }
  return nullptr;
}

// Copies ASCII text only. Null text or any unit above 0x7F gives an empty string, which the
// callers turn down as neither a class id nor a program id.
std::string Narrow(const char16_t* text) {
  std::string narrow;
  for (; text && *text; ++text) {
    if (*text > 0x7F) return {};
    narrow.push_back(static_cast<char>(*text));
  }
  return narrow;
}

/// Keeps the objects registered under a key, such as the callback of a download.
class BindContext final : public ComRefCounted<IBindCtx> {
 public:
  ~BindContext() override {
    for (auto& [key, object] : params_) object->Release();
  }
  HRESULT QueryInterface(const Guid& iid, void** object) override {
    if (!object) return E_POINTER;
    *object = iid == IID_IUnknown || iid == IID_IBindCtx ? this : nullptr;
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  HRESULT RegisterObjectBound(IUnknown*) override { return S_OK; }
  HRESULT RevokeObjectBound(IUnknown*) override { return S_OK; }
  HRESULT ReleaseBoundObjects() override { return S_OK; }
  HRESULT SetBindOptions(void*) override { return E_NOTIMPL; }
  HRESULT GetBindOptions(void*) override { return E_NOTIMPL; }
  HRESULT GetRunningObjectTable(void**) override { return E_NOTIMPL; }
  HRESULT RegisterObjectParam(const char16_t* key, IUnknown* object) override {
    if (!key || !object) return E_INVALIDARG;
    object->AddRef();
    // A new key starts out as null, hence the check before Release. The new object already has its
    // reference by now, so registering the same object again under its key cannot destroy it.
    IUnknown*& kept = params_[key];
    if (kept) kept->Release();
    kept = object;
    return S_OK;
  }
  HRESULT GetObjectParam(const char16_t* key, IUnknown** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    // A null key is handled as one that was not found, since building a string from null would be
    // undefined.
    const auto found = key ? params_.find(key) : params_.end();
    if (found == params_.end()) return E_FAIL;
    *object = found->second;
    (*object)->AddRef();
    return S_OK;
  }
  HRESULT EnumObjectParam(void**) override { return E_NOTIMPL; }
  HRESULT RevokeObjectParam(const char16_t* key) override {
    const auto found = key ? params_.find(key) : params_.end();
    if (found == params_.end()) return S_FALSE;
    found->second->Release();
    params_.erase(found);
    return S_OK;
  }

 private:
  std::map<std::u16string, IUnknown*> params_;
};

class MemoryStream final : public ComRefCounted<IStream> {
 public:
  explicit MemoryStream(std::span<const uint8_t> bytes) : bytes_(bytes.begin(), bytes.end()) {}

  HRESULT QueryInterface(const Guid& iid, void** object) override {
    if (!object) return E_POINTER;
    *object = iid == IID_IUnknown || iid == IID_ISequentialStream || iid == IID_IStream ? this : nullptr;
    if (!*object) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  HRESULT Read(void* buffer, uint32_t size, uint32_t* read) override {
    if (!buffer) return E_POINTER;
    // The position never passes the end, because reads advance by what they copied and writes only
    // append, so the subtraction cannot wrap. With 10 bytes and position 8, a request for 4 copies
    // 2, moves to 10 and answers S_FALSE.
    const size_t count = std::min<size_t>(size, bytes_.size() - position_);
    if (count > 0) std::memcpy(buffer, bytes_.data() + position_, count);
    position_ += count;
    if (read) *read = static_cast<uint32_t>(count);
    return count == size ? S_OK : S_FALSE;
  }
  HRESULT Write(const void* buffer, uint32_t size, uint32_t* written) override {
    if (!buffer) return E_POINTER;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    // Writing appends at the end wherever reading stands and leaves the read position alone. It
    // may move the storage, which invalidates spans obtained earlier from Bytes.
    bytes_.insert(bytes_.end(), bytes, bytes + size);
    if (written) *written = size;
    return S_OK;
  }
  HRESULT Seek(int64_t, uint32_t, uint64_t*) override { return E_NOTIMPL; }
  HRESULT SetSize(uint64_t) override { return E_NOTIMPL; }
  HRESULT CopyTo(IStream*, uint64_t, uint64_t*, uint64_t*) override { return E_NOTIMPL; }
  HRESULT Commit(uint32_t) override { return S_OK; }
  HRESULT Revert() override { return S_OK; }
  HRESULT LockRegion(uint64_t, uint64_t, uint32_t) override { return STG_E_INVALIDFUNCTION; }
  HRESULT UnlockRegion(uint64_t, uint64_t, uint32_t) override { return STG_E_INVALIDFUNCTION; }
  HRESULT Stat(StatStg*, uint32_t) override { return STG_E_ACCESSDENIED; }
  HRESULT Clone(IStream**) override { return STG_E_INVALIDFUNCTION; }
  std::span<const uint8_t> Bytes() const { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  size_t position_ = 0;
};

}  // namespace

std::optional<Guid> ParseGuid(std::string_view text) {
  if (text.size() != 38 || text[0] != '{' || text[37] != '}') return std::nullopt;
  // Every position is checked before any conversion, so std::stoul below sees only hex digits, at
  // most 8 of them, and cannot throw.
  for (size_t i = 1; i < 37; ++i) {
    const bool dash = i == 9 || i == 14 || i == 19 || i == 24;
    if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
  }
  const auto hex = [&](size_t from, size_t count) {
    return std::stoul(std::string(text.substr(from, count)), nullptr, 16);
  };
  Guid guid{static_cast<uint32_t>(hex(1, 8)), static_cast<uint16_t>(hex(10, 4)), static_cast<uint16_t>(hex(15, 4)), {}};
  guid.data4[0] = static_cast<uint8_t>(hex(20, 2));
  guid.data4[1] = static_cast<uint8_t>(hex(22, 2));
  // The last six bytes start at 25, after the dash at 24; the final pair is at 35 and 36, just
  // before the closing brace at 37.
  for (size_t i = 0; i < 6; ++i) guid.data4[2 + i] = static_cast<uint8_t>(hex(25 + 2 * i, 2));
  return guid;
}

std::string FormatGuid(const Guid& guid) {
  // Room for 38 characters and the terminating null. The result has the form that ParseGuid
  // accepts.
  char text[39];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.data1, guid.data2,
                guid.data3, guid.data4[0], guid.data4[1], guid.data4[2], guid.data4[3], guid.data4[4], guid.data4[5],
                guid.data4[6], guid.data4[7]);
  return text;
}

HRESULT CoInitializeEx(void*, uint32_t) {
  ++g_com_uses;
  return S_OK;
}

void CoUninitialize() {
  // Reaching zero only makes CoCreateInstance refuse; loaded libraries and registered factories
  // stay as they are.
  if (g_com_uses > 0) --g_com_uses;
}

HRESULT CoCreateInstance(const Guid& class_id, IUnknown* outer, uint32_t context, const Guid& iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  if (!(context & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  if (g_com_uses == 0) return CO_E_NOTINITIALIZED;
  // A registered factory has the final word: if it fails, its error is returned and the registry
  // is not tried.
  if (IClassFactory* registered = RegisteredFactory(class_id)) {
    const HRESULT made = registered->CreateInstance(nullptr, iid, object);
    registered->Release();
    return made;
  }
  const RegistryKey server(RegistryHive::ClassesRoot, "CLSID\\" + FormatGuid(class_id) + "\\InprocServer32");
  const std::optional<std::string> path = server.ReadString("");
  // A class that the registry does not name, or whose library has no entry for it, is not found; a library that
  // cannot be loaded leaves the loader's own error.
  if (!path || path->empty()) {
    SetLastError(ENOENT);
    return REGDB_E_CLASSNOTREG;
  }
  // Cleared so that the check after LoadServer can tell the cases apart: a nonzero value is the
  // error of a failed load and is kept, while zero means that nothing was reported and becomes
  // ENOENT.
  SetLastError(0);
  const DllGetClassObjectFunction get_class_object = LoadServer(*path);
  if (!get_class_object) {
    if (GetLastError() == 0) SetLastError(ENOENT);
    return REGDB_E_CLASSNOTREG;
  }
  IClassFactory* factory = nullptr;
  const HRESULT got = get_class_object(class_id, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  // A success code without a factory is turned into an error, so the call below never goes through
  // null.
  if (Failed(got) || !factory) return Failed(got) ? got : CLASS_E_CLASSNOTAVAILABLE;
  const HRESULT made = factory->CreateInstance(nullptr, iid, object);
  factory->Release();
  return made;
}

HRESULT CLSIDFromString(const char16_t* text, Guid* class_id) {
  if (!text || !class_id) return E_INVALIDARG;
  const std::string narrow = Narrow(text);
  if (const std::optional<Guid> guid = ParseGuid(narrow)) {
    *class_id = *guid;
    return S_OK;
  }
  // A text in braces is a class id or nothing; only another text may name a program.
  if (narrow.starts_with('{')) return CO_E_CLASSSTRING;
  // Whatever the program id lookup failed on, the caller gets the one code for a malformed class
  // string.
  return Succeeded(CLSIDFromProgID(text, class_id)) ? S_OK : CO_E_CLASSSTRING;
}

HRESULT CLSIDFromProgID(const char16_t* program_id, Guid* class_id) {
  if (!program_id || !class_id) return E_INVALIDARG;
  const std::string name = Narrow(program_id);
  // The name becomes part of a registry path, where a backslash would reach into a subkey instead
  // of naming a program.
  if (name.empty() || name.find('\\') != name.npos) return CO_E_CLASSSTRING;
  const std::optional<std::string> text = RegistryKey(RegistryHive::ClassesRoot, name + "\\CLSID").ReadString("");
  const std::optional<Guid> guid = text ? ParseGuid(*text) : std::nullopt;
  if (!guid) return CO_E_CLASSSTRING;
  *class_id = *guid;
  return S_OK;
}

HRESULT CoRegisterClassObject(const Guid& class_id, IClassFactory* factory, uint32_t context, uint32_t,
                              uint32_t* cookie) {
  if (!factory || !cookie) return E_INVALIDARG;
  *cookie = 0;
  if (!(context & CLSCTX_INPROC_SERVER)) return E_INVALIDARG;
  ClassTable& table = Classes();
  const std::lock_guard lock(table.mutex);
  // The entry goes in before the counter moves, so an insertion that throws uses up no cookie.
  table.factories.emplace(table.last_cookie + 1, std::pair(class_id, factory));
  *cookie = ++table.last_cookie;
  // Still under the lock, so no other thread can find or revoke the entry before the table's
  // reference exists.
  factory->AddRef();
  return S_OK;
}

HRESULT CoRevokeClassObject(uint32_t cookie) {
  IClassFactory* factory = nullptr;
  {
    ClassTable& table = Classes();
    const std::lock_guard lock(table.mutex);
    const auto found = table.factories.find(cookie);
    if (found == table.factories.end()) return E_INVALIDARG;
    factory = found->second.second;
    table.factories.erase(found);
  }
  // Released after the lock is gone: this may be the last reference, and a factory's destructor
  // that called back into the class table would block on the mutex.
  factory->Release();
  return S_OK;
}

std::optional<std::string> ProcessServerPath(const Guid& class_id) {
  IClassFactory* const factory = RegisteredFactory(class_id);
  if (!factory) return std::nullopt;
  // Only the factory's existence matters here, so the reference that came with the lookup goes
  // straight back.
  factory->Release();
  std::error_code failed;
  std::string program = std::filesystem::read_symlink("/proc/self/exe", failed).string();
  if (failed || program.empty()) return std::nullopt;
  return program;
}

// malloc may answer null for zero bytes, which a caller would take for lack of memory, so at least
// one byte is requested.
void* CoTaskMemAlloc(size_t size) { return std::malloc(size ? size : 1); }
void CoTaskMemFree(void* block) { std::free(block); }

HRESULT CreateBindCtx(uint32_t, IBindCtx** context) {
  if (!context) return E_POINTER;
  *context = new (std::nothrow) BindContext;
  return *context ? S_OK : E_OUTOFMEMORY;
}

IStream* CreateMemoryStream(std::span<const uint8_t> bytes) { return new (std::nothrow) MemoryStream(bytes); }

std::span<const uint8_t> MemoryStreamBytes(IStream* stream) {
  // A null stream or one of another class fails the cast and gives an empty span. Otherwise the
  // span covers the whole content, including the initial bytes and those already read, and is
  // borrowed: it holds until the next Write or the stream's last Release.
  const auto* memory = dynamic_cast<MemoryStream*>(stream);
  return memory ? memory->Bytes() : std::span<const uint8_t>();
}

}  // namespace torvi::platform
