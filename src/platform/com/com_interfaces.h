// The published interfaces that the browser and its controls call each other through, in their published order.
#pragma once

#include <cstdint>

#include "platform/com/com_types.h"
#include "platform/com/com_variant.h"

namespace torvi::platform {

class IUnknown {
 public:
  virtual HRESULT QueryInterface(const Guid& iid, void** object) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

 protected:
  ~IUnknown() = default;
};

class IClassFactory : public IUnknown {
 public:
  virtual HRESULT CreateInstance(IUnknown* outer, const Guid& iid, void** object) = 0;
  virtual HRESULT LockServer(bool lock) = 0;

 protected:
  ~IClassFactory() = default;
};

struct DispParams {
  Variant* arguments = nullptr;  ///< Last argument first.
  int32_t* named_ids = nullptr;
  uint32_t argument_count = 0;
  uint32_t named_count = 0;
};
struct ExcepInfo;
inline constexpr int32_t DISPID_UNKNOWN = -1;
inline constexpr int32_t DISPID_PROPERTYPUT = -3;
inline constexpr uint16_t DISPATCH_METHOD = 1;
inline constexpr uint16_t DISPATCH_PROPERTYGET = 2;
inline constexpr uint16_t DISPATCH_PROPERTYPUT = 4;
inline constexpr uint16_t DISPATCH_PROPERTYPUTREF = 8;

class IDispatch : public IUnknown {
 public:
  virtual HRESULT GetTypeInfoCount(uint32_t* count) = 0;
  virtual HRESULT GetTypeInfo(uint32_t index, uint32_t locale, void** info) = 0;
  virtual HRESULT GetIDsOfNames(const Guid& iid, char16_t** names, uint32_t count, uint32_t locale, int32_t* ids) = 0;
  virtual HRESULT Invoke(int32_t id, const Guid& iid, uint32_t locale, uint16_t flags, DispParams* parameters,
                         Variant* result, ExcepInfo* exception, uint32_t* argument_error) = 0;

 protected:
  ~IDispatch() = default;
};

class ISequentialStream : public IUnknown {
 public:
  virtual HRESULT Read(void* buffer, uint32_t size, uint32_t* read) = 0;
  virtual HRESULT Write(const void* buffer, uint32_t size, uint32_t* written) = 0;

 protected:
  ~ISequentialStream() = default;
};

/// Of the stream's published operations, reading and writing are the ones called here; the rest answer E_NOTIMPL.
class IStream : public ISequentialStream {
 protected:
  ~IStream() = default;
};

class IErrorLog : public IUnknown {
 public:
  virtual HRESULT AddError(const char16_t* property, void* exception) = 0;

 protected:
  ~IErrorLog() = default;
};

class IPropertyBag : public IUnknown {
 public:
  virtual HRESULT Read(const char16_t* name, Variant* value, IErrorLog* log) = 0;
  virtual HRESULT Write(const char16_t* name, Variant* value) = 0;

 protected:
  ~IPropertyBag() = default;
};

class IBindCtx : public IUnknown {
 protected:
  ~IBindCtx() = default;
};

class IPersist : public IUnknown {
 public:
  virtual HRESULT GetClassID(Guid* class_id) = 0;

 protected:
  ~IPersist() = default;
};

class IPersistStream : public IPersist {
 public:
  virtual HRESULT IsDirty() = 0;
  virtual HRESULT Load(IStream* stream) = 0;
  virtual HRESULT Save(IStream* stream, bool clear_dirty) = 0;
  virtual HRESULT GetSizeMax(uint64_t* size) = 0;

 protected:
  ~IPersistStream() = default;
};

inline constexpr Guid IID_IPersistPropertyBag = MakeGuid("{37D84F60-42CB-11CE-8135-00AA004BB851}");

class IPersistPropertyBag : public IPersist {
 public:
  virtual HRESULT InitNew() = 0;
  virtual HRESULT Load(IPropertyBag* bag, IErrorLog* log) = 0;
  virtual HRESULT Save(IPropertyBag* bag, bool clear_dirty, bool save_all) = 0;

 protected:
  ~IPersistPropertyBag() = default;
};

class IMoniker : public IPersistStream {
 public:
  virtual HRESULT BindToObject(IBindCtx* context, IMoniker* left, const Guid& iid, void** object) = 0;
  virtual HRESULT BindToStorage(IBindCtx* context, IMoniker* left, const Guid& iid, void** object) = 0;
  virtual HRESULT Reduce(IBindCtx* context, uint32_t how_far, IMoniker** left, IMoniker** reduced) = 0;
  virtual HRESULT ComposeWith(IMoniker* right, bool only_if_not_generic, IMoniker** composite) = 0;
  virtual HRESULT Enum(bool forward, void** enumerator) = 0;
  virtual HRESULT IsEqual(IMoniker* other) = 0;
  virtual HRESULT Hash(uint32_t* hash) = 0;
  virtual HRESULT IsRunning(IBindCtx* context, IMoniker* left, IMoniker* newly_running) = 0;
  virtual HRESULT GetTimeOfLastChange(IBindCtx* context, IMoniker* left, uint64_t* time) = 0;
  virtual HRESULT Inverse(IMoniker** inverse) = 0;
  virtual HRESULT CommonPrefixWith(IMoniker* other, IMoniker** prefix) = 0;
  virtual HRESULT RelativePathTo(IMoniker* other, IMoniker** relative) = 0;
  virtual HRESULT GetDisplayName(IBindCtx* context, IMoniker* left, char16_t** name) = 0;
  virtual HRESULT ParseDisplayName(IBindCtx* context, IMoniker* left, char16_t* name, uint32_t* eaten,
                                   IMoniker** out) = 0;
  virtual HRESULT IsSystemMoniker(uint32_t* kind) = 0;

 protected:
  ~IMoniker() = default;
};

}  // namespace torvi::platform
